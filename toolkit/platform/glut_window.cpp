// The platform door on GLUT and X (platform.h): the window and its GL
// context, GLUT's callbacks (which only translate and hand over to the
// functions the loop registered), the loop's wait and its timers, full
// screen, the display probe, the screen's scale, the GLX size limits, the
// signals and the X I/O errors. Owns the platform's record and the flags
// the signal handler and Xlib's hooks write; calls GLUT, Xlib, GLX, the
// wake-up thread (wake.h), the bindings (which key quits) and the log.
#include "platform/platform.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bindings.h"
#include "messages.h"
#include "platform/wake.h"
#include "q4v.h"
#include "resets.h"
#include "state.h"

// Xlib's hook on how events are read, from its internal header (which
// defines macros that clash with the standard library's).
using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);
extern "C" WireToEvent XESetWireToEvent(Display *, int, WireToEvent);

namespace q4v {
namespace {

// The platform's record, on the loop's thread.
struct Platform {
    struct sigaction old_int {
    }, old_term{}, old_hup{}, old_pipe{};
    PlatformCallbacks callbacks{};
    int window_id = 0;             // GLUT's number for the window
    unsigned long window_xid = 0;  // the window's X id
    bool window_gone = false;      // GLUT destroyed the window (the close button)
    unsigned quits_from_x = 0;     // Escape presses and close requests taken out of X's queue
    // GLUT keeps the argument vector it was given.
    std::string argv0;
    char *argv[2] = {nullptr, nullptr};
};
Platform g_platform;
const bool g_platform_reset = on_reset([] { g_platform = Platform{}; });

// The first connection to the X server, opened by the display probe and
// handed to the wake-up thread when the loop starts. Kept open: were it
// closed before GLUT connected, and the server's last client, the server
// could reset.
Display *g_probe = nullptr;

// Written by the signal handler, so outside the record.
volatile std::sig_atomic_t g_signalled = 0;
// Signals so far, for waits inside a frame that a signal cuts short.
volatile std::sig_atomic_t g_signals = 0;

// Set while glutMainLoop runs and nothing has asked it to end yet. Once
// the loop is told to end, GLUT shuts itself down on the way out, at a
// moment no signal handler can know, so whatever ends the loop clears this
// first and a later signal never calls into GLUT. The handler reads it, so
// it stays outside the record.
volatile std::sig_atomic_t g_in_loop = 0;

// The wake-up thread found the X server silent after a signal: set there,
// read by the I/O error handler on the loop's thread, which does the
// ending. The loop's connection, cut by the wake-up thread then, is only a
// file descriptor to it.
std::atomic<bool> g_no_answer{false};
std::atomic<int> g_loop_fd{-1};

// Another client may destroy the window (xdotool windowclose, a task
// manager). GLUT reads that event and does nothing with it, leaving a loop
// with no window. The event is looked at as Xlib reads it, on the loop's
// thread, and ends the loop as the close button does; the run then ends
// with status 1. Written as Xlib reads events, so outside the record.
volatile std::sig_atomic_t g_window_destroyed = 0;
WireToEvent g_read_destroy = nullptr;
Display *g_glut_display = nullptr;
XErrorHandler g_previous_error_handler = nullptr;
// The program's own (or Xlib's) I/O error handler, put back once the run
// is over.
XIOErrorHandler g_previous_io_handler = nullptr;

void on_signal(int) {
    g_signalled = 1;
    g_signals = g_signals + 1;
    // GLUT may be past its check and about to wait for events: the wake-up
    // ends that wait.
    wake_signal();
    if (!g_in_loop) return;
    g_in_loop = 0;
    glutLeaveMainLoop();  // only stores the loop's state; safe here
}

// A signal that came between the check before glutMainLoop and the loop's
// start was lost on the loop's own start; the loop's first timer ends it.
void on_loop_start(int) {
    if (g_signalled) platform_leave_loop();
}

// On the wake-up thread: the server did not answer a signal's wake-up in
// time, and the loop's thread waits for it, in GLUT or in a callback's call
// to the server, and cannot end by itself. Cutting its connection ends
// that wait with an I/O error on the loop's own thread (on_io_error), which
// ends the run there. Nothing of the program's runs here.
void on_wake_unanswered() {
    g_no_answer = true;
    int fd = g_loop_fd.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

int on_io_error(Display *) {
    static bool ending = false;  // a call to the server from the ending itself
    if (!ending) {
        ending = true;
        if (!g_no_answer)
            warn(Msg::LostDisplay);
        else if (g_platform.callbacks.no_answer)
            g_platform.callbacks.no_answer();
        else
            warn(Msg::NoAnswer);
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

Bool on_read_destroy(Display *dpy, XEvent *event, xEvent *wire) {
    Bool r = g_read_destroy(dpy, event, wire);
    if (event->type == DestroyNotify && event->xdestroywindow.window == g_platform.window_xid &&
        g_in_loop) {
        g_window_destroyed = 1;
        warn(Msg::WindowDestroyed);  // before the take ended on the way out says what it kept
        platform_leave_loop();       // only stores the loop's state
    }
    return r;
}

// GLUT, ending, destroys the window it believes it has: the errors about
// the window that is no more mean nothing then.
int on_error_after_destroy(Display *dpy, XErrorEvent *e) {
    if (dpy == g_glut_display && g_window_destroyed) return 0;
    return g_previous_error_handler ? g_previous_error_handler(dpy, e) : 0;
}

void watch_window_destroyed(Display *dpy) {
    g_glut_display = dpy;
    g_read_destroy = XESetWireToEvent(dpy, DestroyNotify, on_read_destroy);
}

// GLUT's display mode for the window: colour, double buffer and depth, and
// the buffers the program asked for that the display can give (GLUT would
// end the process over a mode it cannot). Returns the Q4V_ flags kept.
int choose_display_mode(int wanted) {
    auto mode = [](int buffers) {
        unsigned m = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;
        if (buffers & Q4V_STENCIL) m |= GLUT_STENCIL;
        if (buffers & Q4V_ACCUM) m |= GLUT_ACCUM;
        if (buffers & Q4V_MULTISAMPLE) m |= GLUT_MULTISAMPLE;
        return m;
    };
    // Given up first: what matters least to what the scene shows.
    for (int drop : {Q4V_MULTISAMPLE, Q4V_ACCUM, Q4V_STENCIL}) {
        glutInitDisplayMode(mode(wanted));
        if (!wanted || glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) return wanted;
        wanted &= ~drop;
    }
    glutInitDisplayMode(mode(wanted));
    return wanted;
}

// Of the Q4V_ flags in `asked`, those the current context really has.
int buffers_had(int asked) {
    GLint stencil = 0, accum = 0, samples = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    int had = 0;
    if (stencil > 0) had |= Q4V_STENCIL;
    if (accum > 0) had |= Q4V_ACCUM;
    if (samples > 0) had |= Q4V_MULTISAMPLE;
    return had & asked;
}

// GLUT reports the modifiers as they were before the event, so pressing or
// releasing a modifier key itself is folded in here. Q4V_MOD_ bits.
int modifiers(int special_key = 0, bool down = false) {
    int glut = glutGetModifiers();
    bool shift = glut & GLUT_ACTIVE_SHIFT, ctrl = glut & GLUT_ACTIVE_CTRL,
         alt = glut & GLUT_ACTIVE_ALT;
    switch (special_key) {
    case GLUT_KEY_SHIFT_L:
    case GLUT_KEY_SHIFT_R: shift = down; break;
    case GLUT_KEY_CTRL_L:
    case GLUT_KEY_CTRL_R: ctrl = down; break;
    case GLUT_KEY_ALT_L:
    case GLUT_KEY_ALT_R: alt = down; break;
    default: break;
    }
    return (shift ? Q4V_MOD_SHIFT : 0) | (ctrl ? Q4V_MOD_CTRL : 0) | (alt ? Q4V_MOD_ALT : 0);
}

const PlatformCallbacks &loop() { return g_platform.callbacks; }

void on_display() { loop().display(); }
void on_reshape(int w, int h) { loop().reshape(w, h); }
void on_keyboard(unsigned char c, int, int) { loop().character(c, true, modifiers()); }
void on_keyboard_up(unsigned char c, int, int) { loop().character(c, false, modifiers()); }
void on_special(int key, int, int) { loop().special(key, true, modifiers(key, true)); }
void on_special_up(int key, int, int) { loop().special(key, false, modifiers(key, false)); }

// GLUT numbers the buttons left, middle, right; Dear ImGui left, right, middle.
int imgui_button(int glut_button) {
    switch (glut_button) {
    case GLUT_LEFT_BUTTON: return 0;
    case GLUT_RIGHT_BUTTON: return 1;
    case GLUT_MIDDLE_BUTTON: return 2;
    default: return -1;
    }
}

void on_mouse(int button, int button_state, int x, int y) {
    int b = imgui_button(button);
    if (b >= 0)
        loop().button(b, button_state == GLUT_DOWN, x, y, modifiers());
    else
        loop().drag(x, y);
}

void on_motion(int x, int y) { loop().drag(x, y); }
void on_passive_motion(int x, int y) { loop().hover(x, y); }
void on_wheel(int, int direction, int x, int y) { loop().wheel(direction, x, y, modifiers()); }

// Timers may still fire once GLUT has destroyed the window, before the
// loop returns; the loop's own then do nothing (platform_window_gone).
void on_close() {
    g_in_loop = 0;
    g_platform.window_gone = true;
    loop().close();
}

// The screen's scale: Xft.dpi when the desktop sets it, else the size the
// X server gives for the screen; 96 dots per inch is scale 1.
float screen_scale(Display *dpy) {
    double dpi = 0.0;
    if (const char *res = XResourceManagerString(dpy)) {
        if (const char *p = std::strstr(res, "Xft.dpi:")) {
            char *end = nullptr;
            double v = std::strtod(p + 8, &end);
            if (end != p + 8) dpi = v;
        }
    }
    if (dpi <= 0.0) {
        int scr = DefaultScreen(dpy);
        int mm = DisplayWidthMM(dpy, scr);
        if (mm > 0) dpi = DisplayWidth(dpy, scr) * 25.4 / mm;
    }
    if (!(dpi >= 48.0 && dpi <= 480.0)) return 1.0f;
    double scale = std::round(dpi / 96.0 * 4.0) / 4.0;
    return static_cast<float>(std::clamp(scale, 1.0, 3.0));
}

// The largest window the display can make and draw into: X takes up to
// 32767 pixels a side, the GL its viewport limit, which is at least the
// screen's size and the largest buffer it can draw into. The GL is asked,
// through a context of its own.
constexpr int kMaxXSize = 32767;

std::pair<int, int> gl_max_size(Display *dpy) {
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    XVisualInfo *vi = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
    if (!vi) return {kMaxXSize, kMaxXSize};
    Window root = RootWindow(dpy, vi->screen);
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
    Window win = XCreateWindow(dpy, root, 0, 0, 1, 1, 0, vi->depth, InputOutput, vi->visual,
                               CWColormap | CWBorderPixel, &wa);
    GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
    GLint dims[2] = {0, 0};
    if (ctx && glXMakeCurrent(dpy, win, ctx)) {
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        glXMakeCurrent(dpy, None, nullptr);
    }
    if (ctx) glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XFreeColormap(dpy, wa.colormap);
    XFree(vi);
    if (dims[0] <= 0 || dims[1] <= 0) return {kMaxXSize, kMaxXSize};
    return {std::min(dims[0], kMaxXSize), std::min(dims[1], kMaxXSize)};
}

// A program started with a standard stream closed hands that number to the
// next file it opens, an X connection among them, and a message meant for
// stderr would then be written into the X stream.
__attribute__((constructor)) void open_standard_streams_at_load() {
    platform_open_standard_streams();
}

}  // namespace

void platform_open_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = ::open("/dev/null", O_RDWR);
        if (null < 0) return;
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void platform_ignore_broken_pipe() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, nullptr, &g_platform.old_pipe);
    if (g_platform.old_pipe.sa_handler == SIG_DFL) sigaction(SIGPIPE, &sa, nullptr);
}

bool platform_open_display() {
    if (!g_probe) g_probe = XOpenDisplay(nullptr);
    return g_probe != nullptr;
}

float platform_screen_scale() { return g_probe ? screen_scale(g_probe) : 1.0f; }

std::pair<int, int> platform_max_window_size(int width, int height) {
    if (!g_probe) return {kMaxXSize, kMaxXSize};
    int scr = DefaultScreen(g_probe);
    if (width <= DisplayWidth(g_probe, scr) && height <= DisplayHeight(g_probe, scr))
        return {kMaxXSize, kMaxXSize};
    return gl_max_size(g_probe);
}

int platform_create_window(const char *title, int width, int height, int buffers,
                           const PlatformCallbacks &callbacks) {
    Platform &p = g_platform;
    p.callbacks = callbacks;
    p.argv0 = title;
    p.argv[0] = p.argv0.data();
    p.argv[1] = nullptr;
    int argc = 1;
    glutInit(&argc, p.argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    int asked = choose_display_mode(buffers);
    glutInitWindowSize(width, height);
    p.window_id = glutCreateWindow(title);
    int had = buffers_had(asked);
    p.window_xid = glXGetCurrentDrawable();
    Display *dpy = glXGetCurrentDisplay();
    g_previous_io_handler = XSetIOErrorHandler(on_io_error);
    watch_window_destroyed(dpy);
    g_loop_fd = ConnectionNumber(dpy);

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
    return had;
}

void platform_loop_prepare(int grace_ms) {
    wake_start(g_probe, g_platform.window_xid, grace_ms, on_wake_unanswered);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);  // the handlers never interrupt each other
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGHUP);
    sigaction(SIGINT, &sa, &g_platform.old_int);
    sigaction(SIGTERM, &sa, &g_platform.old_term);
    // A closed terminal ends the program as SIGTERM does, its pictures and
    // exit function complete.
    sigaction(SIGHUP, &sa, &g_platform.old_hup);
}

void platform_run_loop() {
    glutTimerFunc(0, on_loop_start, 0);
    g_in_loop = 1;
    g_previous_error_handler = XSetErrorHandler(on_error_after_destroy);
    if (!g_signalled) glutMainLoop();  // returns after Escape, close or a signal
    g_in_loop = 0;
    // Put back unless another was set over it since (which then calls
    // this one, now passing everything on).
    XErrorHandler current = XSetErrorHandler(g_previous_error_handler);
    if (current != on_error_after_destroy) XSetErrorHandler(current);
}

void platform_loop_done() { wake_stop(); }

void platform_restore_handlers() {
    sigaction(SIGINT, &g_platform.old_int, nullptr);
    sigaction(SIGTERM, &g_platform.old_term, nullptr);
    sigaction(SIGHUP, &g_platform.old_hup, nullptr);
    sigaction(SIGPIPE, &g_platform.old_pipe, nullptr);
    // Unless another was set over it since (which then calls this one), or
    // the wake-up thread cut the connection after all: the end it brings is
    // this handler's to say.
    if (g_no_answer) return;
    XIOErrorHandler current = XSetIOErrorHandler(g_previous_io_handler);
    if (current != on_io_error) XSetIOErrorHandler(current);
}

void platform_leave_loop() {
    g_in_loop = 0;
    glutLeaveMainLoop();
}

void platform_loop_abandoned() { g_in_loop = 0; }

bool platform_in_loop() { return g_in_loop; }
bool platform_signalled() { return g_signalled; }
bool platform_window_gone() { return g_platform.window_gone; }
bool platform_window_destroyed() { return g_window_destroyed; }
bool platform_window_focused() {
    Display *dpy = glXGetCurrentDisplay();
    if (!dpy || !g_platform.window_xid) return true;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // With the focus following the pointer there is no telling.
    return focus == PointerRoot || focus == g_platform.window_xid;
}

int platform_key_code(int c) {
    // The connection GLUT draws with; Latin-1 keysyms are their characters.
    Display *dpy = glXGetCurrentDisplay();
    return dpy ? XKeysymToKeycode(dpy, static_cast<KeySym>(c)) : 0;
}

void platform_detectable_auto_repeat() {
    if (Display *dpy = glXGetCurrentDisplay()) XkbSetDetectableAutoRepeat(dpy, True, nullptr);
}

void platform_post_redisplay() { glutPostRedisplay(); }
void platform_select_window() { glutSetWindow(g_platform.window_id); }
void platform_swap_buffers() { glutSwapBuffers(); }
void platform_toggle_fullscreen() { glutFullScreenToggle(); }
void platform_timer(unsigned ms, void (*fn)(int), int value) { glutTimerFunc(ms, fn, value); }
double platform_elapsed_ms() { return glutGet(GLUT_ELAPSED_TIME); }

unsigned quit_requests(bool look_at_x) {
    Platform &p = g_platform;
    Display *dpy = look_at_x && !p.window_gone ? glXGetCurrentDisplay() : nullptr;
    if (!dpy) return static_cast<unsigned>(g_signals) + p.quits_from_x;
    const CommandInfo *escape = command_for_key(state().keys, 27);
    struct Wanted {
        Window window;
        Atom close;
        bool escape;
    } wanted{static_cast<Window>(p.window_xid), XInternAtom(dpy, "WM_DELETE_WINDOW", True),
             escape && escape->command == Command::Quit};
    auto is_quit = [](Display *, XEvent *e, XPointer arg) -> Bool {
        const Wanted &w = *reinterpret_cast<const Wanted *>(arg);
        if (e->type == KeyPress && w.escape && XLookupKeysym(&e->xkey, 0) == XK_Escape) return True;
        return e->type == ClientMessage && e->xclient.window == w.window && w.close != None &&
               static_cast<Atom>(e->xclient.data.l[0]) == w.close;
    };
    XEvent e;
    if (XCheckIfEvent(dpy, &e, is_quit, reinterpret_cast<XPointer>(&wanted))) {
        ++p.quits_from_x;
        platform_leave_loop();
    }
    return static_cast<unsigned>(g_signals) + p.quits_from_x;
}

}  // namespace q4v
