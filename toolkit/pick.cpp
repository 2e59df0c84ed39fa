// Clicks in the scene and the point under them (state().pick), and where
// a scene point shows in the window.
#include "pick.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "actions.h"
#include "frame.h"
#include "gl_state.h"
#include "messages.h"
#include "state.h"

namespace q4v {
namespace {

// How far press and release may be apart for a click, in pixels.
constexpr int kClickSlop = 4;

// The projection each frame loads (see camera.cpp), column-major.
void projection_matrix(double m[16]) {
    const State &s = state();
    double aspect = s.height > 0 ? static_cast<double>(s.width) / s.height : 1.0;
    double f = 1.0 / std::tan(s.projection.fovy * M_PI / 360.0);
    double n = s.projection.znear, far = s.projection.zfar;
    for (int i = 0; i < 16; ++i) m[i] = 0.0;
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (far + n) / (n - far);
    m[11] = -1.0;
    m[14] = 2.0 * far * n / (n - far);
}

}  // namespace

void pick_press(int x, int y, int modifiers) {
    PickState &p = state().pick;
    if (!p.action) return;
    const State &s = state();
    p.pressed = true;
    p.press_x = x;
    p.press_y = y;
    p.press_modifiers = modifiers;
    p.press_theta = s.orbit.theta;
    p.press_phi = s.orbit.phi;
}

void pick_release(int x, int y, bool lost) {
    PickState &p = state().pick;
    if (!p.pressed) return;
    p.pressed = false;
    if (lost) return;
    int dx = x - p.press_x, dy = y - p.press_y;
    if (!p.action || dx * dx + dy * dy > kClickSlop * kClickSlop) return;
    // The few pixels a hand moves while clicking must not turn the scene
    // away from the point it clicked.
    State &s = state();
    s.orbit.theta = p.press_theta;
    s.orbit.phi = p.press_phi;
    sync_camera();
    p.to_read = true;
    p.click_x = p.press_x;
    p.click_y = p.press_y;
    p.click_modifiers = p.press_modifiers;
    request_redraw();
}

void pick_read_depth() {
    PickState &p = state().pick;
    if (!p.to_read) return;
    p.to_read = false;
    p.to_run = true;
    p.hit = false;
    const State &s = state();
    if (p.click_x < 0 || p.click_y < 0 || p.click_x >= s.width || p.click_y >= s.height) return;
    int gl_y = s.height - 1 - p.click_y;
    GLfloat depth = 1.0f;
    read_back_pixels(p.click_x, gl_y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    if (!(depth < 1.0f)) return;  // nothing drawn there: the background
    double projection[16];
    projection_matrix(projection);
    const GLint viewport[4] = {0, 0, s.width, s.height};
    double x = 0, y = 0, z = 0;
    if (gluUnProject(p.click_x + 0.5, gl_y + 0.5, depth, view_matrix(), projection, viewport, &x,
                     &y, &z) != GL_TRUE)
        return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    p.point = Point3{x, y, z};
    p.hit = true;
}

void pick_run_click_function() {
    PickState &p = state().pick;
    if (!p.to_run) return;
    p.to_run = false;
    run_action(p.action, p.click_modifiers);
    request_redraw();
}

bool project_to_window(const Point3 &p, double &x, double &y) {
    const State &s = state();
    const double *v = view_matrix();
    double projection[16];
    projection_matrix(projection);
    double in[4] = {p.x, p.y, p.z, 1.0}, eye[4], clip[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = v[r] * in[0] + v[4 + r] * in[1] + v[8 + r] * in[2] + v[12 + r] * in[3];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                  projection[12 + r] * eye[3];
    if (!(clip[3] > 0)) return false;  // behind the camera, or in its plane
    x = (clip[0] / clip[3] + 1.0) * 0.5 * s.width;
    y = (1.0 - clip[1] / clip[3]) * 0.5 * s.height;
    return std::isfinite(x) && std::isfinite(y);
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_SetClickFunction(q4v_Function action) {
    if (!check_ready(__func__)) return;
    state().pick.action = action;
    if (!action) state().pick.pressed = false;
}

extern "C" Q4V_API int q4v_GetClickPoint(Point3 *point) {
    if (!check_ready(__func__)) return 0;
    if (!point) return warn(Msg::NullArgument, __func__, "the point"), 0;
    const PickState &p = state().pick;
    if (!p.hit) return 0;
    *point = p.point;
    return 1;
}
