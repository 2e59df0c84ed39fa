#include "scroll.h"

#include <algorithm>
#include <cmath>

namespace q4v {

double clamp_value(const Control &c, double v) {
    if (std::isnan(v)) return c.min;
    return std::clamp(v, c.min, c.max);
}

double admit(const Control &c, double v) {
    v = clamp_value(c, v);
    if (c.is_int) v = std::clamp(std::round(v), c.min, c.max);
    return v;
}

double step_value(const Control &c, double v, int steps, StepSize size) {
    double step = (c.max - c.min) / 100.0 * c.factor;
    if (size == StepSize::Coarse) step *= 10.0;
    if (size == StepSize::Fine) step /= 10.0;
    if (c.is_int) step = std::max(1.0, std::round(step));
    return admit(c, clamp_value(c, v) + steps * step);
}

double read_value(const Control &c) {
    if (c.ivar) return *c.ivar;
    if (c.dvar) return *c.dvar;
    return 0.0;
}

void write_value(const Control &c, double v) {
    if (c.ivar)
        *c.ivar = static_cast<int>(v);
    else if (c.dvar)
        *c.dvar = v;
}

}  // namespace q4v
