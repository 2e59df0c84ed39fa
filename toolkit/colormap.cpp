// q4v_FillColorMap: a cyclic map of hues for the program's own use.
#include "colormap.h"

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
