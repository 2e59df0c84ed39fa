// The platform door: everything that talks to the windowing system (GLUT
// and X here) is behind these functions, so that another backend could
// stand beside this one. The window and the loop's wait are the platform's;
// what a frame draws and when it is drawn are the loop's (loop.cpp), which
// hands over the functions the platform's callbacks reach. Input reaches
// the loop already translated: buttons in Dear ImGui's numbering (0 left,
// 1 right, 2 middle), modifiers as Q4V_MOD_ bits, special keys in GLUT's
// numbering, which the toolkit uses throughout.
//
// Everything here runs on the loop's thread, except where a function says
// otherwise. The wake-up thread (wake.h) and the clipboard's thread
// (clipboard.h) are the platform's too, each with its own connection.
#pragma once

#include <utility>

namespace q4v {

// What the platform calls into the loop with; none may be null.
struct PlatformCallbacks {
    void (*display)();  // draw a frame now
    void (*reshape)(int width, int height);
    void (*character)(unsigned char c, bool down, int mods);
    void (*special)(int key, bool down, int mods);
    void (*button)(int button, bool down, int x, int y, int mods);
    void (*drag)(int x, int y);   // a move with a button down
    void (*hover)(int x, int y);  // a move with no button down
    void (*wheel)(int direction, int x, int y, int mods);
    // The window is closing (the close button, or GLUT ending): its GL
    // context is still current.
    void (*close)();
    // The X server stopped answering after a signal (see
    // platform_loop_prepare): called once, on the loop's thread, from the
    // platform's I/O error handler; it ends the run as far as it can
    // without the server and ends the process.
    void (*no_answer)();
};

// Standard streams: a program started with one closed gets /dev/null on it,
// before any X connection could take its number (also done as the library
// loads).
void platform_open_standard_streams();

// A write to an X server that has gone away comes back as an error instead
// of a SIGPIPE (unless the program set its own); put back at the end.
void platform_ignore_broken_pipe();

// Opens the first connection to the display; false when there is none.
// The connection stays open for the wake-up thread.
bool platform_open_display();
// The screen's scale for the controls (Xft.dpi, else the screen's size);
// after platform_open_display.
float platform_screen_scale();
// The largest window the display can make and draw into, asked only for
// windows larger than the screen.
std::pair<int, int> platform_max_window_size(int width, int height);

// Creates the window with the Q4V_ buffers `buffers` where the display has
// them, makes its GL context current and registers `callbacks`. Returns
// the Q4V_ buffers the window really has.
int platform_create_window(const char *title, int width, int height, int buffers,
                           const PlatformCallbacks &callbacks);

// The loop's thread is about to run the loop: starts the wake-up thread
// (signals end the loop's wait, even inside a callback) and takes SIGINT,
// SIGTERM and SIGHUP. If the X server does not answer a signal's wake-up
// within `grace_ms`, the loop's connection is cut, so that the loop's
// thread, wherever it waits for the server, meets the I/O error and calls
// callbacks.no_answer.
void platform_loop_prepare(int grace_ms);
// Runs the loop until something ends it (platform_leave_loop, a signal,
// the close button); returns at once when a signal came before it ran.
void platform_run_loop();
// The loop has returned: stops the wake-up thread.
void platform_loop_done();
// The run is over: the signal handlers, SIGPIPE's and X's I/O error
// handler are put back as the program had them.
void platform_restore_handlers();

// Ends the loop after the current event.
void platform_leave_loop();
// Marks the loop as ending without asking GLUT (the program's exit()
// while the loop runs): a later signal then never calls into GLUT.
void platform_loop_abandoned();
// The loop runs and nothing has asked it to end yet.
bool platform_in_loop();
// A signal came since the loop was prepared.
bool platform_signalled();
// The window is closed (GLUT destroyed it, or another client did).
bool platform_window_gone();
// Another client destroyed the window (the run then fails).
bool platform_window_destroyed();
// Whether the window has the keyboard focus, asked of the server; true
// when there is no telling (the focus follows the pointer, or no window).
bool platform_window_focused();
// The number of the key that types the Latin-1 character `c`, or 0.
int platform_key_code(int c);
// Key repeats come as presses alone, without the releases between them.
void platform_detectable_auto_repeat();
// Whether the window has the keyboard focus; true when there is no telling
// (the focus follows the pointer, or no window).
bool platform_window_focused();

// Asks for a display callback when the loop next waits.
void platform_post_redisplay();
// Makes the window current again (before a frame drawn from a timer).
void platform_select_window();
void platform_swap_buffers();
void platform_toggle_fullscreen();
// Calls `fn(value)` once after `ms` milliseconds, from the loop.
void platform_timer(unsigned ms, void (*fn)(int), int value);
// Milliseconds since the window system was set up, for the loop's pacing.
double platform_elapsed_ms();

// For a wait inside a frame (for the video encoder, say): how many times
// so far a signal, Escape (while it quits) or the window's close button
// asked the program to end. Escape and the close button are counted only
// with `look_at_x`: they are then taken out of X's queue, other events
// stay queued, and the loop ends after the current event.
unsigned quit_requests(bool look_at_x);

}  // namespace q4v
