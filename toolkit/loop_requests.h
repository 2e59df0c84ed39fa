// What any module may ask of the main loop: a frame, the loop's end, the
// animation's new state, one animation step, full screen, and a watch for
// a paste's answer. The loop (loop.cpp) registers the few handlers these
// need of it through set_loop_handlers, so that no module calls up into the
// loop; the rest goes to the platform door or the core.
#pragma once

namespace q4v {

// Asks for a frame soon, and for the frames the controls take to settle
// after it (a no-op before the loop runs).
void request_redraw();
// Asks for one frame, without the frames the controls take to settle after
// input; nothing more when one is coming.
void request_frame();
// Ends the main loop after the current event.
void leave_loop();
// The animation was paused, resumed or re-registered.
void animation_changed();
// Runs the anim function once now (the step key).
void step_animation();
void toggle_fullscreen();
// Looks for a paste's answer every few milliseconds while the loop runs,
// until the loop's paste handler says no paste waits any more.
void paste_watch_start();

// The loop's side: frames still to draw for the controls to settle after
// an event, and taking one of them.
int settle_frames();
void take_settle_frame();

struct LoopHandlers {
    void (*post_redisplay)();    // a frame when the loop next waits
    void (*start_anim_timer)();  // the anim function's pacing, if it should run
    bool (*paste_step)();        // takes a paste's answer; true while one still waits
};
void set_loop_handlers(const LoopHandlers &handlers);

}  // namespace q4v
