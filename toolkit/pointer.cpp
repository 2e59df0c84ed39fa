// The pointer in the scene and drawing on top (see pointer.h).
#include "pointer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "actions.h"
#include "callbacks_ran.h"
#include "camera.h"
#include "gl_state.h"
#include "loop_requests.h"
#include "messages.h"
#include "pick.h"
#include "resets.h"
#include "state.h"
#include "ui/ui.h"

namespace q4v {
namespace {

// The pointer of the callback running now (the program's pointer and
// overlay functions are the shared record's).
struct PointerState {
    int gesture_modifiers = 0;  // held at the press of the gesture the program took
    // Inside the pointer function (Pointer) or the click function (Click):
    // where the pointer is, and what was already found under it.
    enum class Context { Outside, Pointer, Click } context = Context::Outside;
    int x = 0, y = 0;
    bool picked = false;  // the pass below ran for this event
    int name = 0;
    bool hit = false;
    Point3 point{};
};
PointerState g_pointer;
const bool g_pointer_reset = on_reset([] { g_pointer = PointerState{}; });

PointerState &ptr() { return g_pointer; }

// What the pointer queries answer from here until context_end().
void context_begin(PointerState::Context context, int x, int y) {
    PointerState &p = ptr();
    p.context = context;
    p.x = x;
    p.y = y;
    p.picked = false;
}

void context_end() { ptr().context = PointerState::Context::Outside; }

// Dear ImGui numbers the buttons left, right, middle; the program gets
// GLUT's order, left, middle, right.
int public_button(int button) {
    switch (button) {
    case 0: return Q4V_BUTTON_LEFT;
    case 1: return Q4V_BUTTON_RIGHT;
    case 2: return Q4V_BUTTON_MIDDLE;
    default: return Q4V_BUTTON_NONE;
    }
}

// Runs the pointer function with the pointer at (x, y); its answer.
int run_pointer(int phase, int button, int x, int y, int modifiers) {
    q4v_PointerFunction f = state().pointer_function;
    if (!f) return 0;
    ActionScope scope(modifiers);
    context_begin(PointerState::Context::Pointer, x, y);
    int answer = f(phase, button);
    context_end();
    return answer;
}

bool in_context(const char *what) {
    if (!check_ready(what)) return false;
    if (ptr().context == PointerState::Context::Outside)
        return warn(Msg::OutsidePointer, what), false;
    return true;
}

// The name and point under the pointer, found once per event.
void pick_once() {
    PointerState &p = ptr();
    if (p.picked) return;
    p.picked = true;
    p.hit = pick_under(p.x, p.y, p.name, p.point);
    // Without the pass, the point still comes from the last frame's depth.
    if (!pick_available()) p.hit = scene_point_under(p.x, p.y, p.point);
}

}  // namespace

bool pointer_press(int button, int x, int y, int modifiers) {
    if (!state().pointer_function) return false;
    ptr().gesture_modifiers = modifiers;
    bool taken = run_pointer(Q4V_PRESS, public_button(button), x, y, modifiers) != 0;
    request_redraw();
    return taken;
}

void pointer_drag(int button, int x, int y) {
    run_pointer(Q4V_DRAG, public_button(button), x, y, ptr().gesture_modifiers);
    request_redraw();
}

void pointer_release(int button, int x, int y) {
    run_pointer(Q4V_RELEASE, public_button(button), x, y, ptr().gesture_modifiers);
    request_redraw();
}

void pointer_move(int x, int y) {
    if (!state().pointer_function || ui_contains(x, y)) return;
    run_pointer(Q4V_MOVE, Q4V_BUTTON_NONE, x, y, 0);
}

bool pointer_wants_moves() { return state().pointer_function != nullptr; }

void run_click_function() {
    Click click;
    if (!pick_take_click(click)) return;
    context_begin(PointerState::Context::Click, click.x, click.y);
    run_action(click.action, click.modifiers);
    context_end();
    request_redraw();
}

void overlay_draw(int width, int height) {
    q4v_Function overlay = state().overlay_function;
    if (!overlay) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    scene_text_begin(true);
    note_callbacks_ran();
    run_overlay_function(overlay);
    repair_after_callbacks(Culprit::Overlay);
    scene_text_render(width, height);
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_SetPointerFunction(q4v_PointerFunction f) {
    if (!check_ready(__func__)) return;
    state().pointer_function = f;
    request_redraw();  // the help's mouse section says what is taken
}

extern "C" Q4V_API void q4v_GetPointerRay(Point3 *origin, Point3 *direction) {
    if (!in_context(__func__)) return;
    if (!origin) return warn(Msg::NullArgument, __func__, "the origin");
    if (!direction) return warn(Msg::NullArgument, __func__, "the direction");
    const State &s = state();
    const PointerState &p = ptr();
    const GLint viewport[4] = {0, 0, s.width, s.height};
    double wx = p.x + 0.5, wy = s.height - 1 - p.y + 0.5;
    double n[3], f[3];
    if (gluUnProject(wx, wy, 0.0, view_matrix(), projection_matrix(), viewport, &n[0], &n[1],
                     &n[2]) != GL_TRUE ||
        gluUnProject(wx, wy, 1.0, view_matrix(), projection_matrix(), viewport, &f[0], &f[1],
                     &f[2]) != GL_TRUE)
        return;
    double d[3] = {f[0] - n[0], f[1] - n[1], f[2] - n[2]};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0) || !std::isfinite(len)) return;
    *origin = Point3{n[0], n[1], n[2]};
    *direction = Point3{d[0] / len, d[1] / len, d[2] / len};
}

extern "C" Q4V_API int q4v_GetPointerPoint(Point3 *point) {
    if (!in_context(__func__)) return 0;
    if (!point) return warn(Msg::NullArgument, __func__, "the point"), 0;
    PointerState &p = ptr();
    if (p.context == PointerState::Context::Click) return q4v_GetClickPoint(point);
    pick_once();
    if (!p.hit) return 0;
    *point = p.point;
    return 1;
}

extern "C" Q4V_API void q4v_GetPointerPixel(int *x, int *y) {
    if (!in_context(__func__)) return;
    if (x) *x = ptr().x;
    if (y) *y = ptr().y;
    if (!x) warn(Msg::NullArgument, __func__, "x");
    if (!y) warn(Msg::NullArgument, __func__, "y");
}

extern "C" Q4V_API int q4v_GetPickName(void) {
    if (!in_context(__func__)) return 0;
    pick_once();
    return ptr().name;
}

extern "C" Q4V_API void q4v_SetOverlayFunction(q4v_Function f) {
    if (!check_ready(__func__)) return;
    state().overlay_function = f;
    request_redraw();
}

extern "C" Q4V_API void q4v_RequestFrame(void) {
    if (!check_ready(__func__)) return;
    request_frame();
}
