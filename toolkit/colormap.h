// The cyclic hue map behind q4v_FillColorMap, apart from the call itself.
#pragma once

#include "q4v.h"

namespace q4v {

// Colour i of a cyclic map of n: hue i/n of the way round the circle from
// red through yellow, green, cyan, blue and magenta, full saturation and
// value, alpha 1.
Color hue_color(int i, int n);

// The colour at `t` (0 dark .. 1 light) of the sequential ramp: control
// points interpolated in Oklab, alpha 1. Its luminance rises with t.
Color ramp_color(double t);

}  // namespace q4v
