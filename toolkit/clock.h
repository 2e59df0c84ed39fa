// The animation clock behind q4v_GetTime: real seconds while the animation
// runs freely, whole steps of 1/60 s in fixed-step runs and for F6.
#pragma once

namespace q4v {

// The loop starts: the clock starts at 0, running unless `stopped`.
void clock_start(bool stopped);
// The clock runs unless `stopped` (paused, or frames are stepped).
void clock_sync(bool stopped);
// One step of 1/60 s.
void clock_step();
double clock_seconds();

// While frames are recorded or counted, the animation (and a camera flight)
// advances one step per frame instead of with the clock, so that the result
// is the same on every run.
bool fixed_step();
// The steady clock, in milliseconds: for pacing and timing, never the
// animation's time.
double now_ms();

}  // namespace q4v
