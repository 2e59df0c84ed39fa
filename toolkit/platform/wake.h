// Waking the main loop after a signal. GLUT checks whether its loop should
// end only between events, so a signal that lands while a callback runs
// leaves the loop asleep in its wait until the next event. A thread of the
// toolkit's own, with an X connection of its own, turns each signal into
// an X event for the window, which ends that wait. If the X server does not
// answer either (it is stopped), the loop cannot end by itself: after a
// grace period the thread says so to the platform, which ends the run on
// the loop's own thread.
#pragma once

#include <X11/Xlib.h>

namespace q4v {

// Starts the thread. It owns `dpy` (another connection than GLUT's) and
// wakes `window`. When the server has not answered `grace_ms` after a
// signal and the loop has not ended, it calls `give_up` once, on its own
// thread, and ends: `give_up` must run none of the program's code nor
// touch the loop's state (it only sets a flag and cuts the loop's
// connection, see platform.h), so that the run ends on the loop's thread.
// The channel: the signal handler and wake_stop write one byte each to a
// pipe the thread reads ('s' a signal, 'q' stop); the thread hands back
// only `give_up`'s call.
void wake_start(Display *dpy, Window window, int grace_ms, void (*give_up)());

// From a signal handler (only async-signal-safe calls).
void wake_signal();

// The loop has ended: stops the thread. Its connection is closed unless the
// server never answered, in which case it is left alone.
void wake_stop();

}  // namespace q4v
