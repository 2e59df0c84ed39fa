// The loop's requests (loop_requests.h). Owns the settling frames still to
// draw and the paste watch's timer; calls the handlers the loop registered,
// the platform door (its loop, timers and full screen) and the core's
// clock and state.
#include "loop_requests.h"

#include "callbacks_ran.h"
#include "clock.h"
#include "platform/platform.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

struct LoopRequests {
    LoopHandlers handlers{};
    // Frames still to draw after an event: Dear ImGui settles its layout
    // (auto sizes, hover states) over a frame or two.
    int settle_frames = 0;
    bool paste_watch = false;  // a timer looks for a paste's answer
};
LoopRequests g_requests;
const bool g_requests_reset = on_reset([] { g_requests = LoopRequests{}; });

bool loop_open() {
    Phase p = state().phase;
    return p == Phase::Open || p == Phase::Running;
}

void on_paste_watch(int) {
    g_requests.paste_watch = false;
    if (state().phase != Phase::Running || !platform_in_loop()) return;
    if (g_requests.handlers.paste_step && g_requests.handlers.paste_step()) paste_watch_start();
}

}  // namespace

void set_loop_handlers(const LoopHandlers &handlers) { g_requests.handlers = handlers; }

void request_redraw() {
    if (!loop_open()) return;
    g_requests.settle_frames = 2;
    if (g_requests.handlers.post_redisplay) g_requests.handlers.post_redisplay();
}

void request_frame() {
    if (!loop_open()) return;
    if (g_requests.handlers.post_redisplay) g_requests.handlers.post_redisplay();
}

void leave_loop() { platform_leave_loop(); }

void animation_changed() {
    clock_sync(state().paused || fixed_step());
    if (g_requests.handlers.start_anim_timer) g_requests.handlers.start_anim_timer();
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

void toggle_fullscreen() { platform_toggle_fullscreen(); }

void paste_watch_start() {
    if (g_requests.paste_watch || state().phase != Phase::Running || !platform_in_loop()) return;
    g_requests.paste_watch = true;
    platform_timer(10, on_paste_watch, 0);
}

int settle_frames() { return g_requests.settle_frames; }

void take_settle_frame() {
    if (g_requests.settle_frames > 0) --g_requests.settle_frames;
}

}  // namespace q4v
