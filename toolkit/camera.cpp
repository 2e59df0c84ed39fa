// The camera and the projection, as the program sets them and as each
// frame loads them (see camera.h).
#include "camera.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "gl_state.h"
#include "loop_requests.h"
#include "messages.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

// What GL was given from the camera, and how the program set it.
struct CameraState {
    Point3 view_eye{}, view_target{};  // the camera as the frame loaded its view
    // That view's matrix (column-major), read from GL when the camera moved.
    double view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool view_read = false;
    // The projection's matrix as the frame loaded it, read from GL only when
    // what makes it (the size, the perspective, the orthographic view and its
    // distance) changed.
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection_made_of[7] = {-1, 0, 0, 0, 0, 0, 0};
    bool orthographic = false;
    bool planes_from_program = false;  // q4v_SetPerspective was called
    bool planes_from_draw = false;     // ... from the draw function, so at every frame
    long placements = 0;               // q4v_SetCameraSpheric calls
};
CameraState g_camera;
const bool g_camera_reset = on_reset([] { g_camera = CameraState{}; });

void load_projection(int width, int height) {
    const State &s = state();
    double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    CameraState &g = g_camera;
    if (g.orthographic) {
        // The same framing: the plane through the target keeps its size.
        double h = s.orbit.d * std::tan(s.projection.fovy * M_PI / 360.0);
        glOrtho(-h * aspect, h * aspect, -h, h, s.projection.znear, s.projection.zfar);
    } else {
        gluPerspective(s.projection.fovy, aspect, s.projection.znear, s.projection.zfar);
    }
    // The same calls with the same numbers give the same matrix.
    double made_of[7] = {static_cast<double>(width),
                         static_cast<double>(height),
                         g.orthographic ? s.orbit.d : -1.0,
                         s.projection.fovy,
                         s.projection.znear,
                         s.projection.zfar,
                         1.0};
    if (!std::equal(made_of, made_of + 7, g.projection_made_of)) {
        glGetDoublev(GL_PROJECTION_MATRIX, g.projection);
        std::copy(made_of, made_of + 7, g.projection_made_of);
    }
}

bool same_point(const Point3 &a, const Point3 &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

void apply_view(int width, int height) {
    State &s = state();
    load_projection(width, height);
    glMatrixMode(GL_MODELVIEW);
    CameraState &g = g_camera;
    bool moved = !g.view_read || !same_point(g.view_eye, s.eye) ||
                 !same_point(g.view_target, s.target);
    g.view_eye = s.eye;
    g.view_target = s.target;
    load_frame_view();
    if (moved) {
        glGetDoublev(GL_MODELVIEW_MATRIX, g.view);
        g.view_read = true;
    }
}

const double *view_matrix() { return g_camera.view; }

const double *projection_matrix() { return g_camera.projection; }

bool orthographic() { return g_camera.orthographic; }

void set_orthographic(bool on) { g_camera.orthographic = on; }

bool planes_from_program() { return g_camera.planes_from_program; }

bool planes_from_draw() { return g_camera.planes_from_draw; }

long camera_placements() { return g_camera.placements; }

// The same calls with the same numbers give the same matrix, so nothing is
// read back from GL at every frame.
void load_frame_view() {
    const CameraState &g = g_camera;
    glLoadIdentity();
    gluLookAt(g.view_eye.x, g.view_eye.y, g.view_eye.z, g.view_target.x, g.view_target.y,
              g.view_target.z, 0.0, 0.0, 1.0);
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_SetPerspective(float fovy, float zfar, float znear) {
    if (!check_ready(__func__)) return;
    bool valid = std::isfinite(fovy) && std::isfinite(zfar) && std::isfinite(znear) && fovy > 0 &&
                 fovy < 180 && znear > 0 && znear < zfar;
    if (!valid) return warn(Msg::BadPerspective, __func__, fovy, zfar, znear);
    State &s = state();
    // Planes set while drawing are set again at every frame: framing cannot
    // move them.
    if (in_draw_function()) g_camera.planes_from_draw = true;
    const Projection &p = s.projection;
    bool same = p.fovy == fovy && p.zfar == zfar && p.znear == znear;
    if (same) return;  // a draw function may set it at every frame
    Point3 eye = s.eye;
    s.projection = Projection{fovy, zfar, znear};
    g_camera.planes_from_program = true;
    sync_camera();
    bool camera_moved = eye.x != s.eye.x || eye.y != s.eye.y || eye.z != s.eye.z;
    if (!in_draw_function() || camera_moved) request_redraw();
    if (!in_draw_function()) return;
    // Called while drawing: the rest of this frame uses it.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    load_projection(s.width, s.height);
    glMatrixMode(static_cast<GLenum>(mode));
}

extern "C" Q4V_API void q4v_SetCameraSpheric(double theta, double phi, double d,
                                             const Point3 *target) {
    if (!check_ready(__func__)) return;
    if (!std::isfinite(theta) || !std::isfinite(phi)) {
        return warn(Msg::BadNumber, __func__, "an angle");
    }
    if (!std::isfinite(d)) return warn(Msg::BadNumber, __func__, "the distance");
    Point3 t = target ? *target : Point3{0, 0, 0};
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) {
        return warn(Msg::BadNumber, __func__, "the target");
    }
    State &s = state();
    ++g_camera.placements;  // placed at once: a flight under way ends
    s.orbit = Orbit{theta, phi, d, t};
    sync_camera();
    // The camera is kept inside the far plane; a program that placed it
    // further would otherwise see its scene cut away without knowing why.
    if (d >= s.projection.zfar)
        warn(Msg::CameraBeyondFar, __func__, d, s.projection.zfar, s.orbit.d);
    request_redraw();
}

extern "C" Q4V_API Camera *q4v_GetCamera(void) {
    State &s = state();
    if (s.phase == Phase::Before) warn(Msg::NotInitialised, __func__);
    return &s.record;
}
