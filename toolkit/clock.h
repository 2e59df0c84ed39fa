// The animation clock behind q4v_GetTime: real seconds while the animation
// runs freely, whole steps of 1/60 s in fixed-step runs and for F6.
#pragma once

namespace q4v {

struct AnimationClock {
    bool started = false;
    bool running = false;  // following the steady clock
    double banked = 0.0;   // real seconds gathered before the last stop
    double since = 0.0;    // steady clock when it last started running
    long steps = 0;        // whole steps of 1/60 s
};

AnimationClock &animation_clock();

// The loop starts: the clock starts at 0, running unless `stopped`.
void clock_start(bool stopped);
// The clock runs unless `stopped` (paused, or frames are stepped).
void clock_sync(bool stopped);
// One step of 1/60 s.
void clock_step();
double clock_seconds();

}  // namespace q4v
