// The window and the main loop: the one place that talks to GLUT's event
// API. Frames are drawn on demand; with an anim function a timer paces
// them at 60 per second, and without one an idle program sleeps in the
// event wait and uses no CPU.
#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <imgui.h>
#include <backends/imgui_impl_glut.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>

#include "frame.h"
#include "messages.h"
#include "state.h"

namespace q4v {
namespace {

constexpr int kDefaultWidth = 768, kDefaultHeight = 512;
constexpr double kFramePeriodMs = 1000.0 / 60.0;
const float kBackground[4] = {0.13f, 0.14f, 0.16f, 1.0f};

volatile std::sig_atomic_t g_signalled = 0;
struct sigaction g_old_int, g_old_term;

// Frames still to draw after an event: Dear ImGui settles its layout (auto
// sizes, hover states) over a frame or two.
int g_extra_frames = 0;
bool g_timer_running = false;
bool g_frame_since_anim = true;
double g_next_tick_ms = 0.0;
bool g_blink_pending = false;

std::string base_name(const char *name) {
    std::string s = name;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos && s.size() > 1) s = s.substr(slash + 1);
    return s.empty() ? std::string("q4v") : s;
}

void on_signal(int) {
    g_signalled = 1;
    glutLeaveMainLoop();  // only stores the loop's state; safe here
}

int on_io_error(Display *) {
    warn(Msg::LostDisplay);
    std::_Exit(1);
}

void on_tick(int);

void start_anim_timer() {
    State &s = state();
    if (g_timer_running || !s.anim || s.phase != Phase::Running) return;
    g_timer_running = true;
    g_next_tick_ms = glutGet(GLUT_ELAPSED_TIME) + kFramePeriodMs;
    glutTimerFunc(static_cast<unsigned>(std::lround(kFramePeriodMs)), on_tick, 0);
}

void on_tick(int) {
    State &s = state();
    if (!s.anim || s.phase != Phase::Running) {
        g_timer_running = false;
        return;
    }
    // One anim step per drawn frame: if drawing falls behind, the animation
    // slows down instead of jumping.
    if (g_frame_since_anim) {
        g_frame_since_anim = false;
        s.anim();
        glutPostRedisplay();
    }
    double now = glutGet(GLUT_ELAPSED_TIME);
    g_next_tick_ms += kFramePeriodMs;
    if (g_next_tick_ms < now) g_next_tick_ms = now + kFramePeriodMs;
    glutTimerFunc(static_cast<unsigned>(std::lround(g_next_tick_ms - now)), on_tick, 0);
}

void on_blink(int) {
    g_blink_pending = false;
    if (ui_typing()) glutPostRedisplay();
}

void draw_scene() {
    State &s = state();
    glViewport(0, 0, s.width, s.height);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    apply_view(s.width, s.height);
    apply_light();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    if (!s.draw) return;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    s.draw();
    // A draw function that pushes more than it pops must not make the
    // controls or the next frame inherit its matrix.
    GLint after = depth;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    glMatrixMode(GL_MODELVIEW);
    for (; after > depth; --after) glPopMatrix();
}

void report_gl_errors() {
#ifndef NDEBUG
    static unsigned reported = 0;  // one bit per error kind already said
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        unsigned bit = 1u << (e & 0xF);
        if (reported & bit) continue;
        reported |= bit;
        const char *name = reinterpret_cast<const char *>(gluErrorString(e));
        warn(Msg::GlError, name ? name : "unknown");
    }
#endif
}

void on_display() {
    State &s = state();
    if (s.phase != Phase::Running) return;
    ui_frame(s.width, s.height);
    draw_scene();
    ui_render();
    glutSwapBuffers();
    report_gl_errors();
    g_frame_since_anim = true;
    if (g_extra_frames > 0) {
        --g_extra_frames;
        glutPostRedisplay();
    }
    if (ui_typing() && !g_blink_pending) {
        g_blink_pending = true;  // keeps the text cursor blinking
        glutTimerFunc(500, on_blink, 0);
    }
}

void on_reshape(int w, int h) {
    State &s = state();
    s.width = std::max(1, w);
    s.height = std::max(1, h);
    ImGui_ImplGLUT_ReshapeFunc(w, h);
    request_redraw();
}

void on_keyboard(unsigned char c, int x, int y) {
    ImGui_ImplGLUT_KeyboardFunc(c, x, y);
    input_key(c);
    request_redraw();
}

void on_keyboard_up(unsigned char c, int x, int y) {
    ImGui_ImplGLUT_KeyboardUpFunc(c, x, y);
    request_redraw();
}

void on_special(int key, int x, int y) {
    ImGui_ImplGLUT_SpecialFunc(key, x, y);
    input_special(key);
    request_redraw();
}

void on_special_up(int key, int x, int y) {
    ImGui_ImplGLUT_SpecialUpFunc(key, x, y);
    request_redraw();
}

void on_mouse(int button, int button_state, int x, int y) {
    ImGui_ImplGLUT_MouseFunc(button, button_state, x, y);
    input_mouse(button, button_state == GLUT_DOWN, x, y);
    request_redraw();
}

void on_motion(int x, int y) {
    ImGui_ImplGLUT_MotionFunc(x, y);
    input_motion(x, y);
    request_redraw();
}

// Moving over the scene changes nothing; only hovering the controls does.
void on_passive_motion(int x, int y) {
    static bool was_on_ui = false;
    ImGui_ImplGLUT_MotionFunc(x, y);
    bool on_ui = ui_contains(x, y);
    if (on_ui || was_on_ui) request_redraw();
    was_on_ui = on_ui;
}

void on_wheel(int wheel, int direction, int x, int y) {
    ImGui_ImplGLUT_MouseWheelFunc(wheel, direction, x, y);
    input_wheel(direction, x, y);
    request_redraw();
}

void on_close() { ui_shutdown(); }

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_old_int);
    sigaction(SIGTERM, &sa, &g_old_term);
}

void restore_signal_handlers() {
    sigaction(SIGINT, &g_old_int, nullptr);
    sigaction(SIGTERM, &g_old_term, nullptr);
}

}  // namespace

void request_redraw() {
    State &s = state();
    if (s.phase != Phase::Open && s.phase != Phase::Running) return;
    g_extra_frames = 2;
    glutPostRedisplay();
}

void leave_loop() { glutLeaveMainLoop(); }

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_InitWindow(const char *name, int width, int height) {
    State &s = state();
    if (s.phase != Phase::Before) return warn(Msg::AlreadyInitialised);
    s.program = base_name(name ? name : program_invocation_short_name);
    if (!name) warn(Msg::NullArgument, "q4v_InitWindow", "the name");

    // GLUT ends the process with its own message when there is no display;
    // say plainly what to do instead.
    Display *probe = XOpenDisplay(nullptr);
    if (!probe) {
        const char *d = std::getenv("DISPLAY");
        warn(Msg::NoDisplay, d ? d : "");
        std::exit(1);
    }
    XCloseDisplay(probe);

    if (width <= 0 || height <= 0) {
        warn(Msg::BadWindowSize, width, height, kDefaultWidth, kDefaultHeight);
        width = kDefaultWidth;
        height = kDefaultHeight;
    }

    static std::string argv0;
    argv0 = s.program;
    static char *argv[2];
    argv[0] = argv0.data();
    argv[1] = nullptr;
    int argc = 1;
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    s.window = glutCreateWindow(s.program.c_str());
    s.width = width;
    s.height = height;
    XSetIOErrorHandler(on_io_error);

    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutKeyboardFunc(on_keyboard);
    glutKeyboardUpFunc(on_keyboard_up);
    glutSpecialFunc(on_special);
    glutSpecialUpFunc(on_special_up);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutPassiveMotionFunc(on_passive_motion);
    glutMouseWheelFunc(on_wheel);
    glutCloseFunc(on_close);

    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    ui_init();

    s.phase = Phase::Open;
    sync_camera();
    s.initial_orbit = s.orbit;
}

extern "C" Q4V_API void q4v_SetInitFunction(q4v_Function init) {
    if (check_ready("q4v_SetInitFunction")) state().init = init;
}

extern "C" Q4V_API void q4v_SetDrawFunction(q4v_Function draw) {
    if (!check_ready("q4v_SetDrawFunction")) return;
    state().draw = draw;
    request_redraw();
}

extern "C" Q4V_API void q4v_SetAnimFunction(q4v_Function anim) {
    if (!check_ready("q4v_SetAnimFunction")) return;
    state().anim = anim;
    start_anim_timer();
}

extern "C" Q4V_API void q4v_SetExitFunction(q4v_Function exit_function) {
    if (check_ready("q4v_SetExitFunction")) state().exit_function = exit_function;
}

extern "C" Q4V_API int q4v_MainStart(void) {
    State &s = state();
    if (s.phase == Phase::Before) return warn(Msg::NotInitialised, "q4v_MainStart"), 1;
    if (s.phase != Phase::Open) return warn(Msg::MainStartAgain), 1;

    s.phase = Phase::Running;
    install_signal_handlers();
    if (s.init) s.init();
    start_anim_timer();
    request_redraw();
    if (!g_signalled) glutMainLoop();  // returns after Escape, close or a signal

    s.phase = Phase::Over;
    ui_shutdown();
    if (s.exit_function) s.exit_function();
    restore_signal_handlers();
    return 0;
}
