// The program's change functions: what runs after a control changed one of
// its variables, before the next frame is drawn.
#pragma once

#include <vector>

#include "scroll.h"

namespace q4v {

// A control has just changed `variable`.
void note_change(const void *variable);

// What a user's move of a switch, scrollbar or choice writes (also a value
// applied from a state line): `v` into the variable, and when that changed
// it, the variable's change function is due.
void change_value(const Control &c, double v);

// The same for component `k` (r, g, b, a) of a colour, kept within 0..1;
// a value that is not a number is not written.
void change_component(const Control &c, int k, double v);

// Runs, once each, the change functions of the variables that controls
// changed since the last call, in the order of their first change.
void run_change_functions();

// The variables whose change functions are due, in the order of their
// first change.
const std::vector<const void *> &changes_pending();

}  // namespace q4v
