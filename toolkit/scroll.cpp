// A scrollbar's values: mapping, clamping, stepping, the text shown and
// the number formats a program may give. Calls nothing of the toolkit.
#include "scroll.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {

// The decimals `x` needs to be written exactly, up to 15; -1 when it needs
// more (a third, say) or is too large for fixed decimals to mean anything.
int decimals_of(double x) {
    if (!std::isfinite(x) || std::fabs(x) >= 1e15) return -1;
    for (int d = 0; d <= 15; ++d) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", d, x);
        if (std::strtod(text, nullptr) == x) return d;
    }
    return -1;
}

// `v` put on the decimal grid of `step`: written with no more decimals
// than the step, min and the start (`from` of them) need and read back, so that it is the double
// that its short text reads as, not one that piled up a rounding error per step. A step without a
// short decimal form (a third, say) leaves `v` as it is.
double on_grid(const Control &c, double v, double step, int from = 0) {
    int dm = decimals_of(c.min), ds = decimals_of(step);
    if (dm < 0 || ds < 0 || from < 0 || !(std::fabs(v) < 1e15)) return admit(c, v);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::max({dm, ds, from}), v);
    return admit(c, std::strtod(text, nullptr));
}

double step_of(const Control &c, StepSize size) {
    // Divided first: the span itself may overflow.
    double step = (c.max / 100.0 - c.min / 100.0) * c.factor;
    if (size == StepSize::Coarse) step *= 10.0;
    if (size == StepSize::Fine) step /= 10.0;
    if (c.is_int) step = std::max(1.0, std::round(step));
    return step;
}

}  // namespace

double step_value(const Control &c, double v, int steps, StepSize size) {
    double step = step_of(c, size);
    double moved = admit(c, clamp_value(c, v) + steps * step);
    // Whole numbers are their own grid.
    if (c.is_int) return moved;
    // The range's ends stay reachable, on the grid or not.
    if (moved == c.min || moved == c.max) return moved;
    // A start with a short decimal form keeps its decimals too (0.25 less
    // 0.8 is -0.55); one without (the exact value under the pointer) is
    // stepped as it is.
    return on_grid(c, moved, step, decimals_of(clamp_value(c, v)));
}

double admit_typed(const Control &c, double v) {
    if (c.is_int || std::isnan(v)) return admit(c, v);
    double kept = clamp_value(c, v);
    if (kept == c.min || kept == c.max) return kept;
    return on_grid(c, kept, step_of(c, StepSize::Fine));
}

Outcome check_format(const std::string &format, bool integer) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i >= format.size()) return Outcome::failed("it ends with a lone %");
        if (format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        int digits = 0;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            ++i, ++digits;
        if (digits > 2) return Outcome::failed("its width has more than two digits");
        if (i < format.size() && format[i] == '.') {
            ++i;
            digits = 0;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
                ++i, ++digits;
            if (digits > 2) return Outcome::failed("its precision has more than two digits");
        }
        if (i >= format.size()) return Outcome::failed("its conversion is cut short");
        char conv = format[i];
        const char *suits = integer ? "di" : "fFeEgGaA";
        if (!std::strchr(suits, conv) || conv == '\0')
            return Outcome::failed(
                std::string("%") + conv + " does not suit " +
                (integer ? "an int (use %d or %i)" : "a double (use %f, %e, %g or %a)"));
        ++conversions;
    }
    if (conversions != 1)
        return Outcome::failed(conversions == 0 ? "it has no conversion"
                                                : "it has more than one conversion");
    return {};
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
    char text[160];
    double shown = clamp_value(c, v);
    // A program's format was checked when it was set: one conversion, of
    // the variable's type.
    if (!c.format.empty() && c.is_int)
        std::snprintf(text, sizeof text, c.format.c_str(), static_cast<int>(shown));
    else if (!c.format.empty())
        std::snprintf(text, sizeof text, c.format.c_str(), shown);
    else
        std::snprintf(text, sizeof text, format, shown);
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
