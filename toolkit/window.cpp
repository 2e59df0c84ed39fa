// The window and the main loop: the one place that talks to GLUT's event
// API. Frames are drawn on demand; with an anim function a timer paces
// them at 60 per second, and without one an idle program sleeps in the
// event wait and uses no CPU.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "callbacks_ran.h"
#include "clock.h"
#include "frame.h"
#include "change.h"
#include "gl_state.h"
#include "clipboard.h"
#include "keep.h"
#include "paste.h"
#include "messages.h"
#include "held_keys.h"
#include "pick.h"
#include "pointer.h"
#include "settings.h"
#include "shots.h"
#include "state.h"
#include "ui/ui.h"
#include "wake.h"
#include "video.h"

// Xlib's hook on how events are read, from its internal header (which
// defines macros that clash with the standard library's).
using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);
extern "C" WireToEvent XESetWireToEvent(Display *, int, WireToEvent);

namespace q4v {
namespace {

// A program started with a standard stream closed hands that number to the
// next file it opens, an X connection among them, and a message meant for
// stderr would then be written into the X stream. Each closed one is opened
// on /dev/null instead: when the library is loaded, before any other code
// of the program runs, and again when the window opens.
void open_standard_streams() {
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

__attribute__((constructor)) void open_standard_streams_at_load() { open_standard_streams(); }

constexpr int kDefaultWidth = 768, kDefaultHeight = 512;
constexpr double kFramePeriodMs = 1000.0 / 60.0;

// Written by the signal handler, so outside the state record.
volatile std::sig_atomic_t g_signalled = 0;

// How long a signal may go unanswered by the X server before the program
// ends without it.
constexpr int kSignalGraceMs = 1000;

WindowState &win() { return state().window; }

std::string base_name(const char *name) {
    std::string s = name;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos && s.size() > 1) s = s.substr(slash + 1);
    return s.empty() ? std::string("q4v") : s;
}

// Frame times, for the frame-rate line and the statistics file.
constexpr size_t kMaxIntervals = 10000000;

// While frames are being recorded or counted, the animation advances one
// step per frame instead of with the clock, so the result is reproducible.
bool fixed_step() {
    const State &s = state();
    return s.settings.frames > 0 || s.recording;
}

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void note_frame_time() {
    State &s = state();
    double now = now_ms();
    if (win().last_frame_ms >= 0 && !s.settings.stats_file.empty() &&
        win().intervals_ms.size() < kMaxIntervals) {
        win().intervals_ms.push_back(static_cast<float>(now - win().last_frame_ms));
    }
    win().last_frame_ms = now;
    win().frame_times_ms.push_back(now);
    auto old = std::find_if(win().frame_times_ms.begin(), win().frame_times_ms.end(),
                            [now](double t) { return t >= now - 1000.0; });
    win().frame_times_ms.erase(win().frame_times_ms.begin(), old);
    double span = now - win().frame_times_ms.front();
    s.fps = span > 0 ? (win().frame_times_ms.size() - 1) * 1000.0 / span : 0.0;
}

// False (and said) when the statistics file was asked for and not written.
bool write_stats() {
    const State &s = state();
    const char *path = s.settings.stats_file.c_str();
    if (!*path) return true;
    FILE *out = std::fopen(path, "we");
    if (!out) return warn(Msg::StatsFailed, path, std::strerror(errno)), false;
    std::fprintf(out, "frames %ld\nintervals_ms", s.frames);
    for (float v : win().intervals_ms) std::fprintf(out, " %g", v);
    std::fputc('\n', out);
    std::fprintf(out, "controls_built %ld\ncontrols_pixels %llu\n", ui_cache_builds(),
                 ui_cache_filled_pixels());
    bool written = std::fflush(out) == 0 && !std::ferror(out);
    int error = errno;
    if (std::fclose(out) != 0 && written) written = false, error = errno;
    if (!written) warn(Msg::StatsFailed, path, std::strerror(error));
    return written;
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

void bad_setting(const char *name, const char *value, const char *expected) {
    warn(Msg::BadSetting, name, shown_value(value).c_str(), expected);
}

// Set while glutMainLoop runs and nothing has asked it to end yet. Once
// the loop is told to end, GLUT shuts itself down on the way out, at a
// moment no signal handler can know, so whatever ends the loop clears this
// first and a later signal never calls into GLUT. The handler reads it, so
// it stays outside the state record.
volatile std::sig_atomic_t g_in_loop = 0;

// The other connection to the X server, opened with the window and handed
// to the wake-up thread when the loop starts. Xlib's type, which the state
// record's header does not see.
Display *g_wake_display = nullptr;

// Signals so far, for waits inside a frame that a signal cuts short.
volatile std::sig_atomic_t g_signals = 0;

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
    if (g_signalled) leave_loop();
}

int on_io_error(Display *) {
    warn(Msg::LostDisplay);
    std::_Exit(1);
}

// Another client may destroy the window (xdotool windowclose, a task
// manager). GLUT reads that event and does nothing with it, leaving a loop
// with no window. The event is looked at as Xlib reads it, on the loop's
// thread, and ends the loop as the close button does; the run then ends
// with status 1. Written as Xlib reads events, so outside the state record.
volatile std::sig_atomic_t g_window_destroyed = 0;
WireToEvent g_read_destroy = nullptr;
Display *g_glut_display = nullptr;
XErrorHandler g_previous_error_handler = nullptr;

Bool on_read_destroy(Display *dpy, XEvent *event, xEvent *wire) {
    Bool r = g_read_destroy(dpy, event, wire);
    if (event->type == DestroyNotify && event->xdestroywindow.window == win().window_xid &&
        g_in_loop) {
        g_window_destroyed = 1;
        warn(Msg::WindowDestroyed);  // before the take ended on the way out says what it kept
        leave_loop();                // only stores the loop's state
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

// window.window_gone is set once GLUT has destroyed the window (the close
// button): timers may still fire before the loop returns, and must then do
// nothing.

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

std::string buffer_names(int buffers) {
    std::string names;
    auto add = [&names](const char *n) { names += (names.empty() ? "" : ", ") + std::string(n); };
    if (buffers & Q4V_STENCIL) add("a stencil buffer (Q4V_STENCIL)");
    if (buffers & Q4V_ACCUM) add("an accumulation buffer (Q4V_ACCUM)");
    if (buffers & Q4V_MULTISAMPLE) add("multisampling (Q4V_MULTISAMPLE)");
    return names;
}

void on_display();

// GLUT draws only windows it believes visible; a window covered by another,
// or off the screen, gets no frames from it. While frames are recorded or
// counted they must come whatever the window's visibility, so those are
// drawn from a timer that runs as soon as the pending events are handled.
// The back buffer is drawn and read whether or not it shows.

void on_step_frame(int) {
    win().step_frame_pending = false;
    if (win().window_gone || state().phase != Phase::Running || !fixed_step()) return;
    glutSetWindow(state().window_id);
    on_display();
}

void post_redisplay() {
    if (win().window_gone) return;
    if (fixed_step() && state().phase == Phase::Running) {
        if (!win().step_frame_pending) glutTimerFunc(0, on_step_frame, 0);
        win().step_frame_pending = true;
        return;
    }
    glutPostRedisplay();
}

void on_tick(int);

void start_anim_timer() {
    State &s = state();
    if (win().timer_running || !s.anim || s.phase != Phase::Running || s.paused || fixed_step())
        return;
    win().timer_running = true;
    win().next_tick_ms = glutGet(GLUT_ELAPSED_TIME) + kFramePeriodMs;
    glutTimerFunc(static_cast<unsigned>(std::lround(kFramePeriodMs)), on_tick, 0);
}

void on_tick(int) {
    State &s = state();
    if (!s.anim || s.phase != Phase::Running || s.paused || fixed_step() || win().window_gone) {
        win().timer_running = false;
        return;
    }
    // One anim step per drawn frame: if drawing falls behind, the animation
    // slows down instead of jumping.
    if (win().frame_since_anim) {
        win().frame_since_anim = false;
        note_callbacks_ran();
        s.anim();
        post_redisplay();
    }
    double now = glutGet(GLUT_ELAPSED_TIME);
    win().next_tick_ms += kFramePeriodMs;
    if (win().next_tick_ms < now) win().next_tick_ms = now + kFramePeriodMs;
    glutTimerFunc(static_cast<unsigned>(std::lround(win().next_tick_ms - now)), on_tick, 0);
}

void on_blink(int) {
    win().blink_pending = false;
    if (ui_typing()) post_redisplay();
}

// The program's callbacks may leave any GL state behind; what would break
// the frame is repaired before it (see on_display), and the clear reaches
// the whole window.
void draw_scene() {
    State &s = state();
    // Whether the last frame's scene showed, then what framing was asked.
    view_check_read();
    framing_step();
    prepare_clear();
    glViewport(0, 0, s.width, s.height);
    const float *bg = s.background.rgba;
    glClearColor(bg[0], bg[1], bg[2], bg[3]);
    GLbitfield clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    // The buffers asked for with q4v_SetWindowBuffers are cleared too.
    // Their clear values and the stencil write mask are the program's again
    // after the clear.
    if (s.granted_buffers) {
        glPushAttrib(GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
        if (s.granted_buffers & Q4V_STENCIL) {
            glStencilMask(~0u);
            glClearStencil(0);
            clear |= GL_STENCIL_BUFFER_BIT;
        }
        if (s.granted_buffers & Q4V_ACCUM) {
            glClearAccum(0, 0, 0, 0);
            clear |= GL_ACCUM_BUFFER_BIT;
        }
    }
    glClear(clear);
    if (s.granted_buffers) glPopAttrib();
    apply_view(s.width, s.height);
    place_light();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    scene_text_begin();
    if (s.draw) {
        view_check_begin();
        run_draw_function(s.draw);
        // Neither the controls nor the next frame may inherit an open
        // glBegin or the draw function's unbalanced pushes (nor may the
        // query end inside them).
        repair_after_callbacks(Culprit::Draw);
        view_check_end();
    }
    // The scene's depth, as drawn, under a click or a double-click; then
    // the labels over it.
    pick_read_depth();
    pivot_step();
    scene_text_render(s.width, s.height);
}

void report_gl_errors() {
#ifdef Q4V_CHECK_GL
    unsigned &reported = win().gl_errors_said;
    for (GLenum e = next_gl_error(); e != GL_NO_ERROR; e = next_gl_error()) {
        unsigned bit = 1u << (e & 0xF);
        if (reported & bit) continue;
        reported |= bit;
        const char *name = reinterpret_cast<const char *>(gluErrorString(e));
        warn(Msg::GlError, name ? name : "unknown");
    }
#endif
}

// Asks for the frame after this one: at once while frames are counted,
// recorded or continuous, for the frames Dear ImGui takes to settle after
// an event, and for the text cursor's blink while a field is typed in.
void schedule_next_frame() {
    State &s = state();
    if (fixed_step()) {
        if (!s.paused) clock_step();
        if (s.anim && !s.paused) note_callbacks_ran(), s.anim();
        post_redisplay();
    } else if (s.settings.continuous || win().extra_frames > 0 || flight_under_way()) {
        // Continuous frames leave the settling frames for later.
        if (!s.settings.continuous && win().extra_frames > 0) --win().extra_frames;
        post_redisplay();
    }
    if (ui_typing() && !win().blink_pending) {
        win().blink_pending = true;  // keeps the text cursor blinking
        glutTimerFunc(500, on_blink, 0);
    }
}

// One frame, top to bottom in the order it runs.
void on_display() {
    State &s = state();
    if (s.phase != Phase::Running || win().window_gone || !g_in_loop) return;
    struct InFrame {
        InFrame() { win().in_frame = true; }
        ~InFrame() { win().in_frame = false; }
    } in_frame;
    // The animation clock runs unless the animation is paused or frames
    // are stepped.
    clock_sync(s.paused || fixed_step());
    // 1. Input: the events queued since the last frame, in order; what must
    //    wait for a frame of its own asks for the next one. Key actions run
    //    here; then whatever the program's callbacks since the last frame
    //    (init, anim, key actions) left in GL that would break the frame is
    //    repaired. With none run, GL is as the last frame's repairs left it.
    bool input = !s.events.queue.empty();
    if (events_apply()) request_redraw();
    flight_step();  // a camera flight's place for this frame
    if (take_callbacks_ran() || input) repair_after_callbacks(Culprit::BeforeFrame);
    // 2. Controls: Dear ImGui's frame is built from that input, when there
    //    was any or what the controls show changed; the buttons clicked and
    //    the change functions of the variables the controls changed run
    //    before the scene shows them, and what they left is repaired too.
    ui_frame(s.width, s.height, input);
    run_button_actions();
    run_change_functions();
    if (take_callbacks_ran()) repair_after_callbacks(Culprit::BeforeFrame);
    // 3. Scene: the program's draw function under the camera and light,
    //    the depth under a click or a double-click, the labels.
    draw_scene();
    //    Then what the program draws on top of it.
    overlay_draw(s.width, s.height);
    // 4. Capture: the recording and pictures without the controls are read
    //    before the controls are drawn.
    // A loop ended by the program makes this frame the last one counted.
    bool last_counted = s.settings.frames > 0 &&
                        (s.frames + 1 >= s.settings.frames || win().end_requested);
    bool with_controls = s.capture_with_controls || (last_counted && s.settings.frames_controls);
    // A text first met while drawing (a label in the draw function, say)
    // shows as the mark U+FFFD until the font atlas holds its characters. A
    // frame that is saved is drawn again with the atlas made anew instead.
    bool saved_frame = s.recording || s.capture_requested || s.settings.frames > 0;
    if (saved_frame && font_stale() && font_update()) {
        if (with_controls) ui_frame(s.width, s.height, false);
        draw_scene();
    }
    // With Q4V_RECORD=mp4 the counted frames are a video, not a picture.
    bool counted_as_video = s.settings.frames > 0 && counted_video();
    bool saved = false;
    if (s.recording) record_frame();
    // Waiting for the encoder reads X's queue: a window another client
    // destroyed meanwhile has no framebuffer left to draw or read, and the
    // loop is already ending.
    if (g_window_destroyed) return;
    if (last_counted && counted_as_video) set_recording(false);
    bool picture = s.capture_requested || (last_counted && !counted_as_video);
    if (picture && !with_controls) saved = capture_now();
    draw_aids();
    // 5. Controls drawn over the scene, then pictures that show them.
    ui_render(picture && with_controls);
    if (picture && with_controls) saved = capture_now();
    if (last_counted) win().frames_saved = counted_as_video || saved;
    s.capture_requested = false;
    // 6. Swap, and the frame is counted; a click read in this frame runs
    //    the program's click function.
    glutSwapBuffers();
    report_gl_errors();
    pick_run_click_function();
    ++s.frames;
    note_frame_time();
    win().frame_since_anim = true;
    if (last_counted && !win().end_requested && shots_next()) {
        note_callbacks_ran();  // the shot's GL starts as the first frame's did
        return;
    }
    if (last_counted || win().end_requested) {
        leave_loop();
        return;
    }
    schedule_next_frame();
}

void on_reshape(int w, int h) {
    State &s = state();
    s.width = std::max(1, w);
    s.height = std::max(1, h);
    request_redraw();  // the controls take the new size in their next frame
}

// GLUT reports the modifiers as they were before the event, so pressing or
// releasing a modifier key itself is folded in here.
Mods modifiers(int special_key = 0, bool down = false) {
    int mods = glutGetModifiers();
    Mods m{(mods & GLUT_ACTIVE_SHIFT) != 0, (mods & GLUT_ACTIVE_CTRL) != 0,
           (mods & GLUT_ACTIVE_ALT) != 0};
    switch (special_key) {
    case GLUT_KEY_SHIFT_L:
    case GLUT_KEY_SHIFT_R: m.shift = down; break;
    case GLUT_KEY_CTRL_L:
    case GLUT_KEY_CTRL_R: m.ctrl = down; break;
    case GLUT_KEY_ALT_L:
    case GLUT_KEY_ALT_R: m.alt = down; break;
    default: break;
    }
    return m;
}

void on_keyboard(unsigned char c, int, int) { events_char(c, true, modifiers()); }
void on_keyboard_up(unsigned char c, int, int) { events_char(c, false, modifiers()); }

void on_special(int key, int, int) { events_special(key, true, modifiers(key, true)); }
void on_special_up(int key, int, int) { events_special(key, false, modifiers(key, false)); }

// GLUT numbers the buttons left, middle, right; Dear ImGui left, right, middle.
int imgui_button(int glut_button) {
    switch (glut_button) {
    case GLUT_LEFT_BUTTON: return 0;
    case GLUT_RIGHT_BUTTON: return 1;
    case GLUT_MIDDLE_BUTTON: return 2;
    default: return -1;
    }
}

// Every input callback only queues its event; the next frame applies it.
void on_mouse(int button, int button_state, int x, int y) {
    int b = imgui_button(button);
    if (b >= 0)
        events_button(b, button_state == GLUT_DOWN, x, y, modifiers());
    else
        events_move(x, y);
}

void on_motion(int x, int y) { events_move(x, y); }

void on_passive_motion(int x, int y) { events_hover(x, y); }

void on_wheel(int, int direction, int x, int y) { events_wheel(direction, x, y, modifiers()); }

void on_close() {
    g_in_loop = 0;
    win().window_gone = true;
    // The last frame of a video still waits in GL: end the take while the
    // window's context is there (GLUT also calls this when the loop ends).
    if (state().recording) set_recording(false);
    events_clear();
    ui_shutdown();
}

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);  // the two handlers never interrupt each other
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGHUP);
    sigaction(SIGINT, &sa, &win().old_int);
    sigaction(SIGTERM, &sa, &win().old_term);
    // A closed terminal ends the program as SIGTERM does, its pictures and
    // exit function complete.
    sigaction(SIGHUP, &sa, &win().old_hup);
}

void restore_signal_handlers() {
    sigaction(SIGINT, &win().old_int, nullptr);
    sigaction(SIGTERM, &win().old_term, nullptr);
    sigaction(SIGHUP, &win().old_hup, nullptr);
}

// A write to an X server that has gone away must come back as an error,
// which the I/O error handler reports, instead of a SIGPIPE that ends the
// process without a word. A program that set its own SIGPIPE keeps it.
void ignore_broken_pipe() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, nullptr, &win().old_pipe);
    if (win().old_pipe.sa_handler == SIG_DFL) sigaction(SIGPIPE, &sa, nullptr);
}

void restore_broken_pipe() { sigaction(SIGPIPE, &win().old_pipe, nullptr); }

// What ends every run, once the loop is over; false when something the
// settings asked for was not delivered.
bool finish_run(bool with_ui) {
    State &s = state();
    if (s.recording) set_recording(false);  // says how many frames were kept
    s.phase = Phase::Over;
    if (with_ui) ui_shutdown();
    bool delivered = true;
    if (s.settings.frames > 0 && !win().frames_saved) {
        if (s.frames < s.settings.frames) warn(Msg::FramesCut, s.frames, s.settings.frames);
        delivered = false;
    }
    if (s.exit_function) s.exit_function();
    if (!write_stats()) delivered = false;
    return delivered;
}

// The X server took a signal's wake-up and never answered: the loop, stuck
// in a call to the server, cannot end. The run ends here, on the wake-up
// thread, as far as it can without the server.
void give_up() {
    warn(Msg::NoAnswer);
    finish_run(false);  // the controls' GL objects belong to the stuck thread
    std::fflush(nullptr);
    std::_Exit(1);
}

// A program may call exit() from any of its callbacks while the loop runs.
// The threads of the toolkit's own are stopped then (their owners would
// stop them too, later, as static objects are destroyed) and, on the
// loop's thread, the take under way is finished and the state file kept,
// as at any other end; the exit function is the program's to call, as it
// chose to end. The status is the program's.
std::thread::id g_loop_thread;
bool g_kept = false;  // keep_start ran: the state file was read

void at_program_exit() {
    State &s = state();
    if (s.phase != Phase::Running) return;
    g_in_loop = 0;
    if (std::this_thread::get_id() == g_loop_thread) {
        if (s.recording) set_recording(false);
        if (g_kept) keep_end();
    }
    clipboard_stop();
    wake_stop();
    s.phase = Phase::Over;
}

void on_paste_watch(int) {
    win().paste_watch = false;
    if (state().phase != Phase::Running || !g_in_loop) return;
    if (paste_step()) paste_watch_start();
}

// The largest window the display can make and draw into: X takes up to
// 32767 pixels a side, the GL its viewport limit, which is at least the
// screen's size and the largest buffer it can draw into. The GL is asked,
// through a context of its own, only for windows larger than the screen.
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

std::pair<int, int> max_window_size(Display *dpy, int width, int height) {
    int scr = DefaultScreen(dpy);
    if (width <= DisplayWidth(dpy, scr) && height <= DisplayHeight(dpy, scr))
        return {kMaxXSize, kMaxXSize};
    return gl_max_size(dpy);
}

}  // namespace

void request_redraw() {
    State &s = state();
    if (s.phase != Phase::Open && s.phase != Phase::Running) return;
    win().extra_frames = 2;
    post_redisplay();
}

void request_frame() {
    State &s = state();
    if (s.phase != Phase::Open && s.phase != Phase::Running) return;
    post_redisplay();
}

void leave_loop() {
    g_in_loop = 0;
    glutLeaveMainLoop();
}

unsigned quit_requests(bool look_at_x) {
    static unsigned from_x = 0;  // Escape presses and close requests taken out of X's queue
    Display *dpy = look_at_x && !win().window_gone ? glXGetCurrentDisplay() : nullptr;
    if (!dpy) return static_cast<unsigned>(g_signals) + from_x;
    const CommandInfo *escape = command_for_key(state().keys, 27);
    struct Wanted {
        Window window;
        Atom close;
        bool escape;
    } wanted{static_cast<Window>(win().window_xid), XInternAtom(dpy, "WM_DELETE_WINDOW", True),
             escape && escape->command == Command::Quit};
    auto is_quit = [](Display *, XEvent *e, XPointer arg) -> Bool {
        const Wanted &w = *reinterpret_cast<const Wanted *>(arg);
        if (e->type == KeyPress && w.escape && XLookupKeysym(&e->xkey, 0) == XK_Escape) return True;
        return e->type == ClientMessage && e->xclient.window == w.window && w.close != None &&
               static_cast<Atom>(e->xclient.data.l[0]) == w.close;
    };
    XEvent e;
    if (XCheckIfEvent(dpy, &e, is_quit, reinterpret_cast<XPointer>(&wanted))) {
        ++from_x;
        leave_loop();
    }
    return static_cast<unsigned>(g_signals) + from_x;
}

void animation_changed() {
    clock_sync(state().paused || fixed_step());
    start_anim_timer();
    request_redraw();
}

void step_animation() {
    State &s = state();
    clock_step();
    if (!s.anim) return;
    note_callbacks_ran();
    s.anim();
    request_redraw();
}

void toggle_fullscreen() { glutFullScreenToggle(); }

void paste_watch_start() {
    if (win().paste_watch || state().phase != Phase::Running || !g_in_loop) return;
    win().paste_watch = true;
    glutTimerFunc(10, on_paste_watch, 0);
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_SetWindowBuffers(int buffers) {
    State &s = state();
    if (s.phase != Phase::Before) return warn(Msg::WindowBuffersLate, __func__);
    constexpr int kKnown = Q4V_STENCIL | Q4V_ACCUM | Q4V_MULTISAMPLE;
    if (buffers & ~kKnown)
        warn(Msg::WindowBuffersUnknown, __func__, static_cast<unsigned>(buffers & ~kKnown));
    s.window_buffers = buffers & kKnown;
}

extern "C" Q4V_API void q4v_InitWindow(const char *name, int width, int height) {
    open_standard_streams();
    State &s = state();
    if (s.phase != Phase::Before) return warn(Msg::AlreadyInitialised, __func__);
    set_program_name(base_name(name ? name : program_invocation_short_name));
    if (!name) warn(Msg::NullName, __func__, s.program.c_str());

    // GLUT ends the process with its own message when there is no display;
    // say plainly what to do instead.
    ignore_broken_pipe();
    Display *probe = XOpenDisplay(nullptr);
    if (!probe) {
        const char *d = environment("DISPLAY");
        std::string which = d ? "\"" + std::string(d) + "\"" : "(DISPLAY is not set)";
        warn(Msg::NoDisplay, which.c_str());
        std::exit(1);
    }
    s.settings = read_settings(environment, bad_setting);
    s.ui_scale = s.settings.scale ? static_cast<float>(*s.settings.scale) : screen_scale(probe);
    s.controls_hidden = s.settings.hide_controls;

    if (width <= 0 || height <= 0) {
        warn(Msg::BadWindowSize, __func__, width, height, kDefaultWidth, kDefaultHeight);
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    auto [max_w, max_h] = max_window_size(probe, width, height);
    if (width > max_w || height > max_h) {
        warn(Msg::WindowTooLarge, __func__, width, height, max_w, max_h, kDefaultWidth,
             kDefaultHeight);
        width = kDefaultWidth;
        height = kDefaultHeight;
    }

    WindowState &w = s.window;
    w.argv0 = s.program;
    w.argv[0] = w.argv0.data();
    w.argv[1] = nullptr;
    int argc = 1;
    glutInit(&argc, w.argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    int buffers = choose_display_mode(s.window_buffers);
    glutInitWindowSize(width, height);
    s.window_id = glutCreateWindow(s.program.c_str());
    s.granted_buffers = buffers_had(buffers);
    if (s.granted_buffers != s.window_buffers)
        warn(Msg::WindowBuffersRefused,
             buffer_names(s.window_buffers & ~s.granted_buffers).c_str());
    // Kept open: it wakes the loop after a signal. (Were it closed before
    // GLUT connected, and the server's last client, the server could reset.)
    g_wake_display = probe;
    w.window_xid = glXGetCurrentDrawable();
    s.width = width;
    s.height = height;
    XSetIOErrorHandler(on_io_error);
    watch_window_destroyed(glXGetCurrentDisplay());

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
    held_keys_start();

    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    init_light();
    ui_init();

    s.phase = Phase::Open;
    sync_camera();
    s.initial_orbit = s.orbit;
}

extern "C" Q4V_API void q4v_SetInitFunction(q4v_Function init) {
    if (check_ready(__func__)) state().init = init;
}

extern "C" Q4V_API void q4v_SetDrawFunction(q4v_Function draw) {
    if (!check_ready(__func__)) return;
    state().draw = draw;
    request_redraw();
}

extern "C" Q4V_API void q4v_SetAnimFunction(q4v_Function anim) {
    if (!check_ready(__func__)) return;
    state().anim = anim;
    start_anim_timer();
}

extern "C" Q4V_API void q4v_SetExitFunction(q4v_Function exit_function) {
    if (check_ready(__func__)) state().exit_function = exit_function;
}

extern "C" Q4V_API int q4v_MainStart(void) {
    State &s = state();
    if (s.phase == Phase::Before) return warn(Msg::NotInitialised, __func__), 1;
    if (s.phase != Phase::Open) return warn(Msg::MainStartAgain, __func__), 1;

    s.phase = Phase::Running;
    g_loop_thread = std::this_thread::get_id();
    static bool exit_hook = std::atexit(at_program_exit) == 0;
    (void)exit_hook;
    wake_start(g_wake_display, s.window.window_xid, kSignalGraceMs, give_up);
    install_signal_handlers();
    run_init_function();
    if (s.settings.camera) apply_view_setting(*s.settings.camera);
    keep_start();
    g_kept = true;
    shots_start();
    loop_starts();
    clock_start(s.paused || fixed_step());
    start_anim_timer();
    request_redraw();
    glutTimerFunc(0, on_loop_start, 0);
    g_in_loop = 1;
    g_previous_error_handler = XSetErrorHandler(on_error_after_destroy);
    if (!g_signalled) glutMainLoop();  // returns after Escape, close or a signal
    g_in_loop = 0;
    XSetErrorHandler(g_previous_error_handler);
    bool kept = keep_end();
    wake_stop();

    bool delivered = finish_run(true) && !g_window_destroyed;
    restore_signal_handlers();
    restore_broken_pipe();
    if (!delivered || !counted_video_ok() || !shots_ok() || !kept) return 1;
    return win().end_requested ? win().end_status : 0;
}

extern "C" Q4V_API void q4v_MainEnd(int status) {
    State &s = state();
    if (s.phase == Phase::Before) return warn(Msg::NotInitialised, __func__);
    if (s.phase == Phase::Over || win().window_gone) return warn(Msg::LoopOver, __func__);
    if (win().end_requested) return;  // the first call's status stands
    win().end_requested = true;
    win().end_status = status;
    // Called while a frame is drawn, that frame is the last. Between frames
    // of a live loop (an anim step, say) the loop ends at once: GLUT draws
    // no frame for a hidden window. Frames counted or recorded are drawn
    // whatever the window's visibility, and the next is the last; so is the
    // first frame for a call made before the loop runs (init).
    if (!win().in_frame && !fixed_step() && g_in_loop)
        leave_loop();
    else
        request_redraw();
}
