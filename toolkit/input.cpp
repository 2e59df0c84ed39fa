// What keys and mouse gestures do outside the controls: the program's key
// actions, the toolkit's own keys and the camera gestures.
#include <GL/freeglut.h>

#include "frame.h"
#include "messages.h"
#include "state.h"
#include "text.h"

namespace q4v {
namespace {

enum class Gesture { None, Orbit, Zoom, Pan };

Gesture g_gesture = Gesture::None;
int g_gesture_button = -1;
int g_last_x = 0, g_last_y = 0;

constexpr double kPixelsPerZoomStep = 20.0;

}  // namespace

void input_key(unsigned char key) {
    if (ui_typing()) return;  // the text field took it
    State &s = state();
    if (const KeyBinding *b = s.keys.find(key)) {
        b->action();
        request_redraw();
        return;
    }
    if (key == 27) leave_loop();
}

void input_special(int /*key*/) {}

void input_mouse(int button, bool down, int x, int y) {
    if (!down) {
        if (button == g_gesture_button) {
            g_gesture = Gesture::None;
            g_gesture_button = -1;
        }
        return;
    }
    if (g_gesture != Gesture::None || ui_contains(x, y)) return;
    switch (button) {
    case GLUT_LEFT_BUTTON: g_gesture = Gesture::Orbit; break;
    case GLUT_RIGHT_BUTTON: g_gesture = Gesture::Zoom; break;
    case GLUT_MIDDLE_BUTTON: g_gesture = Gesture::Pan; break;
    default: return;
    }
    g_gesture_button = button;
    g_last_x = x;
    g_last_y = y;
}

void input_motion(int x, int y) {
    if (g_gesture == Gesture::None) return;
    State &s = state();
    double dx = x - g_last_x, dy = y - g_last_y;
    g_last_x = x;
    g_last_y = y;
    switch (g_gesture) {
    case Gesture::Orbit: orbit_drag(s.orbit, dx, dy); break;
    case Gesture::Zoom: zoom(s.orbit, -dy / kPixelsPerZoomStep); break;
    case Gesture::Pan: pan_drag(s.orbit, s.projection, dx, dy, s.height); break;
    case Gesture::None: break;
    }
    sync_camera();
    request_redraw();
}

void input_wheel(int direction, int x, int y) {
    if (ui_contains(x, y)) return;
    zoom(state().orbit, direction > 0 ? 1.0 : -1.0);
    sync_camera();
    request_redraw();
}

}  // namespace q4v

extern "C" Q4V_API void q4v_SetKeyAction(char key, q4v_Function action, const char *help) {
    using namespace q4v;
    if (!check_ready("q4v_SetKeyAction")) return;
    auto k = static_cast<unsigned char>(key);
    State &s = state();
    if (!action) {
        s.keys.unbind(k);
        return;
    }
    if (s.keys.bind(k, action, to_utf8(help))) warn(Msg::KeyRebound, key_name(k).c_str());
}
