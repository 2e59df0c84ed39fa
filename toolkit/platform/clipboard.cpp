// The X clipboard's thread and connection: owns the CLIPBOARD selection
// and answers for it; reads what another program holds (clipboard.h). A
// part of the platform door. Owns one record, g_clip, whose thread owner
// starts and joins the thread; the loop's thread and the clipboard's meet
// only in its channel (Clipboard::shared, under its mutex, and a byte on
// its pipe). Calls Xlib and the core's text conversion.
#include "platform/clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <vector>

#include "text.h"
#include "thread_owner.h"

namespace q4v {
namespace {

using Clock = std::chrono::steady_clock;

enum class Waiting { Nothing, Utf8, String, Incr };

// Everything the clipboard keeps, in one record that lives as long as the
// library, outside the State record: its thread shares it. Each part says
// which thread may touch it.
struct Clipboard {
    // The connection: set up by clipboard_start before the thread starts,
    // taken down by clipboard_stop after it has joined; while the thread
    // runs, only the thread uses it (the atoms, windows and pipe's read end
    // are then fixed). The loop's thread writes to the pipe's write end only.
    struct Connection {
        Display *dpy = nullptr;
        Window win = 0;        // owns the selection
        Window paste_win = 0;  // asks for another owner's text
        int pipe[2] = {-1, -1};
        Atom a_clipboard = None, a_targets = None, a_utf8 = None, a_timestamp = None, a_incr = None,
             a_paste = None, a_clock = None;
        XErrorHandler previous_handler = nullptr;
        XIOErrorHandler previous_io_handler = nullptr;
    } x;
    std::atomic<bool> lost{false};  // the connection is gone (set by Xlib on the thread)
    // The connection whose errors the handlers below ignore. Xlib's
    // handlers are the process's, so they run on whichever thread meets an
    // error (the wake-up's sender too), also while the loop's thread stops
    // the clipboard: they read this, never x.dpy.
    std::atomic<Display *> quiet{nullptr};

    // The one channel between the loop's thread and the clipboard's: what
    // either hands the other, only under `mutex`. The loop's thread then
    // writes a byte to the pipe ('w' work, 'q' stop), which wakes the
    // thread; the thread's answers wait here until the loop takes them.
    std::mutex mutex;
    struct Channel {
        std::string text;  // what this program copied last
        bool copy_pending = false;
        bool owned = false;    // the selection is this program's
        long paste_asked = 0;  // numbers the requests, so a late answer is dropped
        long paste_done = 0;
        std::optional<Pasted> paste_result;  // the answer to paste_done, until taken
        bool asked_for[2] = {false, false};  // who waits for the request under way
    } shared;

    // The clipboard thread's own, never touched by another.
    struct Serving {
        Time owned_since = CurrentTime;
        Waiting waiting = Waiting::Nothing;
        bool incr_utf8 = true;
        std::string incoming;
        long request = 0;  // the request being answered
        Clock::time_point deadline;
    } own;

    // Starts and joins the thread; made after everything the thread uses,
    // so destroyed before it.
    ThreadOwner thread{clipboard_stop};
};
Clipboard g_clip;

// Requestors may vanish before the answer reaches them: errors on this
// connection are expected and mean nothing.
int on_x_error(Display *dpy, XErrorEvent *ev) {
    if (dpy == g_clip.quiet.load()) return 0;
    return g_clip.x.previous_handler ? g_clip.x.previous_handler(dpy, ev) : 0;
}

// A lost server is the loop's to report, on its own connection: this one
// only stops serving, without a word and without ending the process.
int on_io_error(Display *dpy) {
    if (dpy == g_clip.quiet.load()) return 0;
    return g_clip.x.previous_io_handler ? g_clip.x.previous_io_handler(dpy) : 0;
}

void on_io_exit(Display *, void *) { g_clip.lost = true; }

std::string to_latin1(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[i + 1] & 0x3F));
            i += 2;
        } else {
            out += '?';  // beyond ISO-8859-1
            ++i;
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

std::string from_latin1(const std::string &latin1) {
    std::string out;
    for (char ch : latin1) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

Window make_window() {
    XSetWindowAttributes wa{};
    wa.event_mask = PropertyChangeMask;
    return XCreateWindow(g_clip.x.dpy, DefaultRootWindow(g_clip.x.dpy), -10, -10, 1, 1, 0,
                         CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &wa);
}

// Ends the paste under way. One that brought no text (too long, the owner
// too slow) may leave an owner that still sends pieces, or answers late:
// the window they go to is replaced, so that they fail there rather than
// reach the next paste.
void finish_paste(std::optional<std::string> text, bool too_long = false) {
    bool large = g_clip.own.incoming.capacity() > (1 << 20) || (text && text->size() > (1 << 20));
    bool given_up = g_clip.own.waiting != Waiting::Nothing && !text;
    g_clip.own.waiting = Waiting::Nothing;
    std::string().swap(g_clip.own.incoming);
    if (given_up) {
        XDestroyWindow(g_clip.x.dpy, g_clip.x.paste_win);
        g_clip.x.paste_win = make_window();
    } else {
        XDeleteProperty(g_clip.x.dpy, g_clip.x.paste_win, g_clip.x.a_paste);
    }
    XFlush(g_clip.x.dpy);
    {
        std::lock_guard<std::mutex> lock(g_clip.mutex);
        if (g_clip.own.request == g_clip.shared.paste_asked) {
            Pasted p;
            p.text = std::move(text);
            p.too_long = too_long;
            p.for_state = g_clip.shared.asked_for[static_cast<int>(PasteFor::State)];
            p.for_field = g_clip.shared.asked_for[static_cast<int>(PasteFor::Field)];
            g_clip.shared.asked_for[0] = g_clip.shared.asked_for[1] = false;
            g_clip.shared.paste_result = std::move(p);
            g_clip.shared.paste_done = g_clip.own.request;
        }
    }
    // What a long transfer took goes back to the system, not only to the heap.
    if (large) ::malloc_trim(0);
}

// The time left to an answer, and to each piece of a long one: an owner
// that stops sending ends the paste without a word of its own.
constexpr auto kAnswerTime = std::chrono::milliseconds(1000);

// The whole of a property of ours, deleted as it is read.
bool take_property(Atom property, Atom &type, std::string &data) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *bytes = nullptr;
    if (XGetWindowProperty(g_clip.x.dpy, g_clip.x.paste_win, property, 0, 0x7fffffff, True,
                           AnyPropertyType, &actual, &format, &count, &after, &bytes) != Success) {
        return false;
    }
    type = actual;
    data.assign(reinterpret_cast<char *>(bytes), bytes ? count * (format / 8) : 0);
    if (bytes) XFree(bytes);
    return actual != None;
}

void ask(Atom target) {
    XConvertSelection(g_clip.x.dpy, g_clip.x.a_clipboard, target, g_clip.x.a_paste,
                      g_clip.x.paste_win, CurrentTime);
    XFlush(g_clip.x.dpy);
}

void on_selection_notify(const XSelectionEvent &ev) {
    if (g_clip.own.waiting != Waiting::Utf8 && g_clip.own.waiting != Waiting::String) return;
    if (ev.property == None) {
        // The owner has no UTF-8: plain ISO-8859-1 text, then.
        if (g_clip.own.waiting == Waiting::Utf8) {
            g_clip.own.waiting = Waiting::String;
            ask(XA_STRING);
        } else {
            finish_paste(std::nullopt);
        }
        return;
    }
    Atom type = None;
    std::string data;
    if (!take_property(ev.property, type, data)) return finish_paste(std::nullopt);
    if (type == g_clip.x.a_incr) {
        // Sent in pieces, each put into the property once it is deleted.
        g_clip.own.incr_utf8 = g_clip.own.waiting == Waiting::Utf8;
        g_clip.own.waiting = Waiting::Incr;
        g_clip.own.incoming.clear();
        g_clip.own.deadline = Clock::now() + kAnswerTime;
        XFlush(g_clip.x.dpy);
        return;
    }
    if (data.size() > kMaxPaste) return finish_paste(std::nullopt, true);
    finish_paste(type == XA_STRING ? from_latin1(data) : to_utf8(data.c_str()));
}

void on_property_notify(const XPropertyEvent &ev) {
    if (ev.window == g_clip.x.win && ev.atom == g_clip.x.a_clock && g_clip.shared.copy_pending) {
        // A time to own the selection from, as the server gives it.
        {
            std::lock_guard<std::mutex> lock(g_clip.mutex);
            g_clip.shared.copy_pending = false;
        }
        XSetSelectionOwner(g_clip.x.dpy, g_clip.x.a_clipboard, g_clip.x.win, ev.time);
        bool owned = XGetSelectionOwner(g_clip.x.dpy, g_clip.x.a_clipboard) == g_clip.x.win;
        if (owned) g_clip.own.owned_since = ev.time;
        std::lock_guard<std::mutex> lock(g_clip.mutex);
        g_clip.shared.owned = owned;
        return;
    }
    if (ev.window == g_clip.x.paste_win && ev.atom == g_clip.x.a_paste &&
        ev.state == PropertyNewValue && g_clip.own.waiting == Waiting::Incr) {
        Atom type = None;
        std::string piece;
        if (!take_property(g_clip.x.a_paste, type, piece)) return finish_paste(std::nullopt);
        if (!piece.empty()) {
            // An owner may send pieces for ever: past the limit the
            // transfer ends here, its memory freed.
            if (g_clip.own.incoming.size() + piece.size() > kMaxPaste)
                return finish_paste(std::nullopt, true);
            g_clip.own.incoming += piece;
            g_clip.own.deadline = Clock::now() + kAnswerTime;
            XFlush(g_clip.x.dpy);
            return;
        }
        std::string all = g_clip.own.incoming;
        finish_paste(g_clip.own.incr_utf8 ? to_utf8(all.c_str()) : from_latin1(all));
    }
}

void on_selection_request(const XSelectionRequestEvent &req) {
    XSelectionEvent ev{};
    ev.type = SelectionNotify;
    ev.display = g_clip.x.dpy;
    ev.requestor = req.requestor;
    ev.selection = req.selection;
    ev.target = req.target;
    ev.time = req.time;
    // Obsolete clients name no property: the target's name is used.
    Atom property = req.property == None ? req.target : req.property;
    ev.property = None;
    std::string text;
    bool owned;
    {
        std::lock_guard<std::mutex> lock(g_clip.mutex);
        owned = g_clip.shared.owned;
        text = g_clip.shared.text;
    }
    // What fits in one request; longer texts are not offered.
    long room =
        std::max(XExtendedMaxRequestSize(g_clip.x.dpy), XMaxRequestSize(g_clip.x.dpy)) * 4 - 256;
    if (owned && req.selection == g_clip.x.a_clipboard) {
        if (req.target == g_clip.x.a_targets) {
            Atom targets[] = {g_clip.x.a_targets, g_clip.x.a_timestamp, g_clip.x.a_utf8, XA_STRING};
            XChangeProperty(g_clip.x.dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(targets), 4);
            ev.property = property;
        } else if (req.target == g_clip.x.a_timestamp) {
            long time = static_cast<long>(g_clip.own.owned_since);
            XChangeProperty(g_clip.x.dpy, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(&time), 1);
            ev.property = property;
        } else if (req.target == g_clip.x.a_utf8 || req.target == XA_STRING) {
            std::string data = req.target == XA_STRING ? to_latin1(text) : text;
            if (static_cast<long>(data.size()) <= room) {
                XChangeProperty(g_clip.x.dpy, req.requestor, property, req.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char *>(data.data()),
                                static_cast<int>(data.size()));
                ev.property = property;
            }
        }
    }
    XSendEvent(g_clip.x.dpy, req.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&ev));
    XFlush(g_clip.x.dpy);
}

void handle(XEvent &ev) {
    switch (ev.type) {
    case SelectionRequest: on_selection_request(ev.xselectionrequest); break;
    case SelectionNotify: on_selection_notify(ev.xselection); break;
    case PropertyNotify: on_property_notify(ev.xproperty); break;
    case SelectionClear:
        if (ev.xselectionclear.selection == g_clip.x.a_clipboard) {
            std::lock_guard<std::mutex> lock(g_clip.mutex);
            g_clip.shared.owned = false;
        }
        break;
    default: break;
    }
}

constexpr char kWork = 'w', kStop = 'q';

void serve() {
    pollfd fds[2] = {{ConnectionNumber(g_clip.x.dpy), POLLIN, 0}, {g_clip.x.pipe[0], POLLIN, 0}};
    while (!g_clip.lost) {
        while (!g_clip.lost && XPending(g_clip.x.dpy)) {
            XEvent ev;
            XNextEvent(g_clip.x.dpy, &ev);
            handle(ev);
        }
        int wait_ms = -1;
        if (g_clip.own.waiting != Waiting::Nothing) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(g_clip.own.deadline -
                                                                              Clock::now());
            if (left.count() <= 0) {
                finish_paste(std::nullopt);
                continue;
            }
            wait_ms = static_cast<int>(left.count()) + 1;
        }
        if (g_clip.lost) return;
        int r = ::poll(fds, 2, wait_ms);
        if (r < 0 && errno != EINTR) return;
        // Xlib finds out on its next read, through on_io_exit.
        if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR))) XPending(g_clip.x.dpy);
        if (r <= 0 || !(fds[1].revents & POLLIN)) continue;
        char c = 0;
        while (::read(g_clip.x.pipe[0], &c, 1) == 1)
            if (c == kStop) return;
        bool copy = false;
        long paste = 0;
        {
            std::lock_guard<std::mutex> lock(g_clip.mutex);
            copy = g_clip.shared.copy_pending;
            if (g_clip.shared.paste_asked != g_clip.shared.paste_done &&
                g_clip.shared.paste_asked != g_clip.own.request)
                paste = g_clip.shared.paste_asked;
        }
        if (copy) {
            // Appending nothing makes the server tell the time.
            XChangeProperty(g_clip.x.dpy, g_clip.x.win, g_clip.x.a_clock, XA_STRING, 8,
                            PropModeAppend, nullptr, 0);
            XFlush(g_clip.x.dpy);
        }
        if (paste) {
            g_clip.own.request = paste;
            g_clip.own.waiting = Waiting::Utf8;
            g_clip.own.incoming.clear();
            g_clip.own.deadline = Clock::now() + kAnswerTime;
            XDeleteProperty(g_clip.x.dpy, g_clip.x.paste_win, g_clip.x.a_paste);
            ask(g_clip.x.a_utf8);
        }
    }
}

void poke(char c) {
    while (::write(g_clip.x.pipe[1], &c, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool clipboard_start() {
    if (g_clip.thread.running()) return true;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    if (::pipe2(g_clip.x.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(dpy);
        return false;
    }
    g_clip.x.dpy = dpy;
    g_clip.quiet = dpy;
    ::fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    g_clip.x.a_clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    g_clip.x.a_targets = XInternAtom(dpy, "TARGETS", False);
    g_clip.x.a_utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    g_clip.x.a_timestamp = XInternAtom(dpy, "TIMESTAMP", False);
    g_clip.x.a_incr = XInternAtom(dpy, "INCR", False);
    g_clip.x.a_paste = XInternAtom(dpy, "Q4V_PASTE", False);
    g_clip.x.a_clock = XInternAtom(dpy, "Q4V_CLOCK", False);
    g_clip.x.win = make_window();
    g_clip.x.paste_win = make_window();
    XFlush(dpy);
    g_clip.x.previous_handler = XSetErrorHandler(on_x_error);
    g_clip.lost = false;
    g_clip.x.previous_io_handler = XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(dpy, on_io_exit, nullptr);
    g_clip.thread.start(serve);
    return true;
}

void clipboard_stop() {
    if (!g_clip.thread.running()) return;
    poke(kStop);
    g_clip.thread.join();
    ::close(g_clip.x.pipe[0]);
    ::close(g_clip.x.pipe[1]);
    g_clip.x.pipe[0] = g_clip.x.pipe[1] = -1;
    if (!g_clip.lost) {
        XDestroyWindow(g_clip.x.dpy, g_clip.x.win);
        XDestroyWindow(g_clip.x.dpy, g_clip.x.paste_win);
        XCloseDisplay(g_clip.x.dpy);
    }
    g_clip.x.dpy = nullptr;
    g_clip.quiet = nullptr;
    // Each handler is put back unless another was set over it since (which
    // then calls this one, now passing everything on).
    XErrorHandler error = XSetErrorHandler(g_clip.x.previous_handler);
    if (error != on_x_error) XSetErrorHandler(error);
    XIOErrorHandler io = XSetIOErrorHandler(g_clip.x.previous_io_handler);
    if (io != on_io_error) XSetIOErrorHandler(io);
    std::lock_guard<std::mutex> lock(g_clip.mutex);
    g_clip.shared.owned = false;
    g_clip.shared.paste_done = g_clip.shared.paste_asked;
    g_clip.shared.paste_result.reset();
    g_clip.shared.asked_for[0] = g_clip.shared.asked_for[1] = false;
}

void clipboard_copy(const std::string &utf8) {
    if (!g_clip.thread.running()) return;
    {
        std::lock_guard<std::mutex> lock(g_clip.mutex);
        g_clip.shared.text = utf8;
        g_clip.shared.copy_pending = true;
    }
    poke(kWork);
}

std::optional<std::string> clipboard_own_text() {
    if (!g_clip.thread.running()) return std::nullopt;
    std::lock_guard<std::mutex> lock(g_clip.mutex);
    // A pending copy is ours too, about to be owned.
    if (g_clip.shared.owned || g_clip.shared.copy_pending) return g_clip.shared.text;
    return std::nullopt;
}

bool clipboard_ask(PasteFor who) {
    if (!g_clip.thread.running() || g_clip.lost) return false;
    bool ask = false;
    {
        std::lock_guard<std::mutex> lock(g_clip.mutex);
        g_clip.shared.asked_for[static_cast<int>(who)] = true;
        // Our own text needs no trip to the server.
        if (g_clip.shared.owned || g_clip.shared.copy_pending) {
            Pasted p;
            p.text = g_clip.shared.text;
            p.for_state = g_clip.shared.asked_for[static_cast<int>(PasteFor::State)];
            p.for_field = g_clip.shared.asked_for[static_cast<int>(PasteFor::Field)];
            g_clip.shared.asked_for[0] = g_clip.shared.asked_for[1] = false;
            g_clip.shared.paste_done = ++g_clip.shared.paste_asked;
            g_clip.shared.paste_result = std::move(p);
        } else if (g_clip.shared.paste_asked == g_clip.shared.paste_done) {
            ++g_clip.shared.paste_asked;  // else the request under way answers this ask too
            ask = true;
        }
    }
    if (ask) poke(kWork);
    return true;
}

namespace {
// A connection lost meanwhile answers what was asked with nothing.
void answer_if_lost() {
    if (!g_clip.lost || g_clip.shared.paste_asked == g_clip.shared.paste_done) return;
    Pasted p;
    p.for_state = g_clip.shared.asked_for[static_cast<int>(PasteFor::State)];
    p.for_field = g_clip.shared.asked_for[static_cast<int>(PasteFor::Field)];
    g_clip.shared.asked_for[0] = g_clip.shared.asked_for[1] = false;
    g_clip.shared.paste_done = g_clip.shared.paste_asked;
    g_clip.shared.paste_result = std::move(p);
}
}  // namespace

bool clipboard_asking() {
    std::lock_guard<std::mutex> lock(g_clip.mutex);
    answer_if_lost();
    return g_clip.shared.paste_asked != g_clip.shared.paste_done ||
           g_clip.shared.paste_result.has_value();
}

std::optional<Pasted> clipboard_answer() {
    std::lock_guard<std::mutex> lock(g_clip.mutex);
    answer_if_lost();
    std::optional<Pasted> answer;
    answer.swap(g_clip.shared.paste_result);
    return answer;
}

}  // namespace q4v
