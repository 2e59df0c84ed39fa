// Framing the whole scene (F8, or f): the toolkit is told nothing of the
// scene's size (unless the program gives it with q4v_SetSceneBounds), so it
// measures it from what the draw function draws.
//
// The draw function runs once more with the modelview matrix at identity,
// so that every vertex it sends (GLUT's solids and display lists included)
// is in scene coordinates, under a vertex shader of the toolkit's that
// folds each vertex into the scene's extents along the axes and the four
// diagonals, kept in a small storage buffer by atomic minima and maxima.
// Nothing is rasterised (GL_RASTERIZER_DISCARD), so nothing the program set
// for its pixels (polygon offsets, culling, clip volumes, viewports, depth
// ranges) bends what is measured, memory stays a few bytes whatever the
// scene's size, and no list goes through GL's feedback mode. The pass loads
// a projection matrix of its own that no program would load: a vertex sent
// under any other projection belongs to a pass the program draws for
// itself (a shadow map from a light, a pick, a text overlay) and is left
// out. The sphere around the extents is tight when the scene reaches its
// box's corners or lies around a point whose distance to every vertex was
// also kept; otherwise a second run measures the distance from the centre.
//
// A context without storage buffers in vertex shaders, or a draw function
// that binds shaders of its own, is measured in GL feedback mode instead,
// under a projection that scales a cube around a guess of the scene into
// the view volume, grown or narrowed until the sphere is known to about a
// millionth of its size, with a buffer of bounded size.
//
// Owns the sphere, the requests and the measuring pass's GL objects; calls
// the flight (to fit the camera), the camera and the GL door.
#define GL_GLEXT_PROTOTYPES 1
#include "framing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstring>
#include <vector>

#include "camera.h"
#include "flight.h"
#include "gl_state.h"
#include "loop_requests.h"
#include "messages.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Room around the scene's bounding sphere, as a factor of its radius.
constexpr double kMargin = 1.15;
constexpr int kViewportSide = 1024;
constexpr GLint kFirstBuffer = 1 << 16;    // floats
constexpr GLint kLargestBuffer = 1 << 23;  // floats: 32 MiB
constexpr double kLargestCube = 1e30;      // beyond this, floats run out
constexpr int kMostPasses = 24;
// Mesa's feedback mode takes about 400 bytes a triangle besides the buffer:
// past this many primitives, framing in feedback mode is not tried.
constexpr unsigned long kMostFeedbackPrimitives = 500000;
// The sphere from the extents is taken when within this of the tightest.
constexpr double kTight = 1.02;

// The scene's bounding sphere, found from what the draw function draws,
// and what the next frame is asked to do with it.
struct FramingState {
    bool fit_requested = false;     // frame the whole scene (F8)
    bool bounds_requested = false;  // only measure it (for the ground grid)
    bool have_bounds = false;
    Point3 centre{};
    double radius = 0.0;
    bool planes_adapted = false;  // near and far were set by framing
    // q4v_SetSceneBounds: the scene as the program gives it (radius 0: none).
    Point3 given_centre{};
    double given_radius = 0.0;
    // The measuring pass's shader and buffer; support -1 while unknown.
    int support = -1;
    unsigned program = 0, buffer = 0;
    int marker_location = -1, guess_location = -1;
    bool barrier = false;     // glMemoryBarrier is there
    bool statistics = false;  // pipeline statistics are there
    // The feedback buffer that last sufficed, where measuring falls back to
    // feedback mode (floats).
    int feedback_floats = 0;
};
FramingState g_framing;
const bool g_framing_reset = on_reset([] { g_framing = FramingState{}; });

FramingState &fr() { return g_framing; }

struct Sphere {
    Point3 centre{};
    double radius = 0.0;
};

// Why a measure found no scene.
enum class Found {
    Scene,
    Nothing,         // the draw function drew no vertex
    OwnProjection,   // every vertex came under a projection of the program's
    RenderMode,      // the draw function left the toolkit's feedback mode
    Unsupported,     // the context cannot run the shader pass
    ProgramShaders,  // the draw function bound its own shaders
    TooLarge,        // ... for more primitives than feedback mode may take
};

// ---------------------------------------------------------------- the shader pass

// Seven directions: the axes, then the diagonals (1,1,1), (1,1,-1),
// (1,-1,1), (-1,1,1).
constexpr int kDirections = 7;
constexpr int kGuesses = 2;

// The buffer as the shader sees it (std430: ints one after another).
struct Extents {
    GLint lo[kDirections];
    GLint hi[kDirections];
    GLint far2[kGuesses];  // the largest squared distance from each guess
    GLuint other;          // a vertex came under another projection
    GLuint runs;           // the shader's runs
};

const char *const kShader = R"(#version 330 compatibility
#extension GL_ARB_shader_storage_buffer_object : require
layout(std430) buffer q4v_extents {
    int lo[7];
    int hi[7];
    int far2[2];
    uint other;
    uint runs;
};
uniform mat4 q4v_marker;
uniform vec3 q4v_guess[2];
// Floats in the order of signed ints, for atomic minima and maxima.
int order_key(float f) {
    int i = floatBitsToInt(f);
    return i >= 0 ? i : i ^ 0x7fffffff;
}
void fold(int n, float v) {
    int k = order_key(v);
    if (k < lo[n]) atomicMin(lo[n], k);
    if (k > hi[n]) atomicMax(hi[n], k);
}
void main() {
    atomicAdd(runs, 1u);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    if (gl_ProjectionMatrix != q4v_marker) {
        if (other == 0u) atomicOr(other, 1u);
        return;
    }
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    vec3 p = e.xyz / e.w;
    if (any(isnan(p)) || any(isinf(p))) return;
    fold(0, p.x);
    fold(1, p.y);
    fold(2, p.z);
    fold(3, p.x + p.y + p.z);
    fold(4, p.x + p.y - p.z);
    fold(5, p.x - p.y + p.z);
    fold(6, -p.x + p.y + p.z);
    for (int i = 0; i < 2; ++i) {
        vec3 d = p - q4v_guess[i];
        int k = floatBitsToInt(dot(d, d));
        if (k > far2[i]) atomicMax(far2[i], k);
    }
}
)";

// The projection the pass loads: exact in floats, and not one a program
// would make.
const GLfloat kMarker[16] = {0.3125f, 0, 0,       0.0078125f, 0,       0.4375f, 0,       0.015625f,
                             0,       0, 0.5625f, 0.0234375f, 0.0625f, 0.1875f, 0.6875f, 1};

double from_key(GLint k) {
    GLint i = k >= 0 ? k : k ^ 0x7fffffff;
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

double from_bits(GLint k) {
    float f;
    std::memcpy(&f, &k, sizeof f);
    return f;
}

bool make_shader_pass() {
    FramingState &f = fr();
    if (f.support >= 0) return f.support == 1;
    f.support = 0;
    bool able = gl_version() >= 33 && gl_has_extension("GL_ARB_shader_storage_buffer_object");
    if (!able) return false;
    GLint blocks = 0;
    glGetIntegerv(GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS, &blocks);
    if (blocks < 1) return false;
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vs, 1, &kShader, nullptr);
    glCompileShader(vs);
    GLint ok = GL_FALSE;
    glGetShaderiv(vs, GL_COMPILE_STATUS, &ok);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    if (ok) glLinkProgram(program);
    glDeleteShader(vs);
    GLint linked = GL_FALSE;
    if (ok) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        while (glGetError() != GL_NO_ERROR) {
        }
        return false;
    }
    f.program = program;
    f.marker_location = glGetUniformLocation(program, "q4v_marker");
    f.guess_location = glGetUniformLocation(program, "q4v_guess");
    // A name of the toolkit's own: the draw function this pass runs may
    // bind buffers it names by hand.
    GLuint buffer = own_gl_name(GlObject::Buffer);
    GLint bound = 0;
    glGetIntegerv(GL_SHADER_STORAGE_BUFFER_BINDING, &bound);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, sizeof(Extents), nullptr, GL_DYNAMIC_READ);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(bound));
    f.buffer = buffer;
    f.barrier = gl_version() >= 42 || gl_has_extension("GL_ARB_shader_image_load_store");
    f.statistics = gl_has_extension("GL_ARB_pipeline_statistics_query");
    f.support = 1;
    return true;
}

struct ShaderPass {
    Extents e{};
    bool own_shaders = false;
    unsigned long primitives = 0;  // all the draw function sent, when counted
};

// Runs the draw function once under the measuring shader; `guesses` are
// the points whose farthest vertex is kept.
ShaderPass shader_pass(const Point3 (&guesses)[kGuesses]) {
    State &s = state();
    FramingState &f = fr();
    ShaderPass out;
    Extents start{};
    for (int i = 0; i < kDirections; ++i) start.lo[i] = INT_MAX, start.hi[i] = INT_MIN;
    // The program's storage binding at the last index, which the shader
    // uses, and what else the pass changes, to be put back.
    GLint bindings = 1;
    glGetIntegerv(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, &bindings);
    auto index = static_cast<GLuint>(std::max(bindings - 1, 0));
    GLint indexed = 0, generic = 0, program = 0, mode = GL_MODELVIEW;
    glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, index, &indexed);
    glGetIntegerv(GL_SHADER_STORAGE_BUFFER_BINDING, &generic);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLboolean discard = glIsEnabled(GL_RASTERIZER_DISCARD);

    glBindBuffer(GL_SHADER_STORAGE_BUFFER, f.buffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof start, &start);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, f.buffer);
    glShaderStorageBlockBinding(f.program, 0, index);
    glUseProgram(f.program);
    glUniformMatrix4fv(f.marker_location, 1, GL_FALSE, kMarker);
    GLfloat g[kGuesses][3];
    for (int i = 0; i < kGuesses; ++i) {
        g[i][0] = static_cast<GLfloat>(guesses[i].x);
        g[i][1] = static_cast<GLfloat>(guesses[i].y);
        g[i][2] = static_cast<GLfloat>(guesses[i].z);
    }
    glUniform3fv(f.guess_location, kGuesses, &g[0][0]);
    glEnable(GL_RASTERIZER_DISCARD);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(kMarker);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Counted with pipeline statistics, which programs hardly ever query:
    // the primitives sent, and the vertex shader runs, all of which are the
    // toolkit's shader's unless the draw function bound others (or none).
    GLuint queries[2] = {0, 0};
    if (f.statistics) {
        glGenQueries(2, queries);
        glBeginQuery(GL_PRIMITIVES_SUBMITTED_ARB, queries[0]);
        glBeginQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB, queries[1]);
    }
    // A selection buffer of the toolkit's shows whether the draw function
    // picks for itself; the program's own is put back afterwards.
    static GLuint sentinel[4];
    std::fill(std::begin(sentinel), std::end(sentinel), 0xfeedfaceu);
    GLvoid *select_buffer = nullptr;
    GLint select_size = 0;
    glGetPointerv(GL_SELECTION_BUFFER_POINTER, &select_buffer);
    glGetIntegerv(GL_SELECTION_BUFFER_SIZE, &select_size);
    glSelectBuffer(4, sentinel);
    run_draw_function(s.draw);
    repair_after_callbacks(Culprit::Draw);
    GLvoid *select_after = nullptr;
    glGetPointerv(GL_SELECTION_BUFFER_POINTER, &select_after);
    bool picked = select_after != sentinel ||
                  std::any_of(std::begin(sentinel), std::end(sentinel),
                              [](GLuint v) { return v != 0xfeedfaceu; });
    if (select_after == sentinel) glSelectBuffer(select_size, static_cast<GLuint *>(select_buffer));
    GLint after = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &after);
    GLuint64 runs = 0;
    if (f.statistics) {
        glEndQuery(GL_PRIMITIVES_SUBMITTED_ARB);
        glEndQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB);
        GLuint64 n = 0;
        glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &n);
        glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &runs);
        glDeleteQueries(2, queries);
        out.primitives = static_cast<unsigned long>(n);
    }

    glUseProgram(static_cast<GLuint>(program));
    if (!discard) glDisable(GL_RASTERIZER_DISCARD);
    if (f.barrier) glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, f.buffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof out.e, &out.e);
    // More runs than the toolkit's shader made were other shaders' (the
    // counter wraps at 2^32 runs). Mesa's selection mode runs it without
    // counting, so a draw function that picks and leaves another program
    // bound is taken to have drawn with it.
    bool other_bound = static_cast<GLuint>(after) != f.program;
    if (f.statistics)
        out.own_shaders = (runs & 0xffffffffu) > out.e.runs || runs > 0xffffffffu ||
                          (picked && other_bound);
    else
        out.own_shaders = other_bound;
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, static_cast<GLuint>(indexed));
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(generic));
    glMatrixMode(static_cast<GLenum>(mode));
    return out;
}

double length(const Point3 &p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

double distance(const Point3 &a, const Point3 &b) {
    return length(Point3{a.x - b.x, a.y - b.y, a.z - b.z});
}

// The scene's sphere by the shader pass: one run of the draw function when
// the extents make it tight, two otherwise. `any` stops at the first run.
Found measure_by_shader(Sphere &out, bool any, unsigned long &primitives) {
    const State &s = state();
    Point3 guesses[kGuesses] = {s.orbit.target, fr().have_bounds ? fr().centre : Point3{}};
    ShaderPass pass = shader_pass(guesses);
    const Extents &e = pass.e;
    primitives = pass.primitives;
    // Vertices drawn under the program's own shaders, or with none after a
    // glUseProgram(0), never ran the toolkit's: feedback mode measures what
    // they make.
    if (pass.own_shaders) return Found::ProgramShaders;
    if (e.lo[0] > e.hi[0]) return e.other ? Found::OwnProjection : Found::Nothing;
    double lo[kDirections], hi[kDirections];
    for (int i = 0; i < kDirections; ++i) lo[i] = from_key(e.lo[i]), hi[i] = from_key(e.hi[i]);
    Point3 c{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    double hx = (hi[0] - lo[0]) / 2, hy = (hi[1] - lo[1]) / 2, hz = (hi[2] - lo[2]) / 2;
    // The tightest sphere about c is no larger than the box's half
    // diagonal, nor than the farthest vertex from a guess plus the guess's
    // distance to c; and no smaller than that vertex's distance less the
    // guess's, nor than the farthest the scene reaches from c along any of
    // the seven directions.
    double upper = std::sqrt(hx * hx + hy * hy + hz * hz);
    double lower = std::max({hx, hy, hz});
    for (int i = 0; i < kGuesses; ++i) {
        double far = std::sqrt(from_bits(e.far2[i])), off = distance(guesses[i], c);
        upper = std::min(upper, far + off);
        lower = std::max(lower, far - off);
    }
    static const int dir[4][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {-1, 1, 1}};
    for (int d = 0; d < 4; ++d) {
        double at_c = dir[d][0] * c.x + dir[d][1] * c.y + dir[d][2] * c.z;
        double reach = std::max(hi[3 + d] - at_c, at_c - lo[3 + d]) / std::sqrt(3.0);
        lower = std::max(lower, reach);
    }
    out.centre = c;
    out.radius = upper;
    if (any || upper <= lower * kTight) return Found::Scene;
    Point3 at_centre[kGuesses] = {c, c};
    ShaderPass second = shader_pass(at_centre);
    if (second.e.lo[0] <= second.e.hi[0])
        out.radius = std::min(upper, std::sqrt(from_bits(second.e.far2[0])));
    return Found::Scene;
}

// ---------------------------------------------------------------- the feedback pass

// What one feedback run of the draw function gave.
struct Pass {
    std::vector<Point3> points;  // in scene coordinates
    bool on_border = false;      // some of the scene lay outside the cube
    bool overflowed = false;     // more than the largest buffer holds
    bool left_feedback = false;  // the draw function changed the render mode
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

// Runs the draw function in feedback mode under the cube of half side `k`
// around `c`: once with the buffer that last sufficed, and again with one
// sized from the primitives the overflowed run sent, up to a bound past
// which the part read is what is measured.
Pass feedback_pass(const Point3 &c, double k, const Turn &t) {
    State &s = state();
    FramingState &f = fr();
    Pass out;
    GLdouble range[2] = {0.0, 1.0};
    glGetDoublev(GL_DEPTH_RANGE, range);
    bool count = gl_version() >= 30;
    GLuint query = 0;
    if (count) glGenQueries(1, &query);
    GLint size = std::max(f.feedback_floats, kFirstBuffer);
    for (;;) {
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
        if (count) glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        run_draw_function(s.draw);
        end_open_begin();
        GLint mode = GL_RENDER;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        // A draw function that set the render mode itself ended the pass.
        GLint n = mode == GL_FEEDBACK ? glRenderMode(GL_RENDER) : 0;
        repair_after_callbacks(Culprit::Draw);
        if (count) glEndQuery(GL_PRIMITIVES_GENERATED);
        if (mode != GL_FEEDBACK) {
            out.left_feedback = true;
            break;
        }
        if (n >= 0) {
            f.feedback_floats = size;
            read_buffer(buf, n, c, k, t, out);
            break;
        }
        if (size >= kLargestBuffer) {
            // What fit is all there is: its vertices, whole.
            read_buffer(buf, size, c, k, t, out);
            out.overflowed = true;
            break;
        }
        GLuint primitives = 0;
        if (count) glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        // A triangle takes 11 floats; a little room for larger polygons.
        double wanted = primitives > 0 ? primitives * 14.0 : size * 4.0;
        size = static_cast<GLint>(std::min<double>(kLargestBuffer, std::max(wanted, size * 2.0)));
    }
    if (count) glDeleteQueries(1, &query);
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

// The first cube tried: a little larger than the camera's own scale.
double first_cube() {
    const State &s = state();
    return 4.0 * std::max({s.orbit.d, length(s.orbit.target), 1e-30});
}

// The scene's sphere by feedback passes. `partial` says it was measured
// from the part of the scene the largest buffer held.
Found measure_by_feedback(Sphere &out, bool any, bool &partial) {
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
        if (p.left_feedback) return Found::RenderMode;
        if (p.points.empty()) {
            if (found) return Found::Nothing;  // the scene changed between passes
            ++empty_tries;
            double step = std::pow(1e4, (empty_tries + 1) / 2);
            k = first_cube() * (empty_tries % 2 ? step : 1.0 / step);
            if (k > kLargestCube || k < first_cube() * 1e-24) return Found::Nothing;
            continue;
        }
        found = true;
        Sphere b = bounding_sphere(p.points);
        out = b;
        partial = partial || p.overflowed;
        if (any) return Found::Scene;
        if (p.on_border) {
            if (k >= kLargestCube) return Found::Scene;
            k = std::min(k * 1e3, kLargestCube);
            continue;
        }
        // Precise enough once the sphere fills a good part of the cube, or
        // when floats near the centre can give no more.
        double limit = length(b.centre) * 1e-5;
        if (b.radius >= 0.05 * k || k <= limit) return Found::Scene;
        c = b.centre;
        k = std::max({2.0 * b.radius, k * 1e-3, limit});
    }
    return found ? Found::Scene : Found::Nothing;
}

// The scene's bounding sphere: the program's, or measured.
Found find_bounds(Sphere &out, bool any) {
    const FramingState &f = fr();
    if (f.given_radius > 0) {
        out.centre = f.given_centre;
        out.radius = f.given_radius;
        return Found::Scene;
    }
    Found found = Found::Unsupported;
    unsigned long primitives = 0;
    if (make_shader_pass()) found = measure_by_shader(out, any, primitives);
    if (found != Found::Unsupported && found != Found::ProgramShaders) return found;
    if (primitives > kMostFeedbackPrimitives) {
        if (!any) warn(Msg::FrameTooLarge, primitives, kMostFeedbackPrimitives);
        return Found::TooLarge;
    }
    // A buffer for what was counted: one feedback run.
    if (primitives > 0) {
        unsigned long floats = std::min<unsigned long>(primitives * 14 + 64, kLargestBuffer);
        fr().feedback_floats = std::max(fr().feedback_floats, static_cast<int>(floats));
    }
    bool partial = false;
    found = measure_by_feedback(out, any, partial);
    // Feedback's buffers are freed; what the allocator kept of them goes
    // back to the system.
    malloc_trim(0);
    if (partial && !any) warn(Msg::FramePart, (kLargestBuffer * 4) >> 20);
    return found;
}

// The camera that shows the sphere whole, looking the way it looks now.
void fit(const Sphere &b) {
    State &s = state();
    FramingState &f = fr();
    double aspect = s.height > 0 ? static_cast<double>(s.width) / s.height : 1.0;
    double half = s.projection.fovy * kPi / 360.0;
    double half_w = std::atan(std::tan(half) * aspect);
    double narrow = std::min(half, half_w);
    double r = b.radius > 0 ? b.radius : std::max(length(b.centre) * 1e-6, 1e-30);
    Orbit to = s.orbit;
    to.target = b.centre;
    to.d = r * kMargin / std::sin(narrow);
    Projection p = s.projection;
    // Near and far follow the camera unless the program's planes hold the
    // framed scene already; planes the draw function sets at every frame
    // cannot follow, and the line says they cut it.
    bool inside = p.znear <= to.d - r && to.d + r <= p.zfar;
    if (!planes_from_program() || (!inside && !planes_from_draw())) {
        // The same proportions as the default planes at the default distance.
        p.znear = std::min(to.d / 10.0, (to.d - r) / 2.0);
        p.zfar = std::max(to.d * 10.0, (to.d + r) * 2.0);
        f.planes_adapted = true;
    } else if (!inside) {
        warn(Msg::FramePlanesCut, p.znear, p.zfar, to.d - r, to.d + r);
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
    Found found = find_bounds(b, false);
    f.have_bounds = found == Found::Scene;
    if (!f.have_bounds) {
        if (!fit_asked) return;
        switch (found) {
        case Found::OwnProjection: warn(Msg::FrameOwnProjection); break;
        case Found::RenderMode: warn(Msg::FrameRenderMode); break;
        case Found::TooLarge: break;  // said with its figures
        default: warn(Msg::FrameNothing); break;
        }
        return;
    }
    f.centre = b.centre;
    f.radius = b.radius;
    if (fit_asked) fit(b);
}

bool scene_bounds(Point3 &centre, double &radius) {
    const FramingState &f = fr();
    if (!f.have_bounds) return false;
    centre = f.centre;
    radius = f.radius;
    return true;
}

void planes_for_home(Projection &p) {
    FramingState &f = fr();
    if (!f.planes_adapted) return;
    const Projection &initial = state().initial_projection;
    p.znear = initial.znear;
    p.zfar = initial.zfar;
    f.planes_adapted = false;
}

SceneSeen scene_seen(Point3 *centre, double *radius) {
    if (!state().draw) return SceneSeen::Nothing;
    Sphere b;
    switch (find_bounds(b, true)) {
    case Found::Scene:
        if (centre) *centre = b.centre;
        if (radius) *radius = b.radius;
        return SceneSeen::Some;
    case Found::Nothing: return SceneSeen::Nothing;
    default: return SceneSeen::Unknown;
    }
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_SetSceneBounds(const Point3 *centre, double radius) {
    if (!check_ready(__func__)) return;
    if (!std::isfinite(radius)) return warn(Msg::BadNumber, __func__, "the radius");
    if (radius < 0) return warn(Msg::NegativeRadius, __func__, radius);
    FramingState &f = fr();
    if (radius == 0) {
        // Forgotten: framing measures the scene again.
        f.given_radius = 0;
        f.have_bounds = false;
        return;
    }
    if (!centre) return warn(Msg::NullArgument, __func__, "the centre");
    if (!std::isfinite(centre->x) || !std::isfinite(centre->y) || !std::isfinite(centre->z))
        return warn(Msg::BadNumber, __func__, "the centre");
    f.given_centre = *centre;
    f.given_radius = radius;
    f.centre = *centre;
    f.radius = radius;
    f.have_bounds = true;
}
