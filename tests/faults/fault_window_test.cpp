// Faults from outside a running program, tried on the real programs: the X
// server going away (stopped politely, killed outright, or cutting off just
// this client), SIGINT and SIGTERM at rest, in the middle of a drag and
// twice in a row, and a draw function that raises GL errors in every frame.
#include <gtest/gtest.h>
// After GoogleTest, whose headers Xlib's macros break.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef MISUSE_PROBE
#error "MISUSE_PROBE must name the probe program"
#endif

namespace {

using xh::lines;
using xh::now_s;

std::string exe(const std::string &program) {
    return program == "misuse_probe" ? std::string(MISUSE_PROBE) : xh::program_path(program);
}

bool viewable(Display *d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Waits until a top-level window called `name` shows a first frame on
// `display`; returns it, or 0.
Window wait_drawn(Display *d, const std::string &name, double timeout_s) {
    double deadline = now_s() + timeout_s;
    while (now_s() < deadline) {
        Window root = DefaultRootWindow(d), parent, *kids = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n && !found; ++i) {
                char *title = nullptr;
                if (XFetchName(d, kids[i], &title) && title) {
                    if (name == title && viewable(d, kids[i])) found = kids[i];
                    XFree(title);
                }
            }
            if (kids) XFree(kids);
        }
        if (found) {
            // GLUT may place the window a pixel off the screen; its middle is
            // on it.
            XWindowAttributes a;
            XImage *img = nullptr;
            if (XGetWindowAttributes(d, found, &a))
                img = XGetImage(d, found, a.width / 2, a.height / 2, 8, 8, AllPlanes, ZPixmap);
            bool lit = false;
            if (img) {
                for (int y = 0; y < 8 && !lit; ++y)
                    for (int x = 0; x < 8 && !lit; ++x) lit = XGetPixel(img, x, y) != 0;
                XDestroyImage(img);
            }
            if (lit) return found;
        }
        xh::pause_ms(20);
    }
    return 0;
}

// A burst of everything at once, so that the server goes while the program
// has input queued and frames to draw.
void input_burst(Display *d, Window w) {
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    int s = DefaultScreen(d);
    XTestFakeMotionEvent(d, s, 300, 200, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    for (int i = 0; i < 40; ++i) XTestFakeMotionEvent(d, s, 300 + 7 * i, 200 + 3 * i, CurrentTime);
    // Keys that change the picture but print nothing.
    KeyCode g = XKeysymToKeycode(d, XK_g), right = XKeysymToKeycode(d, XK_Right);
    for (int i = 0; i < 20; ++i) {
        XTestFakeKeyEvent(d, i % 2 ? g : right, True, CurrentTime);
        XTestFakeKeyEvent(d, i % 2 ? g : right, False, CurrentTime);
    }
    XResizeWindow(d, w, 1000, 700);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

// ---------------------------------------------------------------- the X server goes away

enum class Loss { ServerStopped, ServerKilled, ServerKilledDuringInput, ClientCutOff };

struct LossCase {
    const char *program;
    Loss loss;
};

std::string loss_name(Loss l) {
    switch (l) {
    case Loss::ServerStopped: return "ServerStopped";
    case Loss::ServerKilled: return "ServerKilled";
    case Loss::ServerKilledDuringInput: return "ServerKilledDuringInput";
    case Loss::ClientCutOff: return "ClientCutOff";
    }
    return "";
}

void PrintTo(const LossCase &c, std::ostream *os) { *os << c.program << " " << loss_name(c.loss); }

class XServerGone : public ::testing::TestWithParam<LossCase> {};

TEST_P(XServerGone, EndsWithOneLineAndAFailureStatus) {
    const LossCase &c = GetParam();
    const std::string program = c.program;
    // A server of its own, which it may take away while a program uses it;
    // the harness's own server must stay up for the harness.
    xh::XServer server;
    std::map<std::string, std::string> env;
    if (c.loss != Loss::ClientCutOff) {
        ASSERT_TRUE(server.start("1024x768x24")) << "no X server of our own";
        env["DISPLAY"] = server.display();
    }
    xh::App app(exe(program), {}, env);

    double gone_at = 0;
    if (c.loss == Loss::ClientCutOff) {
        ASSERT_TRUE(app.wait_window());
        Display *d = XOpenDisplay(xh::display().c_str());
        ASSERT_NE(d, nullptr);
        xh::pause_ms(300);
        XKillClient(d, app.window());
        XSync(d, False);
        gone_at = now_s();
        XCloseDisplay(d);
    } else {
        Display *d = XOpenDisplay(server.display().c_str());
        ASSERT_NE(d, nullptr);
        Window w = wait_drawn(d, program, 15);
        ASSERT_NE(w, 0u) << "no window; stderr:\n" << app.err();
        xh::pause_ms(300);
        if (c.loss == Loss::ServerKilledDuringInput) input_burst(d, w);
        // Our own connection goes first: Xlib would end this test process on
        // the loss.
        XCloseDisplay(d);
        gone_at = now_s();
        server.stop(c.loss == Loss::ServerStopped ? SIGTERM : SIGKILL);
    }

    // Only a program that never notices the loss reaches the ceiling.
    while (app.running() && now_s() - gone_at < 60) xh::pause_ms(5);
    double took = now_s() - gone_at;
    int status = app.wait_exit(0.1);
    EXPECT_NE(status, -1) << "did not end";
    EXPECT_NE(status, 0) << "a lost display is a failure";
    EXPECT_LT(status, 128) << "ended by signal " << status - 128 << " (crash or core dump)";

    std::vector<std::string> err = lines(app.err());
    ASSERT_EQ(err.size(), 1u) << "stderr:\n" << app.err();
    EXPECT_EQ(err[0].rfind(program + ": ", 0), 0u) << err[0];
    EXPECT_NE(err[0].find("X server"), std::string::npos) << err[0];
    std::printf("%s, %s: ended %.3f s after the loss, status %d: %s\n", program.c_str(),
                loss_name(c.loss).c_str(), took, status, err[0].c_str());
}

std::vector<LossCase> loss_cases() {
    std::vector<LossCase> out;
    for (const char *p : {"primer", "bistro", "showcase"})
        for (Loss l : {Loss::ServerStopped, Loss::ServerKilled, Loss::ServerKilledDuringInput,
                       Loss::ClientCutOff})
            out.push_back({p, l});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, XServerGone, ::testing::ValuesIn(loss_cases()),
                         [](const ::testing::TestParamInfo<LossCase> &info) {
                             return std::string(info.param.program) + "_" +
                                    loss_name(info.param.loss);
                         });

// ---------------------------------------------------------------- SIGINT and SIGTERM

enum class When { AtRest, DuringADrag, Twice };

struct SignalCase {
    const char *program;
    int signal;
    When when;
};

std::string when_name(When w) {
    switch (w) {
    case When::AtRest: return "AtRest";
    case When::DuringADrag: return "DuringADrag";
    case When::Twice: return "Twice";
    }
    return "";
}

// What each program's exit function prints, once.
std::string farewell(const std::string &program) {
    if (program == "showcase") return "\nbye !\n";
    if (program == "misuse_probe") return "probe exit\n";
    return "";
}

void PrintTo(const SignalCase &c, std::ostream *os) {
    *os << c.program << " " << strsignal(c.signal) << " " << when_name(c.when);
}

class Signalled : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signalled, EndsTheLoopRunsTheExitFunctionOnceAndSucceeds) {
    const SignalCase &c = GetParam();
    const std::string program = c.program;
    xh::App app(exe(program));
    ASSERT_TRUE(app.wait_window());
    bool dragging = c.when == When::DuringADrag;
    if (dragging) {
        app.move(app.width() / 2, app.height() / 2);
        xh::pause_ms(60);
        app.press(1);
        for (int i = 1; i <= 10; ++i) {
            app.move(app.width() / 2 + 9 * i, app.height() / 2 - 4 * i);
            xh::pause_ms(15);
        }
    } else {
        xh::pause_ms(300);
    }
    double sent_at = now_s();
    kill(app.pid(), c.signal);
    if (c.when == When::Twice) kill(app.pid(), c.signal);
    // Only a loop that nothing wakes reaches the ceiling.
    while (app.running() && now_s() - sent_at < 60) xh::pause_ms(5);
    double took = now_s() - sent_at;
    int status = app.wait_exit(0.1);
    if (dragging) app.release(1);
    std::printf("%s ended %.3f s after %s, status %d\n", c.program, took, strsignal(c.signal),
                status);

    EXPECT_EQ(status, 0) << "stderr:\n" << app.err();
    std::string out = app.out();
    if (program == "misuse_probe") {
        // The probe also says how many frames it drew.
        std::vector<std::string> l = lines(out);
        EXPECT_EQ(std::count(l.begin(), l.end(), "probe exit"), 1) << out;
    } else {
        EXPECT_EQ(out, farewell(program));
    }
    EXPECT_EQ(app.err(), "");
}

std::vector<SignalCase> signal_cases() {
    std::vector<SignalCase> out;
    for (const char *p : {"primer", "bistro", "showcase", "misuse_probe"}) {
        out.push_back({p, SIGINT, When::AtRest});
        out.push_back({p, SIGTERM, When::AtRest});
        out.push_back({p, SIGTERM, When::DuringADrag});
        out.push_back({p, SIGINT, When::Twice});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, Signalled, ::testing::ValuesIn(signal_cases()),
                         [](const ::testing::TestParamInfo<SignalCase> &info) {
                             return std::string(info.param.program) + "_" +
                                    (info.param.signal == SIGINT ? "SIGINT" : "SIGTERM") + "_" +
                                    when_name(info.param.when);
                         });

// ---------------------------------------------------------------- GL errors

struct GlCase {
    const char *fault;
    std::vector<std::string> names;  // as the GL names them, one line each
};

void PrintTo(const GlCase &c, std::ostream *os) { *os << c.fault; }

class GlErrors : public ::testing::TestWithParam<GlCase> {};

// Mesa's own reports are turned off here: the errors are the point.
TEST_P(GlErrors, EachKindIsReportedOnceNotOncePerFrame) {
#ifndef FAULTS_GL_CHECKED
    GTEST_SKIP() << "release builds do not check for GL errors";
#endif
    const GlCase &c = GetParam();
    xh::App app(MISUSE_PROBE, {c.fault}, {{"MESA_DEBUG", xh::kUnset}});
    ASSERT_TRUE(app.wait_window());
    xh::pause_ms(1000);
    app.key("Escape");
    ASSERT_EQ(app.wait_exit(10), 0) << app.err();

    long frames = 0;
    for (const std::string &l : lines(app.out()))
        if (l.rfind("probe frames=", 0) == 0) frames = std::atol(l.c_str() + 13);
    EXPECT_GT(frames, 30) << "too few frames to tell once from every frame";

    std::set<std::string> expected;
    for (const std::string &n : c.names)
        expected.insert("misuse_probe: OpenGL error " + n + " raised during a frame");
    std::vector<std::string> err = lines(app.err());
    EXPECT_EQ(err.size(), c.names.size()) << app.err();
    EXPECT_EQ(std::set<std::string>(err.begin(), err.end()), expected) << app.err();
}

INSTANTIATE_TEST_SUITE_P(EveryFrame, GlErrors,
                         ::testing::Values(GlCase{"gl-invalid-enum", {"invalid enumerant"}},
                                           GlCase{"gl-two-errors",
                                                  {"invalid enumerant", "invalid value"}},
                                           GlCase{"gl-stack-underflow", {"stack underflow"}}),
                         [](const ::testing::TestParamInfo<GlCase> &info) {
                             std::string n = info.param.fault;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
