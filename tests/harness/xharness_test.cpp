// The harness checked against xh_probe, a program whose every reaction is
// known: pixels, keys, pointer, streams, resizing and the ways it can end.
#include <gtest/gtest.h>
// After GoogleTest, whose headers Xlib's macros break.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <string>

#include "xharness.h"

namespace {

// A channel may be off by up to 8 either way, limits included: blue 247 still counts as 255, 246
// does not.
bool is(xh::Rgb c, int r, int g, int b) {
    return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
}

// Waits until `text` appears in the stream that `get` reads.
template <class Get>
bool eventually_has(Get get, const std::string &text, int ms = 3000) {
    // With the default 3000 ms this looks 150 times, 20 ms apart, and returns as soon as the text
    // is there. The stream is read afresh on each look because the program may still be writing.
    for (int t = 0; t < ms; t += 20) {
        if (get().find(text) != std::string::npos) return true;
        xh::pause_ms(20);
    }
    // One last look, for text that arrived during the final pause.
    return get().find(text) != std::string::npos;
}

// The probe's stdout without freeglut's reports of the modifier keys
// themselves (Shift, Control and Alt arrive as special keys 112 to 117).
std::string typed(xh::App &app) {
    std::string all = app.out(), kept, line;
    std::stringstream ss(all);
    while (std::getline(ss, line)) {
        int k = -1;
        // sscanf gives 1 for lines that start with "special" and a number, so "key 112 mods 0" is
        // kept although it holds 112, and "special 101 mods 0" (Up) is kept because 101 lies
        // outside the range.
        if (std::sscanf(line.c_str(), "special %d", &k) == 1 && k >= 112 && k <= 117) continue;
        // getline drops the newline, so it is put back; the tests search for text ending in "\n"
        // to match up to the end of a line.
        kept += line + "\n";
    }
    return kept;
}

struct Probe : xh::App {
    Probe(const std::map<std::string, std::string> &env = {}) : xh::App(XH_PROBE, {}, env) {}
};

TEST(Server, OneServerPerProcessThatAcceptsClients) {
    const std::string &a = xh::display();
    // The addresses are compared, not the text: both calls must hand out the same string object.
    EXPECT_EQ(&a, &xh::display());
    ASSERT_EQ(a[0], ':');
    Display *d = XOpenDisplay(a.c_str());
    ASSERT_NE(d, nullptr) << a;
    EXPECT_EQ(DisplayWidth(d, DefaultScreen(d)), 1280);
    EXPECT_EQ(DisplayHeight(d, DefaultScreen(d)), 1024);
    EXPECT_EQ(DefaultDepth(d, DefaultScreen(d)), 24);
    XCloseDisplay(d);
}

TEST(Paths, ProgramsAndArtifacts) {
    std::string p = xh::program_path("primer");
    // "/primer/primer" has 14 characters, so the directories before it are left open.
    EXPECT_EQ(p.substr(p.size() - 14), "/primer/primer");
    EXPECT_EQ(xh::artifact_path("x.png"), xh::artifacts_dir() + "/x.png");
    EXPECT_EQ(access(xh::artifacts_dir().c_str(), W_OK), 0);
}

TEST(Pixels, FirstFrameIsReadTopRowFirst) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(app.title(), "xh_probe");
    EXPECT_EQ(app.width(), 320);
    EXPECT_EQ(app.height(), 240);
    xh::Image img = app.grab();
    ASSERT_EQ(img.w, 320);
    ASSERT_EQ(img.h, 240);
    EXPECT_TRUE(img.save_png(xh::artifact_path("harness-probe-start.png")));
    // White mark in the top-left 20 x 20 corner, blue everywhere else.
    EXPECT_EQ(img.count([](xh::Rgb c) { return is(c, 255, 255, 255); }), 400);
    // With 400 white pixels in the whole picture and 400 in this square, none lies elsewhere. If
    // rows were read bottom first, the mark would sit at the lower left and this count would be 0.
    EXPECT_EQ(img.count([](xh::Rgb c) { return is(c, 255, 255, 255); }, 0, 0, 20, 20), 400);
    EXPECT_EQ(img.count([](xh::Rgb c) { return is(c, 0, 0, 255); }), 320 * 240 - 400);
    xh::Image corner = img.crop(0, 0, 30, 30);
    EXPECT_EQ(corner.w, 30);
    EXPECT_EQ(corner.count([](xh::Rgb c) { return is(c, 255, 255, 255); }), 400);
    EXPECT_EQ(img.diff(app.grab()), 0);
    // Pictures of different sizes count as different in all 76800 pixels of this one, although the
    // 30 x 30 they share is identical.
    EXPECT_EQ(img.diff(corner), 320 * 240);
    EXPECT_TRUE(app.out().find("reshape 320 240") != std::string::npos) << app.out();
}

TEST(Keys, KeysymsShiftAndControlArrive) {
    struct Case {
        const char *keysym;
        bool shift, ctrl;
        const char *line;  // what the probe prints on stdout
    };
    // The probe reports Shift as mods 1 and Control as mods 2. Control turns a (97) into the
    // control character 1, which is 97 & 0x1F. "Up" has to stay last, since the check after the
    // loop expects its line right before the typed text.
    const Case cases[] = {
        {"a", false, false, "key 97 mods 0"},
        {"A", false, false, "key 65 mods 1"},       // shift added for upper case
        {"a", true, false, "key 65 mods 1"},        // shift asked for
        {"exclam", false, false, "key 33 mods 1"},  // shifted sign
        {"a", false, true, "key 1 mods 2"},         // control
        {"space", false, false, "key 32 mods 0"},
        {"F1", false, false, "special 1 mods 0"},
        {"Up", false, false, "special 101 mods 0"},
    };
    // One probe serves all the cases, so its output accumulates and each search covers everything
    // printed so far.
    Probe app;
    ASSERT_TRUE(app.wait_window());
    for (const Case &c : cases) {
        app.key(c.keysym, c.shift, c.ctrl);
        EXPECT_TRUE(eventually_has([&] { return typed(app); }, std::string(c.line) + "\n"))
            << c.keysym << " gave:\n"
            << typed(app);
    }
    app.type("b!");
    // Searching for the three lines as one piece also checks their order and that nothing came
    // between them. The Shift pressed for "!" would break the piece if typed() did not filter it
    // out.
    EXPECT_TRUE(eventually_has([&] { return typed(app); },
                               "special 101 mods 0\nkey 98 mods 0\nkey 33 mods 1\n"))
        << typed(app);
    EXPECT_TRUE(app.running());
}

TEST(Keys, KeysChangeThePicture) {
    const struct {
        const char *keysym;
        int r, g, b;
    } cases[] = {{"r", 255, 0, 0}, {"R", 255, 255, 0}};
    Probe app;
    ASSERT_TRUE(app.wait_window());
    for (const auto &c : cases) {
        app.key(c.keysym);
        xh::Image img = app.grab_after(300);
        // The centre of the 320 x 240 window lies well away from the white corner mark, so it
        // shows the background colour.
        EXPECT_TRUE(is(img.at(160, 120), c.r, c.g, c.b))
            << c.keysym << ": " << img.at(160, 120).r << "," << img.at(160, 120).g << ","
            << img.at(160, 120).b;
    }
}

TEST(Keys, InputWaitsUntilTheProgramHasDrawn) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    app.key("s");  // from now on each frame takes 300 ms
    const struct {
        const char *keysym;
        int r, g, b;
    } cases[] = {{"r", 255, 0, 0}, {"b", 0, 0, 255}, {"R", 255, 255, 0}};
    // The window starts blue and each case asks for a colour other than the one before it, so a
    // grab that still held the previous frame would fail.
    for (const auto &c : cases) {
        app.key(c.keysym);
        xh::Image img = app.grab();  // no pause: key() returned after the frame
        EXPECT_TRUE(is(img.at(160, 120), c.r, c.g, c.b)) << c.keysym;
    }
}

TEST(Pointer, ClicksDragsAndWheelInWindowCoordinates) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    auto err = [&] { return app.err(); };
    app.click(100, 80);
    // The probe counts buttons from 0 where the harness counts from 1: the default click arrives
    // as 0, button 2 as 1 and button 3 as 2.
    EXPECT_TRUE(eventually_has(err, "press 0 100 80\nrelease 0 100 80\n")) << app.err();
    xh::Image img = app.grab_after(300);
    EXPECT_TRUE(is(img.at(160, 120), 0, 255, 0));
    img.save_png(xh::artifact_path("harness-probe-clicked.png"));

    app.drag(30, 40, 200, 150, 3);
    // The press must carry the starting point and the release the end point, with no other line
    // between them.
    EXPECT_TRUE(eventually_has(err, "press 2 30 40\nrelease 2 200 150\n")) << app.err();
    app.click(5, 6, 2);
    EXPECT_TRUE(eventually_has(err, "press 1 5 6\nrelease 1 5 6\n")) << app.err();
    app.wheel(50, 60, 2);
    // Wheel turns arrive as clicks of buttons 3 and 4. The second press after a release is what
    // shows that 2 gave two notches; the negative count below selects button 4.
    EXPECT_TRUE(eventually_has(err, "press 3 50 60\nrelease 3 50 60\npress 3 50 60\n"))
        << app.err();
    app.wheel(50, 60, -1);
    EXPECT_TRUE(eventually_has(err, "press 4 50 60\nrelease 4 50 60\n")) << app.err();

    // A modifier held across a click, as for Ctrl+click.
    app.key_down("Control_L");
    app.click(70, 90);
    app.key_up("Control_L");
    EXPECT_TRUE(eventually_has(err, "press 0 70 90 ctrl\n")) << app.err();
    app.click(71, 91);
    // The newline straight after the coordinates matters: a Control key still held would give "71
    // 91 ctrl".
    EXPECT_TRUE(eventually_has(err, "press 0 71 91\n")) << app.err();
}

TEST(Window, ResizeReachesTheProgram) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    app.resize(400, 300);
    EXPECT_TRUE(eventually_has([&] { return app.out(); }, "reshape 400 300\n")) << app.out();
    EXPECT_EQ(app.width(), 400);
    EXPECT_EQ(app.height(), 300);
    xh::Image img = app.grab_settled();
    ASSERT_EQ(img.w, 400);
    ASSERT_EQ(img.h, 300);
    // The last pixel of the new size lies outside the old 320 x 240 area, so blue here shows that
    // the program redrew at the new size, not just that the window grew.
    EXPECT_TRUE(is(img.at(399, 299), 0, 0, 255));
    EXPECT_TRUE(is(img.at(5, 5), 255, 255, 255));
}

TEST(Ending, EachWayOfEndingGivesItsStatus) {
    const struct {
        const char *how;
        int status;
        // Whether the probe still printed its farewell: it does when closed or left with Escape,
        // but not when SIGABRT kills it. The status for a signal is 128 plus its number, as shells
        // report it.
        bool says_bye;
    } cases[] = {
        {"close", 7, true},
        {"Escape", 3, true},
        {"k", 128 + SIGABRT, false},
    };
    // Each case ends its program, so each needs a new one.
    for (const auto &c : cases) {
        Probe app;
        ASSERT_TRUE(app.wait_window()) << c.how;
        // "close" is no keysym here but stands for the window's close button; the other names are
        // keys to press.
        if (std::string(c.how) == "close")
            app.close_button();
        else
            app.key(c.how);
        // Waiting comes first, so that the checks on running() and on the output below look at a
        // program that has ended.
        EXPECT_EQ(app.wait_exit(5.0), c.status) << c.how;
        EXPECT_FALSE(app.running());
        EXPECT_EQ(app.out().find("bye\n") != std::string::npos, c.says_bye) << app.out();
    }
}

TEST(Ending, DestroyingAnAppEndsTheProgram) {
    pid_t pid;
    {
        Probe app;
        ASSERT_TRUE(app.wait_window());
        pid = app.pid();
        // Signal 0 delivers nothing and just tests whether the process exists.
        ASSERT_EQ(kill(pid, 0), 0);
    }
    // A child that has died but was not waited for still exists for kill(), so ESRCH shows that
    // the destructor both ended the program and reaped it.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(Ending, WithoutAnXServerTheProgramFailsAtOnce) {
    const std::string none = xh::unused_display();
    for (const std::string &disp : {none, std::string(xh::kUnset)}) {
        Probe app({{"DISPLAY", disp}});
        EXPECT_FALSE(app.wait_window(5.0));
        EXPECT_EQ(app.wait_exit(5.0), 1);
        EXPECT_TRUE(app.err().find("failed to open display") != std::string::npos) << app.err();
    }
}

TEST(Streams, AlarmingStderrLinesAreCopiedToTheTestsStderr) {
    // Capturing starts before the probe does and ends after the inner scope has destroyed it, so
    // the copies made during the app's whole life are in the text.
    testing::internal::CaptureStderr();
    {
        Probe app;
        ASSERT_TRUE(app.wait_window());
        app.key("e");
        // The harness has read the remark by now, so its absence from the copied text below cannot
        // be a matter of timing.
        ASSERT_TRUE(eventually_has([&] { return app.err(); }, "ordinary remark"));
    }
    std::string copied = testing::internal::GetCapturedStderr();
    // Checked without printing it: the copied line itself would fail the run.
    EXPECT_TRUE(copied.find("pretend fault") != std::string::npos);
    EXPECT_TRUE(copied.find("ordinary remark") == std::string::npos);
    EXPECT_TRUE(copied.find("press") == std::string::npos);
}

TEST(Window, TwoProgramsAtOnceGetTheirOwnWindows) {
    Probe a;
    ASSERT_TRUE(a.wait_window());
    Probe b;
    ASSERT_TRUE(b.wait_window());
    EXPECT_NE(a.window(), b.window());
    // b now covers a; grabbing a brings it back to the front.
    a.key("r");
    EXPECT_TRUE(eventually_has([&] { return a.out(); }, "key 114"));
    xh::Image img = a.grab();
    EXPECT_TRUE(is(img.at(160, 120), 255, 0, 0));
    // The key sent to a must not have reached b, whose picture keeps its starting blue; the grabs
    // switch between the two windows to show that each yields its own.
    EXPECT_TRUE(is(b.grab().at(160, 120), 0, 0, 255));
    EXPECT_TRUE(is(a.grab().at(160, 120), 255, 0, 0));
    EXPECT_TRUE(b.out().find("key 114") == std::string::npos) << b.out();
}

// Input is awaited by watching the program's main thread settle in a system
// call that waits for events; every way an event loop can wait must count,
// by this architecture's own numbers.
TEST(Idle, EveryWayOfWaitingForEventsIsRecognised) {
    // Each call gets nothing to watch and no time limit, so the child stays in it until it is
    // killed.
    const struct {
        const char *name;
        std::function<void()> wait;
    } cases[] = {
        {"poll", [] { poll(nullptr, 0, -1); }},
        {"ppoll", [] { ppoll(nullptr, 0, nullptr, nullptr); }},
        {"select", [] { select(0, nullptr, nullptr, nullptr, nullptr); }},
        {"pselect", [] { pselect(0, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"epoll_wait",
         [] {
             epoll_event ev;
             epoll_wait(epoll_create1(0), &ev, 1, -1);
         }},
        {"epoll_pwait",
         [] {
             epoll_event ev;
             epoll_pwait(epoll_create1(0), &ev, 1, -1, nullptr);
         }},
#ifdef SYS_epoll_pwait2
        {"epoll_pwait2",
         [] {
             epoll_event ev;
             // Called by number, so it needs no libc wrapper; the null timeout means to wait
             // without limit.
             syscall(SYS_epoll_pwait2, epoll_create1(0), &ev, 1, nullptr, nullptr, 0);
         }},
#endif
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            c.wait();
            // _exit keeps a child whose wait returned from running on into the parent's tests and
            // exit handlers.
            _exit(0);
        }
        // What /proc says once the child has settled: the number of the call
        // it sits in, the same twice in a row.
        long nr = -1, last = -2;
        // At most 400 looks 5 ms apart, about 2 s. The differing start values force at least two
        // looks: readings -1, 7, 7 stop at the second 7, while a repeated -1 does not count as
        // settled.
        for (int i = 0; i < 400 && !(nr >= 0 && nr == last); ++i) {
            xh::pause_ms(5);
            last = nr;
            std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
            std::string word;
            // The first word is the call's number, or "running" while the process is not blocked.
            // An unreadable file gives -1 as well.
            nr = in >> word && word != "running" ? std::strtol(word.c_str(), nullptr, 10) : -1;
        }
        // The child is killed and reaped before the assertion, which leaves the test on failure
        // and would otherwise leave it waiting.
        kill(pid, SIGKILL);
        int st;
        waitpid(pid, &st, 0);
        ASSERT_GE(nr, 0) << "/proc does not show the child's system call";
        EXPECT_TRUE(xh::waits_for_events(nr)) << "system call " << nr;
    }
    // Calls that do work are not waiting.
    EXPECT_FALSE(xh::waits_for_events(-1));
#ifdef SYS_write
    EXPECT_FALSE(xh::waits_for_events(SYS_write));
#endif
#ifdef SYS_read
    EXPECT_FALSE(xh::waits_for_events(SYS_read));
#endif
}

// The view arithmetic the windowed tests place their checks with.
TEST(View, ProjectionIsTheToolkitsLookAtCamera) {
    // Half of the 40 degree vertical field of view: at distance 10 the picture reaches 10 * t
    // above and below the target.
    const double t = std::tan(20 * M_PI / 180);
    // From +x at distance 10, looking at the origin: +y is to the right.
    const xh::LookAt cam{xh::spheric_eye(0, 0, 10), {0, 0, 0}, 40, 800, 400};
    const struct {
        const char *name;
        xh::P3 p;
        double x, y;
    } cases[] = {
        {"the target", {0, 0, 0}, 400, 200},
        {"top edge of the field of view", {0, 0, 10 * t}, 400, 0},
        {"bottom edge", {0, 0, -10 * t}, 400, 400},
        {"right edge (twice as wide)", {0, 20 * t, 0}, 800, 200},
        {"half way up, nearer", {5, 0, 2.5 * t}, 400, 100},
    };
    for (const auto &c : cases) {
        xh::P2 q = xh::project(cam, c.p);
        EXPECT_NEAR(q.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(q.y, c.y, 1e-9) << c.name;
    }
    // The first angle turns from +x towards +y and the second lifts towards +z, around the given
    // centre: a quarter turn at radius 2 from (1, 1, 1) gives (1, 3, 1).
    xh::P3 e = xh::spheric_eye(M_PI / 2, 0, 2, {1, 1, 1});
    EXPECT_NEAR(e.x, 1, 1e-12);
    EXPECT_NEAR(e.y, 3, 1e-12);
    EXPECT_NEAR(e.z, 1, 1e-12);
    e = xh::spheric_eye(0, M_PI / 2, 3);
    EXPECT_NEAR(e.x, 0, 1e-12);
    EXPECT_NEAR(e.z, 3, 1e-12);
}

}  // namespace
