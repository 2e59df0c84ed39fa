// How a run ends, and what may stall its loop: a program's exit() from its
// callbacks, another client destroying the window, pastes from clipboard
// owners that never answer or never stop sending, and input storms.
#include <gtest/gtest.h>
// After GoogleTest, whose headers Xlib's macros break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "xharness.h"

#ifndef ENDING_PROBE
#error "ENDING_PROBE must name the probe program"
#endif

namespace {

namespace fs = std::filesystem;
using xh::lines;
using xh::now_s;

std::string fresh_dir() { return xh::fresh_dir(ENDING_SCRATCH); }

struct Probe : xh::App {
    explicit Probe(const std::vector<std::string> &args,
                   const std::map<std::string, std::string> &env = {})
        : xh::App(ENDING_PROBE, args, env) {}
    long draws() {
        long n = 0;
        for (const std::string &l : lines(out()))
            if (l.rfind("draw ", 0) == 0) n = std::atol(l.c_str() + 5);
        return n;
    }
    int count_out(const std::string &line) {
        int n = 0;
        for (const std::string &l : lines(out())) n += l == line;
        return n;
    }
    // Waits for the n-th stdout line `line`; false at the ceiling.
    bool wait_out(const std::string &line, int n, double timeout_s) {
        double deadline = now_s() + timeout_s;
        while (count_out(line) < n && now_s() < deadline && running()) xh::pause_ms(5);
        return count_out(line) >= n;
    }
    bool wait_err(const std::string &start, double timeout_s) {
        double deadline = now_s() + timeout_s;
        for (;;) {
            for (const std::string &l : lines(err()))
                if (l.rfind(start, 0) == 0) return true;
            if (now_s() > deadline || !running()) return false;
            xh::pause_ms(10);
        }
    }
    int lines_starting(const std::string &start) {
        int n = 0;
        for (const std::string &l : lines(err())) n += l.rfind(start, 0) == 0;
        return n;
    }
};

// Resident memory of a process, in MiB; -1 if it cannot be read.
double rss_mib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        std::getline(in, key);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// exit() from the program's callbacks ends with the program's status.

struct ExitCase {
    const char *where;
    int status;
};

class ExitFrom : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitFrom, EndsWithTheProgramsStatus) {
    const ExitCase &c = GetParam();
    Probe p({std::string("exit=") + c.where + ":" + std::to_string(c.status)});
    ASSERT_TRUE(p.wait_window());
    xh::Image shot = p.grab_settled();
    shot.save_png(xh::artifact_path(xh::test_name() + ".png"));
    std::string where = c.where;
    if (where == "change") {
        p.click(26, 26);  // the switch "quit", first of the controls
    } else if (where == "button") {
        p.click(48, 51);  // the button "quit now", under it
    } else {
        p.key("x");
    }
    int status = p.wait_exit(20);
    EXPECT_EQ(status, c.status) << p.err();
    EXPECT_EQ(p.err().find("terminate called"), std::string::npos) << p.err();
    // The program chose to end: its exit function is its own to call.
    EXPECT_EQ(p.count_out("probe exit"), 0);
}

INSTANTIATE_TEST_SUITE_P(, ExitFrom,
                         ::testing::Values(ExitCase{"key", 7}, ExitCase{"draw", 0},
                                           ExitCase{"draw", 3}, ExitCase{"change", 4},
                                           ExitCase{"button", 5}),
                         [](const auto &info) {
                             return std::string(info.param.where) + "_" +
                                    std::to_string(info.param.status);
                         });

// A take under way when the program calls exit() is finished and kept.
TEST(ExitFromDraw, FinishesTheTakeUnderWay) {
    if (xh::run_on_display({"sh", "-c", "command -v ffmpeg"}) != 0) GTEST_SKIP() << "no ffmpeg";
    std::string dir = fresh_dir();
    Probe p({"exit=draw:6"}, {{"Q4V_CAPTURE_DIR", dir}, {"Q4V_RECORD", "mp4"}});
    ASSERT_TRUE(p.wait_window());
    p.key("F7");
    ASSERT_TRUE(p.wait_err("ending_probe: recording a video into ", 20)) << p.err();
    xh::pause_ms(300);
    p.key("x");
    EXPECT_EQ(p.wait_exit(30), 6) << p.err();
    EXPECT_EQ(p.lines_starting("ending_probe: recorded "), 1) << p.err();
    long videos = 0;
    for (const auto &e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        EXPECT_NE(name[0], '.') << "a temporary file stayed: " << name;
        if (e.path().extension() == ".mp4" && fs::file_size(e.path()) > 0) ++videos;
    }
    EXPECT_EQ(videos, 1);
}

// ---------------------------------------------------------------------------
// Another client destroying the window ends the run as the close button
// does: the exit function, one line, status 1.

class WindowDestroyed : public ::testing::TestWithParam<bool> {};

TEST_P(WindowDestroyed, ByAnotherClientEndsTheRun) {
    bool recording = GetParam();
    if (recording && xh::run_on_display({"sh", "-c", "command -v ffmpeg"}) != 0)
        GTEST_SKIP() << "no ffmpeg";
    std::string dir = fresh_dir();
    Probe p({}, {{"Q4V_CAPTURE_DIR", dir}, {"Q4V_RECORD", "mp4"}});
    ASSERT_TRUE(p.wait_window());
    if (recording) {
        p.key("F7");
        ASSERT_TRUE(p.wait_err("ending_probe: recording a video into ", 20)) << p.err();
        xh::pause_ms(300);
    }
    double t0 = now_s();
    ASSERT_EQ(xh::run_on_display({"xdotool", "windowclose", std::to_string(p.window())}), 0);
    int status = p.wait_exit(20);
    std::printf("ended %.3f s after the window was destroyed\n", now_s() - t0);
    if (status == -1) {
        // Still running with no window: a signal must still end it cleanly.
        ::kill(p.pid(), SIGTERM);
        status = p.wait_exit(10);
        ADD_FAILURE() << "still running after its window was destroyed; then status " << status;
    }
    EXPECT_EQ(status, 1) << p.err();
    EXPECT_EQ(p.lines_starting("ending_probe: the window was destroyed by another program; ending"),
              1)
        << p.err();
    EXPECT_EQ(p.count_out("probe exit"), 1);
    if (recording) {
        // The take cannot be finished without the window's last frame:
        // what was kept is said either way, and nothing half-written stays.
        EXPECT_EQ(p.lines_starting("ending_probe: recorded ") +
                      p.lines_starting("ending_probe: no video was kept"),
                  1)
            << p.err();
        for (const auto &e : fs::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
}

INSTANTIATE_TEST_SUITE_P(, WindowDestroyed, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "recording" : "idle"; });

// ---------------------------------------------------------------------------
// Clipboard owners of the test's own, on a connection of their own.

enum class Owner { Silent, EndlessPieces, Answers };

class ClipboardOwner {
public:
    explicit ClipboardOwner(Owner kind, std::string text = "") : kind_(kind), text_(text) {
        // A reader that gives up replaces its window: what is still sent
        // there fails, as it should.
        previous_ = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        d_ = XOpenDisplay(xh::display().c_str());
        w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
        incr_ = XInternAtom(d_, "INCR", False);
        XSetSelectionOwner(d_, clipboard_, w_, CurrentTime);
        XSync(d_, False);
        thread_ = std::thread([this] { serve(); });
    }
    ~ClipboardOwner() {
        stop_ = true;
        thread_.join();
        XDestroyWindow(d_, w_);
        XCloseDisplay(d_);
        XSetErrorHandler(previous_);
    }
    bool owns() { return XGetSelectionOwner(d_, clipboard_) == w_; }
    long requests() const { return requests_; }
    double sent_mib() const { return sent_ / 1048576.0; }

private:
    // The text, as whatever was asked for (the toolkit asks UTF8_STRING).
    void answer(const XSelectionRequestEvent &r) {
        XChangeProperty(d_, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text_.data()),
                        static_cast<int>(text_.size()));
        XSelectionEvent n{};
        n.type = SelectionNotify;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = r.property;
        n.time = r.time;
        XSendEvent(d_, r.requestor, False, 0, reinterpret_cast<XEvent *>(&n));
        XFlush(d_);
    }
    void serve() {
        std::string piece(1 << 20, 'a');
        while (!stop_) {
            while (XPending(d_)) {
                XEvent ev;
                XNextEvent(d_, &ev);
                if (ev.type == SelectionRequest) {
                    ++requests_;
                    if (kind_ == Owner::Silent) continue;  // never answers
                    const XSelectionRequestEvent &r = ev.xselectionrequest;
                    if (kind_ == Owner::Answers) {
                        answer(r);
                        continue;
                    }
                    requestor_ = r.requestor;
                    property_ = r.property;
                    XSelectInput(d_, requestor_, PropertyChangeMask);
                    long size = 1L << 30;
                    XChangeProperty(d_, requestor_, property_, incr_, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char *>(&size), 1);
                    XSelectionEvent n{};
                    n.type = SelectionNotify;
                    n.requestor = r.requestor;
                    n.selection = r.selection;
                    n.target = r.target;
                    n.property = r.property;
                    n.time = r.time;
                    XSendEvent(d_, r.requestor, False, 0, reinterpret_cast<XEvent *>(&n));
                    XFlush(d_);
                } else if (ev.type == PropertyNotify && ev.xproperty.window == requestor_ &&
                           ev.xproperty.atom == property_ && ev.xproperty.state == PropertyDelete) {
                    // Pieces for ever, but for a ceiling that spares the
                    // machine should the reader never stop.
                    if (sent_ > (256L << 20)) continue;
                    XChangeProperty(d_, requestor_, property_, XA_STRING, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(piece.data()),
                                    static_cast<int>(piece.size()));
                    sent_ += static_cast<long>(piece.size());
                    XFlush(d_);
                }
            }
            xh::pause_ms(1);
        }
    }
    Owner kind_;
    std::string text_;
    XErrorHandler previous_ = nullptr;
    Display *d_ = nullptr;
    Window w_ = 0, requestor_ = 0;
    Atom clipboard_ = 0, incr_ = 0, property_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long> requests_{0}, sent_{0};
};

// Keys sent together, without waiting for the program between them.
void burst_keys(const std::string &keysym, int times, bool ctrl) {
    Display *d = XOpenDisplay(xh::display().c_str());
    KeyCode k = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
    KeyCode c = XKeysymToKeycode(d, XK_Control_L);
    for (int i = 0; i < times; ++i) {
        if (ctrl) XTestFakeKeyEvent(d, c, True, CurrentTime);
        XTestFakeKeyEvent(d, k, True, CurrentTime);
        XTestFakeKeyEvent(d, k, False, CurrentTime);
        if (ctrl) XTestFakeKeyEvent(d, c, False, CurrentTime);
        XFlush(d);
        xh::pause_ms(40);
    }
    XCloseDisplay(d);
}

// Pastes from an owner that never answers leave the loop answering: a key
// typed after twenty of them, and Escape, act at once.
TEST(Paste, FromAnOwnerThatNeverAnswersStallsNoFrame) {
    Probe p({});
    ASSERT_TRUE(p.wait_window());
    ClipboardOwner owner(Owner::Silent);
    ASSERT_TRUE(owner.owns());
    p.focus();
    burst_keys("v", 20, true);
    double t0 = now_s();
    p.key("p");
    ASSERT_TRUE(p.wait_out("probe alive", 1, 30)) << p.err();
    double answered = now_s() - t0;
    std::printf("a key after 20 unanswered pastes answered in %.3f s\n", answered);
    EXPECT_LT(answered, 10.0);  // 20 s when each paste held the loop for its second
    // Pastes asked while one waits were merged into it: at most a few
    // requests reached the owner.
    std::printf("requests the owner saw: %ld\n", owner.requests());
    EXPECT_LE(owner.requests(), 6);
    burst_keys("v", 20, true);
    t0 = now_s();
    p.key("Escape");
    EXPECT_EQ(p.wait_exit(30), 0) << p.err();
    std::printf("Escape after 20 more pastes ended the run in %.3f s\n", now_s() - t0);
    EXPECT_EQ(p.count_out("probe exit"), 1);
}

TEST(Paste, ASignalCutsAPasteShort) {
    Probe p({});
    ASSERT_TRUE(p.wait_window());
    ClipboardOwner owner(Owner::Silent);
    p.focus();
    burst_keys("v", 20, true);
    // Into the pastes that waited for the first one.
    xh::pause_ms(1500);
    double t0 = now_s();
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait_exit(30), 0) << p.err();
    double ended = now_s() - t0;
    std::printf("SIGTERM after 20 pastes ended the run in %.3f s\n", ended);
    EXPECT_LT(ended, 10.0);
    EXPECT_EQ(p.count_out("probe exit"), 1);
}

// Pastes into a typed value: with an owner that never answers, the keys
// typed after them still reach the field at once; with one that answers,
// they reach it after the pasted text, as typed.
struct FieldCase {
    const char *name;
    Owner owner;
    int pastes;
    const char *typed;
    const char *then;  // n afterwards
};

class FieldPaste : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldPaste, KeepsTheFieldAnsweringAndInOrder) {
    const FieldCase &c = GetParam();
    Probe p({});
    ASSERT_TRUE(p.wait_window());
    ClipboardOwner owner(c.owner, "8");
    ASSERT_TRUE(owner.owns());
    // The field opens on n's handle with its value selected.
    p.move(293, 116);
    p.key_down("Control_L");
    p.click(293, 116);
    p.key_up("Control_L");
    double t0 = now_s();
    burst_keys("v", c.pastes, true);
    p.type(c.typed);
    p.key("Return");
    p.key("q");
    ASSERT_TRUE(p.wait_out(std::string("n=") + c.then, 1, 60)) << p.out() << p.err();
    std::printf("%d pastes and the keys after them took %.3f s\n", c.pastes, now_s() - t0);
    EXPECT_LT(now_s() - t0, 10.0);  // a second a paste when each held the loop
    p.key("Escape");
    EXPECT_EQ(p.wait_exit(20), 0);
}

// Escape, typed while a field's paste waits, gives it up with the field.
TEST(FieldPasteEscape, GivesUpThePasteAndTheField) {
    Probe p({});
    ASSERT_TRUE(p.wait_window());
    ClipboardOwner owner(Owner::Silent);
    p.move(293, 116);
    p.key_down("Control_L");
    p.click(293, 116);
    p.key_up("Control_L");
    double t0 = now_s();
    burst_keys("v", 1, true);
    p.key("Escape");
    p.key("q");
    ASSERT_TRUE(p.wait_out("n=50", 1, 30)) << p.out() << p.err();
    double took = now_s() - t0;
    // A figure only: the paste would have ended by itself after its second.
    std::printf("Escape gave up the paste in %.3f s\n", took);
    EXPECT_TRUE(p.running());
    p.key("Escape");
    EXPECT_EQ(p.wait_exit(20), 0);
}

INSTANTIATE_TEST_SUITE_P(, FieldPaste,
                         ::testing::Values(FieldCase{"silent", Owner::Silent, 20, "17", "17"},
                                           FieldCase{"answering", Owner::Answers, 1, "5", "85"},
                                           FieldCase{"answering_twice", Owner::Answers, 2, "",
                                                     "88"}),
                         [](const auto &info) { return std::string(info.param.name); });

// An owner sending pieces for ever: the transfer ends at the limit, its
// memory is given back and one line says so.
TEST(Paste, EndlessPiecesEndAtTheLimit) {
    Probe p({});
    ASSERT_TRUE(p.wait_window());
    double before = rss_mib(p.pid());
    ClipboardOwner owner(Owner::EndlessPieces);
    p.key("v", false, true);
    double peak = before;
    double deadline = now_s() + 60;
    bool said = false;
    while (now_s() < deadline && p.running() && !said) {
        peak = std::max(peak, rss_mib(p.pid()));
        said = p.lines_starting(
                   "ending_probe: Ctrl+V: the clipboard's text is longer than 64 "
                   "MiB; nothing pasted") == 1;
        xh::pause_ms(20);
    }
    std::printf("memory %.0f MiB before, peak %.0f MiB; the owner sent %.0f MiB\n", before, peak,
                owner.sent_mib());
    ASSERT_TRUE(said) << p.err();
    xh::pause_ms(300);
    double after = rss_mib(p.pid());
    std::printf("memory %.0f MiB after the paste ended\n", after);
    if (xh::kMemoryBounds) {
        EXPECT_LT(peak - before, 400);
        EXPECT_LT(after - before, 32) << "the transfer's memory was kept";
    }
    // The owner is asked for no more pieces, and the loop still answers.
    std::printf("the owner sent %.0f MiB in all\n", owner.sent_mib());
    EXPECT_LT(owner.sent_mib(), 80);
    p.key("p");
    EXPECT_TRUE(p.wait_out("probe alive", 1, 20));
    // The next paste, from another owner, reads that owner's text.
    ClipboardOwner next(Owner::Answers, "hello");
    ASSERT_TRUE(next.owns());
    p.key("v", false, true);
    EXPECT_TRUE(
        p.wait_err("ending_probe: Ctrl+V: the clipboard holds no state or camera line "
                   "(\"hello\"); nothing applied",
                   20))
        << p.err();
}

// ---------------------------------------------------------------------------
// Input storms: clicks beyond what a hand makes are dropped with one line,
// a key typed after the storm is answered within a frame or two and memory
// stays bounded.

TEST(Storm, AKeyAfterAClickStormIsAnsweredAtOnce) {
    Probe p({"frames"});
    ASSERT_TRUE(p.wait_window());
    double before = rss_mib(p.pid());
    p.move(240, 180);  // over the scene, away from the controls
    Display *d = XOpenDisplay(xh::display().c_str());
    double t0 = now_s();
    long actions = 0;
    double peak = before;
    while (now_s() - t0 < 15.0) {
        for (int i = 0; i < 20; ++i) {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XTestFakeMotionEvent(d, -1, 0, 0, CurrentTime);
            actions += 3;
        }
        XFlush(d);
        xh::pause_ms(10);
        peak = std::max(peak, rss_mib(p.pid()));
    }
    XSync(d, False);
    XCloseDisplay(d);
    std::printf("%ld actions in %.1f s\n", actions, now_s() - t0);
    long drawn = p.draws();
    t0 = now_s();
    p.key("p");
    ASSERT_TRUE(p.wait_out("probe alive", 1, 120)) << p.err();
    double answered = now_s() - t0;
    // The frames drawn between the key and its answer, read from the
    // probe's stdout: the answer's line comes after the frame that ran it.
    long frames = 0;
    bool counting = false;
    for (const std::string &l : lines(p.out())) {
        if (l.rfind("draw ", 0) == 0 && std::atol(l.c_str() + 5) > drawn) counting = true;
        if (l == "probe alive") break;
        if (counting && l.rfind("draw ", 0) == 0) ++frames;
    }
    std::printf("the key after the storm answered in %.3f s, %ld frames\n", answered, frames);
    std::printf("memory %.0f MiB before the storm, peak %.0f MiB\n", before, peak);
    EXPECT_LE(frames, 3);
    if (xh::kMemoryBounds) {
        EXPECT_LT(peak - before, 40);
    }
    EXPECT_EQ(p.lines_starting("ending_probe: clicks came faster than a hand makes them; new ones "
                               "are dropped while older ones wait 10 s"),
              1)
        << p.err();
    p.key("Escape");
    EXPECT_EQ(p.wait_exit(30), 0);
}

// Keys typed into a field take a frame each: a storm of them is bounded
// too, so that the keys after it (Escape leaving the field, a key action)
// are answered soon.
TEST(Storm, KeysAfterAKeyStormIntoAFieldAreAnsweredSoon) {
    Probe p({"frames"});
    ASSERT_TRUE(p.wait_window());
    double before = rss_mib(p.pid());
    p.move(293, 116);
    p.key_down("Control_L");
    p.click(293, 116);
    p.key_up("Control_L");
    Display *d = XOpenDisplay(xh::display().c_str());
    KeyCode left = XKeysymToKeycode(d, XK_Left), right = XKeysymToKeycode(d, XK_Right);
    double t0 = now_s(), peak = before;
    long actions = 0;
    while (now_s() - t0 < 4.0) {
        for (int i = 0; i < 20; ++i) {
            KeyCode k = i % 2 ? left : right;
            XTestFakeKeyEvent(d, k, True, CurrentTime);
            XTestFakeKeyEvent(d, k, False, CurrentTime);
            actions += 2;
        }
        XFlush(d);
        xh::pause_ms(5);
        peak = std::max(peak, rss_mib(p.pid()));
    }
    XSync(d, False);
    XCloseDisplay(d);
    std::printf("%ld key events in %.1f s\n", actions, now_s() - t0);
    long drawn = p.draws();
    t0 = now_s();
    p.key("Escape");  // leaves the field, n unchanged
    p.key("q");
    ASSERT_TRUE(p.wait_out("n=50", 1, 120)) << p.err();
    long frames = 0;
    for (const std::string &l : lines(p.out())) {
        if (l == "n=50") break;
        if (l.rfind("draw ", 0) == 0 && std::atol(l.c_str() + 5) > drawn) ++frames;
    }
    std::printf("the keys after the storm answered in %.3f s, %ld frames\n", now_s() - t0, frames);
    std::printf("memory %.0f MiB before the storm, peak %.0f MiB\n", before, peak);
    EXPECT_LE(frames, 2 * 32 + 8);  // what may wait, a frame a press and a release
    if (xh::kMemoryBounds) {
        EXPECT_LT(peak - before, 40);
    }
    EXPECT_EQ(p.lines_starting("ending_probe: keys came faster than a hand types them; beyond 32 "
                               "waiting the oldest are dropped"),
              1)
        << p.err();
    p.key("Escape");
    EXPECT_EQ(p.wait_exit(30), 0);
}

}  // namespace
