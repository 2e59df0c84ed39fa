// Clicks in the scene and the point under them, the names of the objects
// drawn and the one under the pointer, and where a scene point shows in the
// window (see pick.h).
//
// How the object under the pointer is found: the draw function runs once
// more, into a framebuffer of one pixel off the screen, under the last
// frame's projection and view and with the viewport moved so that the pixel
// under the pointer is that one pixel (it is rasterised exactly as the
// window's was). Each run of one name between two q4v_SetPickName calls is
// counted by an occlusion query, with the depth test passing equal depths:
// what passes the test is each time nearer than, or as near as, all drawn
// before it, so the last run that passed holds the front-most pixel. No
// colour of the program's is changed and nothing reaches the window.
#define GL_GLEXT_PROTOTYPES 1
#include "pick.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera.h"
#include "gl_state.h"
#include "light.h"
#include "loop_requests.h"
#include "messages.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

// How far press and release may be apart for a click, in pixels.
constexpr int kClickSlop = 4;

// The click under way (the program's click function is the shared record's).
struct PickState {
    bool pressed = false;  // a left press in the scene, not yet released
    int press_x = 0, press_y = 0, press_modifiers = 0;
    double press_theta = 0, press_phi = 0;  // the orbit at the press
    bool to_read = false;                   // a click whose depth the next frame reads
    bool to_run = false;                    // a click whose function runs after this frame
    int click_x = 0, click_y = 0, click_modifiers = 0;
    bool hit = false;  // the last click found a surface
    Point3 point{};
};
PickState g_pick;
const bool g_pick_reset = on_reset([] { g_pick = PickState{}; });

// The names of the objects drawn, and the pass that finds the one under
// the pointer.
struct PickNameState {
    bool pass = false;                                // the draw function runs for a pick now
    int name = 0;                                     // the name of what is drawn now, in a pass
    std::vector<unsigned> queries;                    // one occlusion query per run of a name
    std::vector<int> names;                           // the name of each run
    size_t runs = 0;                                  // runs in this pass
    unsigned framebuffer = 0, colour = 0, depth = 0;  // one pixel, off the screen
    int support = -1;                                 // -1 not asked yet, 0 no, 1 yes
};
PickNameState g_pick_names;
const bool g_pick_names_reset = on_reset([] { g_pick_names = PickNameState{}; });

// The scene point at the centre of window pixel (x, gl_y), y up, at
// `depth`, under the last frame's view and projection.
bool unproject(int x, int gl_y, GLfloat depth, Point3 &point) {
    const State &s = state();
    const GLint viewport[4] = {0, 0, s.width, s.height};
    double px = 0, py = 0, pz = 0;
    if (gluUnProject(x + 0.5, gl_y + 0.5, depth, view_matrix(), projection_matrix(), viewport, &px,
                     &py, &pz) != GL_TRUE)
        return false;
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz)) return false;
    point = Point3{px, py, pz};
    return true;
}

}  // namespace

void pick_press(int x, int y, int modifiers) {
    PickState &p = g_pick;
    if (!state().click_function) return;
    const State &s = state();
    p.pressed = true;
    p.press_x = x;
    p.press_y = y;
    p.press_modifiers = modifiers;
    p.press_theta = s.orbit.theta;
    p.press_phi = s.orbit.phi;
}

void pick_release(int x, int y, bool lost) {
    PickState &p = g_pick;
    if (!p.pressed) return;
    p.pressed = false;
    if (lost) return;
    int dx = x - p.press_x, dy = y - p.press_y;
    if (!state().click_function || dx * dx + dy * dy > kClickSlop * kClickSlop) return;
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
    PickState &p = g_pick;
    if (!p.to_read) return;
    p.to_read = false;
    p.to_run = true;
    p.hit = scene_point_under(p.click_x, p.click_y, p.point);
}

bool scene_point_under(int x, int y, Point3 &point) {
    const State &s = state();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
    int gl_y = s.height - 1 - y;
    GLfloat depth = 1.0f;
    read_back_pixels(x, gl_y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    if (!(depth < 1.0f)) return false;  // nothing drawn there: the background
    return unproject(x, gl_y, depth, point);
}

bool pick_take_click(Click &click) {
    PickState &p = g_pick;
    if (!p.to_run) return false;
    p.to_run = false;
    click = Click{state().click_function, p.click_x, p.click_y, p.click_modifiers};
    return true;
}

namespace {

PickNameState &names() { return g_pick_names; }

bool pick_supported() {
    PickNameState &n = names();
    if (n.support < 0) n.support = gl_version() >= 30 ? 1 : 0;
    return n.support == 1;
}

bool make_framebuffer() {
    PickNameState &n = names();
    if (n.framebuffer) return true;
    glGenFramebuffers(1, &n.framebuffer);
    glGenRenderbuffers(1, &n.colour);
    glGenRenderbuffers(1, &n.depth);
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    glBindRenderbuffer(GL_RENDERBUFFER, n.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    glBindRenderbuffer(GL_RENDERBUFFER, n.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 1, 1);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_FRAMEBUFFER, n.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, n.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              n.depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (!complete) {
        n.support = 0;
        return false;
    }
    return true;
}

// Ends the run of the name drawn so far.
void end_run() {
    PickNameState &n = names();
    if (n.runs > 0) glEndQuery(GL_SAMPLES_PASSED);
}

void begin_run(int name) {
    PickNameState &n = names();
    if (n.runs == n.queries.size()) {
        size_t more = std::max<size_t>(16, n.queries.size());
        n.queries.resize(n.queries.size() + more);
        n.names.resize(n.queries.size());
        glGenQueries(static_cast<GLsizei>(more), &n.queries[n.queries.size() - more]);
    }
    n.names[n.runs] = name;
    glBeginQuery(GL_SAMPLES_PASSED, n.queries[n.runs]);
    ++n.runs;
    n.name = name;
}

}  // namespace

bool pick_available() { return pick_supported(); }

bool pick_under(int x, int y, int &name, Point3 &point) {
    State &s = state();
    name = 0;
    if (!s.draw || x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
    if (!pick_supported() || !make_framebuffer()) return false;
    PickNameState &n = names();
    int gl_y = s.height - 1 - y;
    // What the pass changes, put back as it was after it.
    GLint draw_fb = 0, read_fb = 0, viewport[4] = {0, 0, 0, 0}, depth_func = GL_LESS, mode = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fb);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fb);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);

    glBindFramebuffer(GL_FRAMEBUFFER, n.framebuffer);
    // The same state a frame starts its scene with (see draw_scene).
    prepare_clear();
    glBindFramebuffer(GL_FRAMEBUFFER, n.framebuffer);
    glViewport(-x, -gl_y, s.width, s.height);
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection_matrix());
    glMatrixMode(GL_MODELVIEW);
    load_frame_view();
    place_light();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    n.pass = true;
    n.runs = 0;
    begin_run(0);
    run_draw_function(s.draw);
    repair_after_callbacks(Culprit::Draw);
    end_run();
    n.pass = false;
    for (size_t i = n.runs; i-- > 0;) {
        GLuint passed = 0;
        glGetQueryObjectuiv(n.queries[i], GL_QUERY_RESULT, &passed);
        if (passed > 0) {
            name = n.names[i];
            break;
        }
    }
    GLfloat depth = 1.0f;
    read_back_pixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth, n.framebuffer);

    glDepthFunc(static_cast<GLenum>(depth_func));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_fb));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_fb));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelview);
    glMatrixMode(static_cast<GLenum>(mode));

    if (!(depth < 1.0f)) return false;
    return unproject(x, gl_y, depth, point);
}

void pick_shutdown() {
    PickNameState &n = names();
    if (n.framebuffer) {
        glDeleteFramebuffers(1, &n.framebuffer);
        glDeleteRenderbuffers(1, &n.colour);
        glDeleteRenderbuffers(1, &n.depth);
    }
    if (!n.queries.empty())
        glDeleteQueries(static_cast<GLsizei>(n.queries.size()), n.queries.data());
    n = PickNameState{};
}

bool project_to_window(const Point3 &p, double &x, double &y) {
    const State &s = state();
    const double *v = view_matrix();
    const double *projection = projection_matrix();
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
    state().click_function = action;
    if (!action) g_pick.pressed = false;
}

extern "C" Q4V_API void q4v_SetPickName(int name) {
    if (!check_ready(__func__)) return;
    if (!in_draw_function()) return warn(Msg::TextOutsideDraw, __func__);
    PickNameState &n = g_pick_names;
    // Outside a pick the name is not even kept.
    if (!n.pass || name == n.name) return;
    end_run();
    begin_run(name);
}

extern "C" Q4V_API int q4v_GetClickPoint(Point3 *point) {
    if (!check_ready(__func__)) return 0;
    if (!point) return warn(Msg::NullArgument, __func__, "the point"), 0;
    const PickState &p = g_pick;
    if (!p.hit) return 0;
    *point = p.point;
    return 1;
}
