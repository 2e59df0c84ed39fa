// The main loop and the frame: the loop's pacing (frames on demand; with an
// anim function a timer paces them at 60 per second, and without one an
// idle program sleeps in the platform's event wait and uses no CPU), the
// frame itself (on_display, its steps numbered), the run's end, the
// statistics file and the public entry points that open the window and run
// the loop. Owns the loop's record; talks to the window system only through
// the platform door (platform/platform.h), whose callbacks it registers,
// and calls every module below it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "aids.h"
#include "callbacks_ran.h"
#include "camera.h"
#include "capture.h"
#include "change.h"
#include "clock.h"
#include "events.h"
#include "flight.h"
#include "framing.h"
#include "gl_state.h"
#include "held_keys.h"
#include "in_view.h"
#include "keep.h"
#include "light.h"
#include "loop_requests.h"
#include "messages.h"
#include "paste.h"
#include "pick.h"
#include "pivot.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "pointer.h"
#include "resets.h"
#include "settings.h"
#include "shots.h"
#include "state.h"
#include "ui/ui.h"
#include "video.h"

namespace q4v {
namespace {

constexpr int kDefaultWidth = 768, kDefaultHeight = 512;
constexpr double kFramePeriodMs = 1000.0 / 60.0;

// How long a signal may go unanswered by the X server before the program
// ends without it.
constexpr int kSignalGraceMs = 1000;

// The loop's record, on the loop's thread.
struct Loop {
    bool timer_running = false;
    bool frame_since_anim = true;  // a frame was drawn since the last anim step
    double next_tick_ms = 0.0;
    bool blink_pending = false;          // the text cursor's timer is set
    bool step_frame_pending = false;     // a fixed-step frame's timer is set
    bool frames_saved = false;           // the picture that Q4V_FRAMES asks for was saved
    bool end_requested = false;          // q4v_MainEnd: the frame under way is the last
    bool in_frame = false;               // on_display is running
    int end_status = 0;                  // what q4v_MainStart then returns
    unsigned gl_errors_said = 0;         // one bit per kind of GL error already said
    std::vector<double> frame_times_ms;  // the last second or so
    std::vector<float> intervals_ms;     // every interval, when a statistics file is wanted
    double last_frame_ms = -1.0;
};
Loop g_loop;
const bool g_loop_reset = on_reset([] { g_loop = Loop{}; });

Loop &lp() { return g_loop; }  // the loop's record

std::string base_name(const char *name) {
    std::string s = name;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos && s.size() > 1) s = s.substr(slash + 1);
    return s.empty() ? std::string("q4v") : s;
}

// Frame times, for the frame-rate line and the statistics file.
constexpr size_t kMaxIntervals = 10000000;

void note_frame_time() {
    State &s = state();
    double now = now_ms();
    if (lp().last_frame_ms >= 0 && !s.settings.stats_file.empty() &&
        lp().intervals_ms.size() < kMaxIntervals) {
        lp().intervals_ms.push_back(static_cast<float>(now - lp().last_frame_ms));
    }
    lp().last_frame_ms = now;
    lp().frame_times_ms.push_back(now);
    auto old = std::find_if(lp().frame_times_ms.begin(), lp().frame_times_ms.end(),
                            [now](double t) { return t >= now - 1000.0; });
    lp().frame_times_ms.erase(lp().frame_times_ms.begin(), old);
    double span = now - lp().frame_times_ms.front();
    s.fps = span > 0 ? (lp().frame_times_ms.size() - 1) * 1000.0 / span : 0.0;
}

// False (and said) when the statistics file was asked for and not written.
bool write_stats() {
    const State &s = state();
    const char *path = s.settings.stats_file.c_str();
    if (!*path) return true;
    FILE *out = std::fopen(path, "we");
    if (!out) return warn(Msg::StatsFailed, path, std::strerror(errno)), false;
    std::fprintf(out, "frames %ld\nintervals_ms", s.frames);
    for (float v : lp().intervals_ms) std::fprintf(out, " %g", v);
    std::fputc('\n', out);
    std::fprintf(out, "controls_built %ld\ncontrols_pixels %llu\n", ui_cache_builds(),
                 ui_cache_filled_pixels());
    bool written = std::fflush(out) == 0 && !std::ferror(out);
    int error = errno;
    if (std::fclose(out) != 0 && written) written = false, error = errno;
    if (!written) warn(Msg::StatsFailed, path, std::strerror(error));
    return written;
}

void bad_setting(const char *name, const char *value, const char *expected) {
    warn(Msg::BadSetting, name, shown_value(value).c_str(), expected);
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
void start_anim_timer();

// GLUT draws only windows it believes visible; a window covered by another,
// or off the screen, gets no frames from it. While frames are recorded or
// counted they must come whatever the window's visibility, so those are
// drawn from a timer that runs as soon as the pending events are handled.
// The back buffer is drawn and read whether or not it shows.

void on_step_frame(int) {
    lp().step_frame_pending = false;
    if (platform_window_gone() || state().phase != Phase::Running || !fixed_step()) return;
    platform_select_window();
    on_display();
}

void post_redisplay() {
    if (platform_window_gone()) return;
    if (fixed_step() && state().phase == Phase::Running) {
        if (!lp().step_frame_pending) platform_timer(0, on_step_frame, 0);
        lp().step_frame_pending = true;
        return;
    }
    platform_post_redisplay();
}

void on_tick(int);

void start_anim_timer() {
    State &s = state();
    if (lp().timer_running || !s.anim || s.phase != Phase::Running || s.paused || fixed_step())
        return;
    lp().timer_running = true;
    lp().next_tick_ms = platform_elapsed_ms() + kFramePeriodMs;
    platform_timer(static_cast<unsigned>(std::lround(kFramePeriodMs)), on_tick, 0);
}

void on_tick(int) {
    State &s = state();
    if (!s.anim || s.phase != Phase::Running || s.paused || fixed_step() ||
        platform_window_gone()) {
        lp().timer_running = false;
        return;
    }
    // One anim step per drawn frame: if drawing falls behind, the animation
    // slows down instead of jumping.
    if (lp().frame_since_anim) {
        lp().frame_since_anim = false;
        note_callbacks_ran();
        s.anim();
        post_redisplay();
    }
    double now = platform_elapsed_ms();
    lp().next_tick_ms += kFramePeriodMs;
    if (lp().next_tick_ms < now) lp().next_tick_ms = now + kFramePeriodMs;
    platform_timer(static_cast<unsigned>(std::lround(lp().next_tick_ms - now)), on_tick, 0);
}

void on_blink(int) {
    lp().blink_pending = false;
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
    unsigned &reported = lp().gl_errors_said;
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
    } else if (s.settings.continuous || settle_frames() > 0 || flight_under_way()) {
        // Continuous frames leave the settling frames for later.
        if (!s.settings.continuous) take_settle_frame();
        post_redisplay();
    }
    if (ui_typing() && !lp().blink_pending) {
        lp().blink_pending = true;  // keeps the text cursor blinking
        platform_timer(500, on_blink, 0);
    }
}

// One frame, top to bottom in the order it runs.
void on_display() {
    State &s = state();
    if (s.phase != Phase::Running || platform_window_gone() || !platform_in_loop()) return;
    struct InFrame {
        InFrame() { lp().in_frame = true; }
        ~InFrame() { lp().in_frame = false; }
    } in_frame;
    // The animation clock runs unless the animation is paused or frames
    // are stepped.
    clock_sync(s.paused || fixed_step());
    // 1. Input: the events queued since the last frame, in order; what must
    //    wait for a frame of its own asks for the next one. Key actions run
    //    here; then whatever the program's callbacks since the last frame
    //    (init, anim, key actions) left in GL that would break the frame is
    //    repaired. With none run, GL is as the last frame's repairs left it.
    bool input = events_waiting();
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
                        (s.frames + 1 >= s.settings.frames || lp().end_requested);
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
    if (platform_window_destroyed()) return;
    if (last_counted && counted_as_video) set_recording(false);
    bool picture = s.capture_requested || (last_counted && !counted_as_video);
    if (picture && !with_controls) saved = shots_capture();
    draw_aids();
    // 5. Controls drawn over the scene, then pictures that show them.
    ui_render(picture && with_controls);
    if (picture && with_controls) saved = shots_capture();
    if (last_counted) lp().frames_saved = counted_as_video || saved;
    s.capture_requested = false;
    // 6. Swap, and the frame is counted; a click read in this frame runs
    //    the program's click function.
    platform_swap_buffers();
    report_gl_errors();
    run_click_function();
    ++s.frames;
    note_frame_time();
    lp().frame_since_anim = true;
    if (last_counted && !lp().end_requested && shots_next()) {
        note_callbacks_ran();  // the shot's GL starts as the first frame's did
        return;
    }
    if (last_counted || lp().end_requested) {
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

// The platform's callbacks, in the toolkit's terms: every input callback
// only queues its event; the next frame applies it.
Mods mods_of(int bits) {
    return Mods{(bits & Q4V_MOD_SHIFT) != 0, (bits & Q4V_MOD_CTRL) != 0, (bits & Q4V_MOD_ALT) != 0};
}

void on_character(unsigned char c, bool down, int mods) { events_char(c, down, mods_of(mods)); }
void on_special(int key, bool down, int mods) { events_special(key, down, mods_of(mods)); }
void on_button(int button, bool down, int x, int y, int mods) {
    events_button(button, down, x, y, mods_of(mods));
}
void on_drag(int x, int y) { events_move(x, y); }
void on_hover(int x, int y) { events_hover(x, y); }
void on_wheel(int direction, int x, int y, int mods) {
    events_wheel(direction, x, y, mods_of(mods));
}

void on_close() {
    // The last frame of a video still waits in GL: end the take while the
    // window's context is there (GLUT also calls this when the loop ends).
    if (state().recording) set_recording(false);
    events_clear();
    ui_shutdown();
}

// What ends every run, once the loop is over; false when something the
// settings asked for was not delivered.
bool finish_run(bool with_ui) {
    State &s = state();
    if (s.recording) set_recording(false);  // says how many frames were kept
    s.phase = Phase::Over;
    if (with_ui) ui_shutdown();
    bool delivered = true;
    if (s.settings.frames > 0 && !lp().frames_saved) {
        if (s.frames < s.settings.frames) warn(Msg::FramesCut, s.frames, s.settings.frames);
        delivered = false;
    }
    if (s.exit_function) s.exit_function();
    if (!write_stats()) delivered = false;
    return delivered;
}

// The X server took a signal's wake-up and never answered: the loop's
// thread, stuck in a call to the server, has had its connection cut by the
// platform and ends the run here, from its I/O error handler, as far as it
// can without the server. The controls' GL objects are left alone.
void on_no_answer() {
    warn(Msg::NoAnswer);
    if (state().phase != Phase::Over) finish_run(false);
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
    platform_loop_abandoned();
    if (std::this_thread::get_id() == g_loop_thread) {
        if (s.recording) set_recording(false);
        if (g_kept) keep_end();
    }
    clipboard_stop();
    platform_loop_done();
    s.phase = Phase::Over;
}

void register_loop_handlers() {
    set_loop_handlers(LoopHandlers{post_redisplay, start_anim_timer, events_paste_step});
}

}  // namespace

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
    platform_open_standard_streams();
    State &s = state();
    if (s.phase != Phase::Before) return warn(Msg::AlreadyInitialised, __func__);
    set_program_name(base_name(name ? name : program_invocation_short_name));
    if (!name) warn(Msg::NullName, __func__, s.program.c_str());

    // GLUT ends the process with its own message when there is no display;
    // say plainly what to do instead.
    platform_ignore_broken_pipe();
    if (!platform_open_display()) {
        const char *d = environment("DISPLAY");
        std::string which = d ? "\"" + std::string(d) + "\"" : "(DISPLAY is not set)";
        warn(Msg::NoDisplay, which.c_str());
        std::exit(1);
    }
    s.settings = read_settings(environment, bad_setting);
    s.ui_scale = s.settings.scale ? static_cast<float>(*s.settings.scale) : platform_screen_scale();
    s.controls_hidden = s.settings.hide_controls;

    if (width <= 0 || height <= 0) {
        warn(Msg::BadWindowSize, __func__, width, height, kDefaultWidth, kDefaultHeight);
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    auto [max_w, max_h] = platform_max_window_size(width, height);
    if (width > max_w || height > max_h) {
        warn(Msg::WindowTooLarge, __func__, width, height, max_w, max_h, kDefaultWidth,
             kDefaultHeight);
        width = kDefaultWidth;
        height = kDefaultHeight;
    }

    register_loop_handlers();
    PlatformCallbacks callbacks{on_display, on_reshape, on_character, on_special, on_button,
                                on_drag,    on_hover,   on_wheel,     on_close,   on_no_answer};
    s.granted_buffers =
        platform_create_window(s.program.c_str(), width, height, s.window_buffers, callbacks);
    if (s.granted_buffers != s.window_buffers)
        warn(Msg::WindowBuffersRefused,
             buffer_names(s.window_buffers & ~s.granted_buffers).c_str());
    s.width = width;
    s.height = height;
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
    platform_loop_prepare(kSignalGraceMs);
    run_init_function();
    if (s.settings.camera) apply_view_setting(*s.settings.camera);
    keep_start();
    g_kept = true;
    shots_start();
    loop_starts();
    clock_start(s.paused || fixed_step());
    start_anim_timer();
    request_redraw();
    platform_run_loop();  // returns after Escape, close or a signal
    bool kept = keep_end();
    platform_loop_done();

    bool delivered = finish_run(true) && !platform_window_destroyed();
    platform_restore_handlers();
    if (!delivered || !counted_video_ok() || !shots_ok() || !kept) return 1;
    return lp().end_requested ? lp().end_status : 0;
}

extern "C" Q4V_API void q4v_MainEnd(int status) {
    State &s = state();
    if (s.phase == Phase::Before) return warn(Msg::NotInitialised, __func__);
    if (s.phase == Phase::Over || platform_window_gone()) return warn(Msg::LoopOver, __func__);
    if (lp().end_requested) return;  // the first call's status stands
    lp().end_requested = true;
    lp().end_status = status;
    // Called while a frame is drawn, that frame is the last. Between frames
    // of a live loop (an anim step, say) the loop ends at once: GLUT draws
    // no frame for a hidden window. Frames counted or recorded are drawn
    // whatever the window's visibility, and the next is the last; so is the
    // first frame for a call made before the loop runs (init).
    if (!lp().in_frame && !fixed_step() && platform_in_loop())
        leave_loop();
    else
        request_redraw();
}
