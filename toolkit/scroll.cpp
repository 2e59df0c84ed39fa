// A scrollbar's values: mapping, clamping, stepping and the text shown.
#include "scroll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    // Divided first: the span itself may overflow.
    double step = (c.max / 100.0 - c.min / 100.0) * c.factor;
    if (size == StepSize::Coarse) step *= 10.0;
    if (size == StepSize::Fine) step /= 10.0;
    if (c.is_int) step = std::max(1.0, std::round(step));
    return admit(c, clamp_value(c, v) + steps * step);
}

double position_of(const Control &c, double v) {
    v = clamp_value(c, v);
    // Halved so that neither the span nor the offset overflows.
    double half_span = c.max / 2 - c.min / 2;
    if (!(half_span > 0)) return 0.0;
    return std::clamp((v / 2 - c.min / 2) / half_span, 0.0, 1.0);
}

double value_at(const Control &c, double t) {
    if (!(t > 0)) return c.min;
    if (t >= 1) return c.max;
    double span = c.max - c.min;
    double v = std::isfinite(span) ? c.min + span * t : c.min * (1 - t) + c.max * t;
    return std::clamp(v, c.min, c.max);
}

std::string value_text(const Control &c, double v) {
    const char *format = "%.3f";
    double span = c.max / 2 - c.min / 2;  // half of it
    double largest = std::max(std::fabs(c.min), std::fabs(c.max));
    if (c.is_int)
        format = "%.0f";
    else if (largest >= 1e6 || span < 0.005)
        format = "%.4g";  // fixed decimals would run long or show nothing but 0
    else if (span >= 50)
        format = "%.1f";
    else if (span >= 5)
        format = "%.2f";
    char text[48];
    std::snprintf(text, sizeof text, format, clamp_value(c, v));
    return text;
}

double read_value(const Control &c) {
    if (c.ivar) return *c.ivar;
    if (c.dvar) return *c.dvar;
    return 0.0;
}

bool write_value(const Control &c, double v) {
    bool changed = false;
    if (c.ivar) {
        int now = static_cast<int>(v);
        changed = *c.ivar != now;
        *c.ivar = now;
    } else if (c.dvar) {
        // NaN never equals itself: a write over it is a change.
        changed = !(*c.dvar == v);
        *c.dvar = v;
    }
    return changed;
}

Column column_of(ControlKind kind) {
    switch (kind) {
    case ControlKind::ScrollV: return Column::Right;
    case ControlKind::ScrollH: return Column::Bottom;
    default: return Column::Left;
    }
}

const void *control_variable(const Control &c) {
    if (c.ivar) return c.ivar;
    if (c.dvar) return c.dvar;
    if (c.colour) return c.colour;
    if (c.shown_d) return c.shown_d;
    if (c.shown_i) return c.shown_i;
    return reinterpret_cast<const void *>(c.action);
}

}  // namespace q4v
