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

}  // namespace q4v
