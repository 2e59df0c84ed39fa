// q4v_FillColorMap: a cyclic map of hues for the program's own use.
#include "colormap.h"

#include <algorithm>
#include <cmath>

#include "messages.h"
#include "state.h"

namespace q4v {

Color hue_color(int i, int n) {
    double h = 6.0 * static_cast<double>(i) / n;  // sextant of the hue circle
    int sextant = static_cast<int>(std::floor(h)) % 6;
    float f = static_cast<float>(h - std::floor(h));
    float up = f, down = 1.0f - f;
    switch (sextant) {
    case 0: return Color{1.0f, up, 0.0f, 1.0f};
    case 1: return Color{down, 1.0f, 0.0f, 1.0f};
    case 2: return Color{0.0f, 1.0f, up, 1.0f};
    case 3: return Color{0.0f, down, 1.0f, 1.0f};
    case 4: return Color{up, 0.0f, 1.0f, 1.0f};
    default: return Color{1.0f, 0.0f, down, 1.0f};
    }
}

}  // namespace q4v

extern "C" Q4V_API void q4v_FillColorMap(Color *map, int n) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!map) return warn(Msg::NullArgument, __func__, "the colour array");
    if (n <= 0) return warn(Msg::BadCount, __func__, n);
    for (int i = 0; i < n; ++i) map[i] = hue_color(i, n);
}

namespace q4v {
namespace {

// sRGB with its transfer curve, against linear light.
double to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double from_linear(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

struct Lab {
    double l, a, b;
};

// Oklab (Björn Ottosson's), a space in which equal distances look about
// equally different, so that steps interpolated in it look even.
Lab oklab(double r, double g, double b) {
    r = to_linear(r), g = to_linear(g), b = to_linear(b);
    double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return Lab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
               1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
               0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Color srgb(const Lab &c) {
    double l = c.l + 0.3963377774 * c.a + 0.2158037573 * c.b;
    double m = c.l - 0.1055613458 * c.a - 0.0638541728 * c.b;
    double s = c.l - 0.0894841775 * c.a - 1.2914855480 * c.b;
    l = l * l * l, m = m * m * m, s = s * s * s;
    double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    double b = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    return Color{static_cast<float>(from_linear(r)), static_cast<float>(from_linear(g)),
                 static_cast<float>(from_linear(b)), 1.0f};
}

// The control points of the ramp, evenly spaced from dark to light: the
// widely used "viridis" map, sampled at ninths of its length (sRGB, 0-255).
constexpr unsigned char kRamp[][3] = {
    {68, 1, 84},    {72, 40, 120},  {62, 74, 137},  {49, 104, 142}, {38, 130, 142},
    {31, 158, 137}, {53, 183, 121}, {110, 206, 88}, {253, 231, 37},
};
constexpr int kRampPoints = sizeof kRamp / sizeof kRamp[0];

Lab ramp_point(int i) {
    return oklab(kRamp[i][0] / 255.0, kRamp[i][1] / 255.0, kRamp[i][2] / 255.0);
}

}  // namespace

Color ramp_color(double t) {
    t = std::clamp(t, 0.0, 1.0) * (kRampPoints - 1);
    int i = std::min(static_cast<int>(t), kRampPoints - 2);
    double f = t - i;
    Lab a = ramp_point(i), b = ramp_point(i + 1);
    return srgb(Lab{a.l + (b.l - a.l) * f, a.a + (b.a - a.a) * f, a.b + (b.b - a.b) * f});
}

}  // namespace q4v

extern "C" Q4V_API void q4v_FillColorRamp(Color *map, int n) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!map) return warn(Msg::NullArgument, __func__, "the colour array");
    if (n <= 0) return warn(Msg::BadCount, __func__, n);
    for (int i = 0; i < n; ++i)
        map[i] = ramp_color(n == 1 ? 0.5 : static_cast<double>(i) / (n - 1));
}
