// Framing the whole scene (F8, or f): the toolkit is told nothing of the
// scene's size, so it finds it from what the draw function draws. The draw
// function runs once more in GL feedback mode, with the modelview matrix at
// identity so that every vertex it sends (GLUT's solids included) comes
// back in scene coordinates, under a projection of our own that scales a
// cube around a guess of the scene into the view volume and turns it as
// the camera looks (so face culling keeps what the camera sees). A guess
// too small shows as vertices on the volume's border and is grown; one too
// large loses precision and is narrowed to what came back, until the
// bounding sphere is known to about a millionth of its size, whether the
// scene is a micrometre or a thousand kilometres across.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame.h"
#include "gl_state.h"
#include "state.h"

namespace q4v {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Room around the scene's bounding sphere, as a factor of its radius.
constexpr double kMargin = 1.15;
constexpr int kViewportSide = 1024;
constexpr GLint kFirstBuffer = 1 << 16;  // floats
constexpr GLint kLargestBuffer = 1 << 26;
constexpr double kLargestCube = 1e30;  // beyond this, floats run out
constexpr int kMostPasses = 24;

FramingState &fr() { return state().framing; }

struct Sphere {
    Point3 centre{};
    double radius = 0.0;
};

// What one feedback run of the draw function gave.
struct Pass {
    std::vector<Point3> points;  // in scene coordinates
    bool on_border = false;      // some of the scene lay outside the cube
    bool overflowed = false;     // more than the largest buffer holds
};

// The camera's turn: the upper 3 x 3 of the view matrix (column-major).
struct Turn {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Turn camera_turn() {
    Turn t;
    const double *v = view_matrix();
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) t.m[col * 4 + row] = v[col * 4 + row];
    return t;
}

// The program may leave a glBegin open; feedback mode cannot be left
// inside one. Ending it here keeps GL's error flag as the program left it
// but for the error this check makes.
void end_open_begin() {
    if (glGetString(GL_VENDOR) != nullptr) return;
    glEnd();
    while (glGetError() != GL_NO_ERROR) {
    }
}

void read_vertex(const GLfloat *f, const Point3 &c, double k, const Turn &t, Pass &out) {
    double n[3] = {f[0] * 2.0 / kViewportSide - 1.0, f[1] * 2.0 / kViewportSide - 1.0,
                   f[2] * 2.0 - 1.0};
    for (double v : n)
        if (!std::isfinite(v)) return;
    if (std::fabs(n[0]) > 0.999 || std::fabs(n[1]) > 0.999 || std::fabs(n[2]) > 0.999)
        out.on_border = true;
    // Back from the turned cube to the scene: the turn's transpose.
    double q[3] = {n[0] * k, n[1] * k, n[2] * k};
    Point3 p = c;
    p.x += t.m[0] * q[0] + t.m[1] * q[1] + t.m[2] * q[2];
    p.y += t.m[4] * q[0] + t.m[5] * q[1] + t.m[6] * q[2];
    p.z += t.m[8] * q[0] + t.m[9] * q[1] + t.m[10] * q[2];
    out.points.push_back(p);
}

void read_buffer(const std::vector<GLfloat> &buf, GLint n, const Point3 &c, double k, const Turn &t,
                 Pass &out) {
    GLint i = 0;
    auto vertex = [&] {
        if (i + 3 <= n) read_vertex(&buf[i], c, k, t, out);
        i += 3;
    };
    while (i < n) {
        auto token = static_cast<GLint>(buf[i++]);
        switch (token) {
        case GL_POINT_TOKEN: vertex(); break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            vertex();
            vertex();
            break;
        case GL_POLYGON_TOKEN: {
            GLint count = i < n ? static_cast<GLint>(buf[i++]) : 0;
            for (GLint v = 0; v < count && i < n; ++v) vertex();
            break;
        }
        // Raster positions of bitmaps and pixels are where text and images
        // start, often placed in window coordinates: not the scene.
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN: i += 3; break;
        case GL_PASS_THROUGH_TOKEN: i += 1; break;
        default: i = n; break;  // not a token: stop reading
        }
    }
}

// Runs the draw function once, in feedback mode, under the cube of half
// side `k` around `c`.
Pass feedback_pass(const Point3 &c, double k, const Turn &t) {
    State &s = state();
    Pass out;
    GLdouble range[2] = {0.0, 1.0};
    glGetDoublev(GL_DEPTH_RANGE, range);
    for (GLint size = kFirstBuffer;; size *= 4) {
        std::vector<GLfloat> buf(static_cast<size_t>(size));
        glFeedbackBuffer(size, GL_3D, buf.data());
        glRenderMode(GL_FEEDBACK);
        glViewport(0, 0, kViewportSide, kViewportSide);
        glDepthRange(0.0, 1.0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScaled(1.0 / k, 1.0 / k, 1.0 / k);
        glMultMatrixd(t.m);
        glTranslated(-c.x, -c.y, -c.z);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        run_draw_function(s.draw);
        end_open_begin();
        GLint n = glRenderMode(GL_RENDER);
        repair_after_callbacks(Culprit::Draw);
        if (n >= 0) {
            read_buffer(buf, n, c, k, t, out);
            break;
        }
        if (size >= kLargestBuffer) {
            out.overflowed = true;
            break;
        }
    }
    glDepthRange(range[0], range[1]);
    glViewport(0, 0, s.width, s.height);
    return out;
}

Sphere bounding_sphere(const std::vector<Point3> &points) {
    Point3 lo = points.front(), hi = points.front();
    for (const Point3 &p : points) {
        lo.x = std::min(lo.x, p.x), hi.x = std::max(hi.x, p.x);
        lo.y = std::min(lo.y, p.y), hi.y = std::max(hi.y, p.y);
        lo.z = std::min(lo.z, p.z), hi.z = std::max(hi.z, p.z);
    }
    Sphere b;
    b.centre = Point3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    double r2 = 0.0;
    for (const Point3 &p : points) {
        double dx = p.x - b.centre.x, dy = p.y - b.centre.y, dz = p.z - b.centre.z;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    b.radius = std::sqrt(r2);
    return b;
}

double length(const Point3 &p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The first cube tried: a little larger than the camera's own scale.
double first_cube() {
    const State &s = state();
    return 4.0 * std::max({s.orbit.d, length(s.orbit.target), 1e-30});
}

// The scene's bounding sphere, or false when the draw function drew no
// vertex within reach. `any` stops at the first vertex found.
bool find_bounds(Sphere &out, bool any) {
    const Point3 start = state().orbit.target;
    const Turn turn = camera_turn();
    Point3 c = start;
    double k = first_cube();
    // When nothing comes back, larger and smaller cubes around the target
    // are tried in turn (a tiny scene under a large cube can collapse to
    // a point that face culling drops).
    int empty_tries = 0;
    bool found = false;
    for (int pass = 0; pass < kMostPasses; ++pass) {
        Pass p = feedback_pass(c, k, turn);
        if (p.points.empty()) {
            if (found) return false;  // cannot happen unless the scene changed between passes
            ++empty_tries;
            double step = std::pow(1e4, (empty_tries + 1) / 2);
            k = first_cube() * (empty_tries % 2 ? step : 1.0 / step);
            if (k > kLargestCube || k < first_cube() * 1e-24) return false;
            continue;
        }
        found = true;
        Sphere b = bounding_sphere(p.points);
        out = b;
        if (any || p.overflowed) return true;
        if (p.on_border) {
            if (k >= kLargestCube) return true;
            k = std::min(k * 1e3, kLargestCube);
            continue;
        }
        // Precise enough once the sphere fills a good part of the cube, or
        // when floats near the centre can give no more.
        double limit = length(b.centre) * 1e-5;
        if (b.radius >= 0.05 * k || k <= limit) return true;
        c = b.centre;
        k = std::max({2.0 * b.radius, k * 1e-3, limit});
    }
    return found;
}

// The camera that shows the sphere whole, looking the way it looks now.
void fit(const Sphere &b) {
    State &s = state();
    double aspect = s.height > 0 ? static_cast<double>(s.width) / s.height : 1.0;
    double half = s.projection.fovy * kPi / 360.0;
    double half_w = std::atan(std::tan(half) * aspect);
    double narrow = std::min(half, half_w);
    double r = b.radius > 0 ? b.radius : std::max(length(b.centre) * 1e-6, 1e-30);
    Orbit to = s.orbit;
    to.target = b.centre;
    to.d = r * kMargin / std::sin(narrow);
    Projection p = s.projection;
    if (!fr().planes_from_program) {
        // The same proportions as the default planes at the default distance.
        p.znear = std::min(to.d / 10.0, (to.d - r) / 2.0);
        p.zfar = std::max(to.d * 10.0, (to.d + r) * 2.0);
        fr().planes_adapted = true;
    }
    fly_to(to, p);
}

}  // namespace

void frame_all() {
    fr().fit_requested = true;
    request_redraw();
}

void measure_scene() {
    fr().bounds_requested = true;
    request_redraw();
}

void framing_step() {
    FramingState &f = fr();
    if (!f.fit_requested && !f.bounds_requested) return;
    bool fit_asked = f.fit_requested;
    f.fit_requested = f.bounds_requested = false;
    if (!state().draw) return;
    Sphere b;
    f.have_bounds = find_bounds(b, false);
    if (!f.have_bounds) return;
    f.centre = b.centre;
    f.radius = b.radius;
    if (fit_asked) fit(b);
}

bool scene_has_vertices() {
    Point3 centre{};
    double radius = 0;
    return scene_first_sphere(centre, radius);
}

bool scene_first_sphere(Point3 &centre, double &radius) {
    if (!state().draw) return false;
    Sphere b;
    if (!find_bounds(b, true)) return false;
    centre = b.centre;
    radius = b.radius;
    return true;
}

}  // namespace q4v
