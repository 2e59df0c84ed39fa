// Waking the main loop after a signal, from a thread of its own (see wake.h),
// a part of the platform door. Owns one record, g_wake; calls Xlib only.
#include "platform/wake.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "thread_owner.h"

namespace q4v {
namespace {

// Everything the wake-up keeps, in one record outside the toolkit's state
// record: the signal handler and the wake-up thread read and write it
// while the loop's thread runs, so its parts are the handler's volatile
// file descriptor, atomics, or set only while no thread of the toolkit's
// own runs. The channel: one byte on the pipe per signal ('s') or for the
// stop ('q'); back from the thread comes only the call of give_up.
struct Wake {
    int pipe[2] = {-1, -1};
    volatile sig_atomic_t write_fd = -1;  // what the handler writes to
    Display *dpy = nullptr;
    Window window = 0;
    std::atomic<bool> answered{false};
    std::atomic<bool> asked{false};  // a wake-up went out and waits for the server's answer
    // The window may be gone by the time the wake-up reaches the server
    // (the loop ended on its own meanwhile): errors on this connection mean
    // nothing. The connection the handler ignores is kept apart from dpy,
    // which wake_stop clears while a wake-up may still be under way on it.
    XErrorHandler previous_handler = nullptr;
    std::atomic<Display *> quiet_dpy{nullptr};
    // Starts and joins the thread; made after everything the thread uses,
    // so destroyed before it.
    ThreadOwner thread{wake_stop};
};
Wake g_wake;

constexpr char kSignal = 's', kStop = 'q';

int on_x_error(Display *dpy, XErrorEvent *ev) {
    if (dpy == g_wake.quiet_dpy) return 0;
    return g_wake.previous_handler ? g_wake.previous_handler(dpy, ev) : 0;
}

// Sends the window an event that GLUT reads and drops, then waits for the
// server to have handled it. Blocks for ever on a stopped server, which is
// why it has a thread of its own. The thread may start after the loop has
// ended and wake_stop has let go of the globals: it works only on the
// connection and window it was started with, which stay open for it.
void send_wake(Display *dpy, Window window) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy, "Q4V_WAKE", False);
    ev.xclient.format = 32;
    XSendEvent(dpy, window, False, NoEventMask, &ev);
    XSync(dpy, False);
    g_wake.answered = true;
}

// Waits for a byte on the pipe for up to `ms` (for ever if negative); 0 on
// timeout.
char next_byte(int ms) {
    pollfd p{g_wake.pipe[0], POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return 0;
        char c = 0;
        ssize_t n = ::read(g_wake.pipe[0], &c, 1);
        if (n == 1) return c;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return kStop;
    }
}

void watch(int grace_ms, void (*give_up)()) {
    char c = next_byte(-1);
    if (c != kSignal) return;
    g_wake.asked = true;
    std::thread(send_wake, g_wake.dpy, g_wake.window).detach();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
    for (;;) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        c = next_byte(g_wake.answered ? -1 : std::max(left, 0));
        if (c == kStop) return;
        // The server answered: the loop is only busy and ends after the
        // current callback. It did not: nothing can reach the loop any more.
        if (c == 0 && !g_wake.answered) return give_up();
    }
}

}  // namespace

void wake_start(Display *dpy, Window window, int grace_ms, void (*give_up)()) {
    if (g_wake.thread.running() || ::pipe2(g_wake.pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_wake.dpy = dpy;
    g_wake.window = window;
    g_wake.quiet_dpy = dpy;
    g_wake.previous_handler = XSetErrorHandler(on_x_error);
    g_wake.thread.start(watch, grace_ms, give_up);
    g_wake.write_fd = g_wake.pipe[1];
}

void wake_signal() {
    int fd = g_wake.write_fd;
    if (fd < 0) return;
    int saved = errno;
    char c = kSignal;
    ssize_t n = ::write(fd, &c, 1);
    (void)n;  // a full pipe already holds a wake-up
    errno = saved;
}

void wake_stop() {
    if (!g_wake.thread.running()) return;
    if (g_wake.thread.is_current()) {  // never from give_up, which only flags; kept safe
        g_wake.write_fd = -1;
        g_wake.thread.detach();
        return;
    }
    g_wake.write_fd = -1;
    char c = kStop;
    // The thread drains the pipe, so a full one has room again soon.
    while (::write(g_wake.pipe[1], &c, 1) < 0 && (errno == EINTR || errno == EAGAIN))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_wake.thread.join();
    ::close(g_wake.pipe[1]);
    ::close(g_wake.pipe[0]);
    g_wake.pipe[0] = g_wake.pipe[1] = -1;
    // A wake-up still under way keeps its connection, and its errors quiet:
    // the handler stays (it passes every other connection's errors on to the
    // one it replaced) until the process ends.
    Display *dpy = g_wake.dpy;
    g_wake.dpy = nullptr;
    if (g_wake.asked && !g_wake.answered) return;
    g_wake.quiet_dpy = nullptr;
    XCloseDisplay(dpy);
    // The handler is put back unless another was set over it since (which
    // then calls this one, now passing everything on).
    XErrorHandler current = XSetErrorHandler(g_wake.previous_handler);
    if (current != on_x_error) XSetErrorHandler(current);
}

}  // namespace q4v
