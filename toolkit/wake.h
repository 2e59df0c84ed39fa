// Waking the main loop after a signal. GLUT checks whether its loop should
// end only between events, so a signal that lands while a callback runs
// leaves the loop asleep in its wait until the next event. A thread of the
// toolkit's own, with an X connection of its own, turns each signal into
// an X event for the window, which ends that wait. If the X server does not
// answer either (it is stopped), the loop cannot end by itself: after a
// grace period the thread ends the process.
#pragma once

#include <X11/Xlib.h>

namespace q4v {

// Starts the thread. It owns `dpy` (another connection than GLUT's) and
// wakes `window`. When the server has not answered `grace_ms` after a
// signal and the loop has not ended, it calls `give_up` on its own thread,
// which must end the process.
void wake_start(Display *dpy, Window window, int grace_ms, void (*give_up)());

// From a signal handler (only async-signal-safe calls).
void wake_signal();

// The loop has ended: stops the thread. Its connection is closed unless the
// server never answered, in which case it is left alone.
void wake_stop();

}  // namespace q4v
