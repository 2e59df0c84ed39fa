// q4v_SetBackground: the colour every frame is cleared to
// (state().background), which loop.cpp clears with.

#include <algorithm>
#include <cmath>

#include "gl_state.h"
#include "loop_requests.h"
#include "messages.h"
#include "state.h"

extern "C" Q4V_API void q4v_SetBackground(float r, float g, float b) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b))
        return warn(Msg::BadNumber, __func__, "a colour component");
    float *now = state().background.rgba;
    const float wanted[3] = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f),
                             std::clamp(b, 0.0f, 1.0f)};
    if (std::equal(wanted, wanted + 3, now)) return;  // the draw function may set it every frame
    std::copy(wanted, wanted + 3, now);
    // This frame is cleared already; the next one shows it.
    request_redraw();
}
