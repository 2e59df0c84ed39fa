// Orientation aids, each off until its key turns it on: F9 shows the same
// framing orthographically (camera.cpp loads that projection while it is on),
// F10 draws the axes at the target and a ground grid in the xy plane, its
// size and spacing taken from the scene's bounds. They are drawn after the
// pictures without the controls are taken, so only a picture with the
// controls shows them. Owns the axes-and-grid switch; calls framing (the
// scene's bounds), the camera and the GL door.
#include "aids.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "camera.h"
#include "framing.h"
#include "gl_state.h"
#include "loop_requests.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool g_axes_and_grid = false;
const bool g_aids_reset = on_reset([] { g_axes_and_grid = false; });

// Half the height of the view at the target's distance.
double half_height() {
    const State &s = state();
    return s.orbit.d * std::tan(s.projection.fovy * kPi / 360.0);
}

void draw_axes() {
    const Point3 &t = state().orbit.target;
    double len = half_height() * 0.3;
    glBegin(GL_LINES);
    glColor3f(0.95f, 0.25f, 0.25f);
    glVertex3d(t.x, t.y, t.z);
    glVertex3d(t.x + len, t.y, t.z);
    glColor3f(0.3f, 0.9f, 0.3f);
    glVertex3d(t.x, t.y, t.z);
    glVertex3d(t.x, t.y + len, t.z);
    glColor3f(0.35f, 0.5f, 1.0f);
    glVertex3d(t.x, t.y, t.z);
    glVertex3d(t.x, t.y, t.z + len);
    glEnd();
}

// A round spacing (1, 2 or 5 times a power of ten) of about `raw`.
double round_spacing(double raw) {
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double m = raw / p;
    return (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * p;
}

// A grid a little wider than the scene, on a round spacing: about sixteen
// cells across.
void draw_grid() {
    const State &s = state();
    Point3 centre{};
    double radius = 0;
    bool have_bounds = scene_bounds(centre, radius);
    double r = have_bounds && radius > 0 ? radius : half_height();
    Point3 c = have_bounds ? centre : s.orbit.target;
    double spacing = round_spacing(r * 1.25 / 8.0);
    int n = static_cast<int>(std::ceil(r * 1.25 / spacing));
    double cx = std::round(c.x / spacing) * spacing, cy = std::round(c.y / spacing) * spacing;
    double extent = n * spacing;
    glColor3f(0.45f, 0.47f, 0.5f);
    glBegin(GL_LINES);
    for (int i = -n; i <= n; ++i) {
        double v = i * spacing;
        glVertex3d(cx + v, cy - extent, 0.0);
        glVertex3d(cx + v, cy + extent, 0.0);
        glVertex3d(cx - extent, cy + v, 0.0);
        glVertex3d(cx + extent, cy + v, 0.0);
    }
    glEnd();
}

}  // namespace

void toggle_orthographic() {
    set_orthographic(!orthographic());
    request_redraw();
}

void toggle_axes_and_grid() {
    g_axes_and_grid = !g_axes_and_grid;
    Point3 centre{};
    double radius = 0;
    if (g_axes_and_grid && !scene_bounds(centre, radius)) measure_scene();
    request_redraw();
}

AidsState aids_state() { return AidsState{orthographic(), g_axes_and_grid}; }

void set_aids_state(const AidsState &a) {
    set_orthographic(a.orthographic);
    g_axes_and_grid = a.axes_and_grid;
}

void draw_aids() {
    State &s = state();
    if (!g_axes_and_grid) return;
    NeutralDrawing neutral;
    apply_view(s.width, s.height);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(std::max(1.0f, s.ui_scale));
    draw_grid();
    glLineWidth(std::max(2.0f, 2.0f * s.ui_scale));
    draw_axes();
}

}  // namespace q4v
