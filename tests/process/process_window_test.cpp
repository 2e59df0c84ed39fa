// The toolkit's process life, tried on real programs in a real X server:
// started with its standard streams closed, frames that must come while the
// window does not show, window sizes the display cannot make, signals
// against a stopped X server and signals landing just before the loop
// waits, and the files it writes: the picture Q4V_FRAMES asks for, the
// statistics file, pictures and recordings cut short, recording takes.
#include <gtest/gtest.h>
// After GoogleTest, whose headers Xlib's macros break.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

using xh::test_name;

namespace fs = std::filesystem;
using xh::lines;
using xh::now_s;

const std::string kPrefix = "process_probe: ";

// A folder of its own for every run, empty at the start.
std::string fresh_dir() { return xh::fresh_dir(PROCESS_SCRATCH); }

struct Probe : xh::App {
    std::string dir;
    Probe(const std::vector<std::string> &args, std::map<std::string, std::string> env = {},
          const std::string &folder = fresh_dir())
        : xh::App(PROCESS_PROBE, args, with_folder(env, folder)), dir(folder) {}
    static std::map<std::string, std::string> with_folder(std::map<std::string, std::string> env,
                                                          const std::string &folder) {
        env.emplace("Q4V_CAPTURE_DIR", folder);
        // These tests look at recordings as numbered pictures; videos have
        // tests of their own.
        env.emplace("Q4V_RECORD", "png");
        return env;
    }
    // Frames started so far, as the probe's "frames" argument prints them.
    long draws() {
        long n = 0;
        for (const std::string &l : lines(out()))
            if (l.rfind("draw ", 0) == 0) n = std::atol(l.c_str() + 5);
        return n;
    }
    bool wait_draws(long n, double timeout_s) {
        double deadline = now_s() + timeout_s;
        while (draws() < n && now_s() < deadline && running()) xh::pause_ms(5);
        return draws() >= n;
    }
    // Waits until stderr has a line that starts with `start`.
    bool wait_err(const std::string &start, double timeout_s) {
        double deadline = now_s() + timeout_s;
        for (;;) {
            for (const std::string &l : lines(err()))
                if (l.rfind(start, 0) == 0) return true;
            if (now_s() > deadline || !running()) return false;
            xh::pause_ms(10);
        }
    }
};

std::vector<std::string> starting(const std::string &text, const std::string &start) {
    std::vector<std::string> out;
    for (const std::string &l : lines(text))
        if (l.rfind(start, 0) == 0) out.push_back(l);
    return out;
}

// A PNG file read whole; empty if it is not a complete picture. Never ends
// the test on a truncated file.
// The step a picture of the probe shows (its red at the bottom right),
// after checking that it is the probe's picture the right way up: the white
// square at the top left.
long shown_step(const xh::Image &img) {
    if (img.empty()) return -1;
    xh::Rgb corner = img.at(img.w - 1, img.h - 1);
    if (corner.g != 128 || corner.b != 40) return -2;
    if (img.w >= 10 && img.h >= 10) {
        xh::Rgb square = img.at(img.w / 4, img.h / 4), right = img.at(img.w * 3 / 4, img.h / 4);
        if (square.r != 255 || square.g != 255 || right.g != 128) return -3;
    }
    return corner.r;
}

std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A window of the test's own over the whole screen, above every other.
struct Cover {
    Display *d = nullptr;
    Window w = 0;
    Cover() {
        d = XOpenDisplay(xh::display().c_str());
        if (!d) return;
        int s = DefaultScreen(d);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = WhitePixel(d, s);
        w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, DisplayWidth(d, s), DisplayHeight(d, s), 0,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(d, w);
        XSync(d, False);
    }
    ~Cover() {
        if (!d) return;
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }
};

// ---------------------------------------------------------------- closed standard streams

struct ClosedCase {
    const char *program;
    std::vector<std::string> keys;  // typed before Escape; each prints something
};

void PrintTo(const ClosedCase &c, std::ostream *os) { *os << c.program; }

class ClosedStreams : public ::testing::TestWithParam<ClosedCase> {};

// Every message goes nowhere instead of into an X connection, and the
// program still answers and ends on Escape.
TEST_P(ClosedStreams, MessagesGoNowhereAndEscapeEnds) {
    const ClosedCase &c = GetParam();
    std::string program = c.program;
    std::unique_ptr<xh::App> app;
    if (program == "process_probe") {
        app = std::make_unique<xh::App>(PROCESS_PROBE, std::vector<std::string>{"close-std"});
    } else {
        // Through a link named like the program, so its window is found.
        std::string dir = fresh_dir();
        std::string link = dir + "/" + program;
        fs::create_symlink(FD_CLOSER, link);
        app = std::make_unique<xh::App>(
            link, std::vector<std::string>{},
            std::map<std::string, std::string>{{"FD_CLOSER_EXEC", xh::program_path(program)}});
    }
    ASSERT_TRUE(app->wait_window(10.0));
    for (const std::string &k : c.keys) app->key(k);
    app->key("Escape");
    EXPECT_EQ(app->wait_exit(5), 0) << "still running after Escape";
    EXPECT_EQ(app->out(), "");
    EXPECT_EQ(app->err(), "");
}

INSTANTIATE_TEST_SUITE_P(, ClosedStreams,
                         ::testing::Values(ClosedCase{"primer", {"F4", "F4"}},
                                           ClosedCase{"showcase", {"F4", "c", "c"}},
                                           ClosedCase{"process_probe", {"F4", "p", "p"}}),
                         [](const auto &info) { return std::string(info.param.program); });

// ---------------------------------------------------------------- frames while not visible

// A 1 x 1 window sits off the screen: the counted frames still come, and
// the picture is the last step's.
TEST(Invisible, FramesSettingEndsWithATinyWindow) {
    Probe app({"size=1x1", "anim"}, {{"Q4V_FRAMES", "5"}});
    ASSERT_EQ(app.wait_exit(15), 0) << app.err();
    std::vector<std::string> saved = starting(app.err(), kPrefix + "saved ");
    ASSERT_EQ(saved.size(), 1u) << app.err();
    xh::Image img = xh::Image::load_png(app.dir + "/process_probe-0001.png", true);
    EXPECT_EQ(img.w, 1);
    EXPECT_EQ(img.h, 1);
    EXPECT_EQ(shown_step(img), 4) << "five frames, four steps between them";
    EXPECT_NE(app.out().find("probe exit steps=4\n"), std::string::npos) << app.out();
}

// Covered by another window, a counted run goes on and saves the right
// picture.
TEST(Invisible, FramesSettingGoesOnUnderAnotherWindow) {
    Probe app({"anim", "frames", "slow=40"}, {{"Q4V_FRAMES", "60"}});
    ASSERT_TRUE(app.wait_draws(2, 10)) << app.err();
    Cover cover;
    ASSERT_NE(cover.d, nullptr);
    xh::pause_ms(100);
    long covered_at = app.draws();
    xh::pause_ms(500);
    EXPECT_GT(app.draws(), covered_at + 5) << "frames go on while covered";
    ASSERT_EQ(app.wait_exit(20), 0) << app.err();
    EXPECT_LT(covered_at, 50) << "covered too late to tell";
    xh::Image img = xh::Image::load_png(app.dir + "/process_probe-0001.png", true);
    img.save_png(xh::artifact_path("process-frames-covered.png"));
    EXPECT_EQ(img.w, 320);
    EXPECT_EQ(shown_step(img), 59);
}

// A recording under another window keeps one picture per step.
TEST(Invisible, RecordingGoesOnUnderAnotherWindow) {
    Probe app({"anim"});
    ASSERT_TRUE(app.wait_window(10.0));
    app.key("F7");
    {
        Cover cover;
        ASSERT_NE(cover.d, nullptr);
        xh::pause_ms(800);
        app.key("F7");
    }
    ASSERT_TRUE(app.wait_err(kPrefix + "recorded ", 5)) << app.err();
    std::string said = starting(app.err(), kPrefix + "recorded ")[0];
    long n = std::atol(said.c_str() + kPrefix.size() + 9);
    EXPECT_GT(n, 10) << said;
    long first = -1;
    for (long i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/process_probe-rec01-%06ld.png", i);
        xh::Image img = xh::Image::load_png(app.dir + name, true);
        if (i == n - 1) img.save_png(xh::artifact_path("process-recording-covered.png"));
        long step = shown_step(img);
        if (i == 0) first = step;
        ASSERT_EQ(step, (first + i) % 256) << name;
    }
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(5), 0);
}

// ---------------------------------------------------------------- window sizes

struct SizeCase {
    int w, h;
    bool refused;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.w << "x" << c.h; }

class WindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSize, BeyondWhatTheDisplayMakesIsRefusedWithOneLine) {
    const SizeCase &c = GetParam();
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    Probe app({"size=" + size});
    ASSERT_TRUE(app.wait_window(15.0)) << app.err();
    std::vector<std::string> err = lines(app.err());
    if (c.refused) {
        EXPECT_EQ(app.width(), 768);
        EXPECT_EQ(app.height(), 512);
        ASSERT_EQ(err.size(), 1u) << app.err();
        std::string start = kPrefix + "q4v_InitWindow: size " + std::to_string(c.w) + " x " +
                            std::to_string(c.h) + " is larger than this display can make (at most ";
        EXPECT_EQ(err[0].rfind(start, 0), 0u) << err[0];
        EXPECT_NE(err[0].find("); using 768 x 512"), std::string::npos) << err[0];
        int mw = 0, mh = 0;
        ASSERT_EQ(std::sscanf(err[0].c_str() + start.size(), "%d x %d", &mw, &mh), 2) << err[0];
        EXPECT_TRUE(c.w > mw || c.h > mh) << err[0];
        EXPECT_LE(mw, 32767);
        EXPECT_LE(mh, 32767);
    } else {
        EXPECT_EQ(app.width(), c.w);
        EXPECT_EQ(app.height(), c.h);
        EXPECT_EQ(app.err(), "");
    }
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(5), 0) << app.err();
}

INSTANTIATE_TEST_SUITE_P(, WindowSize,
                         ::testing::Values(SizeCase{40000, 40000, true}, SizeCase{32768, 200, true},
                                           SizeCase{300, 40000, true}, SizeCase{30000, 300, true},
                                           SizeCase{1600, 1200, false}),
                         [](const auto &info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

// ---------------------------------------------------------------- signals

class StoppedServer : public ::testing::TestWithParam<int> {};

// The server stopped: the signal's wake-up goes unanswered, and after a
// short grace the program ends all the same, its exit function run on the
// program's own thread (the wake-up thread only says it gave up), with a
// line and a failure status.
TEST_P(StoppedServer, ASignalStillEndsTheProgram) {
    int sig = GetParam();
    xh::XServer server;  // of the test's own, which it may stop
    ASSERT_TRUE(server.start("1024x768x24"));
    Probe app({"frames"}, {{"DISPLAY", server.display()}});
    ASSERT_TRUE(app.wait_draws(1, 15)) << app.err();
    xh::pause_ms(300);
    kill(server.pid(), SIGSTOP);
    xh::pause_ms(100);
    double sent = now_s();
    kill(app.pid(), sig);
    // Without the grace's end, a program stuck on a stopped server never ends.
    while (app.running() && now_s() - sent < 60) xh::pause_ms(5);
    double took = now_s() - sent;
    int status = app.wait_exit(0.1);
    EXPECT_NE(status, -1) << "did not end";
    EXPECT_NE(status, 0);
    EXPECT_LT(status, 128) << "ended by a signal";
    EXPECT_EQ(starting(app.out(), "probe exit").size(), 1u) << app.out();
    EXPECT_EQ(starting(app.out(), "exit function off the main thread").size(), 0u) << app.out();
    EXPECT_EQ(lines(app.err()),
              std::vector<std::string>{
                  kPrefix + "the X server does not answer; ending without closing the window"});
    std::printf("ended %.3f s after %s, status %d\n", took, strsignal(sig), status);
}

INSTANTIATE_TEST_SUITE_P(, StoppedServer, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &info) { return std::string(sigabbrev_np(info.param)); });

// A signal that lands while the last frame of a burst is drawn comes after
// GLUT's check of its loop and before its wait for events: it must still
// end the program at once. An exposure gives exactly one frame.
TEST(Signal, DuringTheLastFrameEndsTheIdleProgram) {
    Probe app({"frames", "slow=400"});
    ASSERT_TRUE(app.wait_window(15.0));
    // Idle: no frame for a second.
    long before = app.draws();
    for (int i = 0; i < 20; ++i) {
        xh::pause_ms(1000);
        if (app.draws() == before) break;
        before = app.draws();
    }
    Display *d = XOpenDisplay(xh::display().c_str());
    ASSERT_NE(d, nullptr);
    XClearArea(d, app.window(), 0, 0, 0, 0, True);
    XSync(d, False);
    XCloseDisplay(d);
    ASSERT_TRUE(app.wait_draws(before + 1, 5));
    xh::pause_ms(100);
    double sent = now_s();
    kill(app.pid(), SIGTERM);
    // The idle loop, asleep in its wait with no event to come, would never
    // end without the wake-up: only that reaches the ceiling.
    while (app.running() && now_s() - sent < 60) xh::pause_ms(5);
    double took = now_s() - sent;
    std::printf("ended %.3f s after SIGTERM\n", took);
    EXPECT_EQ(app.wait_exit(0.1), 0);
    EXPECT_EQ(app.draws(), before + 1) << "no frame came after it";
    EXPECT_EQ(starting(app.out(), "probe exit").size(), 1u);
    EXPECT_EQ(app.err(), "");
}

// The loop can end on a signal before the thread that sends its wake-up
// has started (on a busy machine a new thread may wait its turn for long):
// that thread must still find the connection it was given, not whatever
// the loop's end left behind. Threads here start 300 ms late, and the exit
// function takes longer than that.
TEST(Signal, EndsCleanlyWhenTheWakeUpStartsAfterTheLoopEnded) {
    std::string preload = LATE_THREADS;
    if (const char *before = std::getenv("LD_PRELOAD"))
        if (*before) preload = std::string(before) + " " + preload;
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        Probe app({"frames", "exit-wait=900"},
                  {{"LD_PRELOAD", preload}, {"LATE_THREADS_MS", "300"}});
        ASSERT_TRUE(app.wait_draws(1, 60)) << app.err();
        ASSERT_TRUE(app.wait_window(60.0));
        xh::pause_ms(500);
        double sent = now_s();
        kill(app.pid(), sig);
        while (app.running() && now_s() - sent < 60) xh::pause_ms(5);
        int status = app.wait_exit(0.1);
        std::printf("ended %.3f s after %s, status %d\n", now_s() - sent, strsignal(sig), status);
        EXPECT_EQ(status, 0) << app.err();
        EXPECT_EQ(starting(app.out(), "probe exit").size(), 1u) << app.out();
        EXPECT_EQ(app.err(), "");
    }
}

// ---------------------------------------------------------------- Q4V_FRAMES and its picture

struct MissingCase {
    const char *name;
    const char *why;  // what the failure line ends with
};

void PrintTo(const MissingCase &c, std::ostream *os) { *os << c.name; }

class FramesPicture : public ::testing::TestWithParam<MissingCase> {};

bool can_mount() { return std::system("unshare -rm true >/dev/null 2>&1") == 0; }

TEST_P(FramesPicture, NotWrittenMeansAFailureStatus) {
    const MissingCase &c = GetParam();
    std::string name = c.name;
    std::string dir = fresh_dir();
    std::string folder = dir;
    std::string shell;
    if (name == "missing") folder = dir + "/missing";
    if (name == "read-only") shell = "mount --bind $D $D && mount -o remount,ro,bind $D $D";
    if (name == "full") shell = "mount -t tmpfs -o size=64k tmpfs $D";
    if (!shell.empty() && !can_mount()) GTEST_SKIP() << "no mount namespaces here";

    std::vector<std::string> args{"noise", "size=400x300"};
    std::map<std::string, std::string> env{{"Q4V_FRAMES", "3"}};
    std::unique_ptr<xh::App> app;
    if (shell.empty()) {
        env["Q4V_CAPTURE_DIR"] = folder;
        app = std::make_unique<xh::App>(PROCESS_PROBE, args, env);
    } else {
        env["Q4V_CAPTURE_DIR"] = folder;
        env["D"] = folder;
        std::vector<std::string> argv{"-rm", "sh", "-c", shell + " && exec \"$0\" \"$@\"",
                                      PROCESS_PROBE};
        argv.insert(argv.end(), args.begin(), args.end());
        app = std::make_unique<xh::App>("/usr/bin/unshare", argv, env);
    }
    int status = app->wait_exit(20);
    EXPECT_EQ(status, 1) << app->err();
    std::vector<std::string> err = lines(app->err());
    ASSERT_EQ(err.size(), 1u) << app->err();
    if (name == "missing") {
        EXPECT_EQ(err[0],
                  kPrefix + "the capture folder " + folder + " does not exist; no picture saved");
    } else {
        EXPECT_EQ(err[0], kPrefix + "cannot save a picture in " + folder + ": " + c.why);
    }
    EXPECT_EQ(starting(app->out(), "probe exit").size(), 1u) << app->out();
    if (fs::exists(folder)) {
        EXPECT_EQ(names_in(folder), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(, FramesPicture,
                         ::testing::Values(MissingCase{"missing", "No such file or directory"},
                                           MissingCase{"read-only", "Read-only file system"},
                                           MissingCase{"full", "No space left on device"}),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(FramesPictureCut, EndedBeforeTheLastFrameMeansAFailureStatus) {
    Probe app({"anim", "frames", "slow=20"}, {{"Q4V_FRAMES", "100000"}});
    ASSERT_TRUE(app.wait_draws(3, 10)) << app.err();
    kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait_exit(5), 1) << app.err();
    std::vector<std::string> err = lines(app.err());
    ASSERT_EQ(err.size(), 1u) << app.err();
    EXPECT_EQ(err[0].rfind(kPrefix + "ended after ", 0), 0u) << err[0];
    EXPECT_NE(err[0].find(" of the 100000 frames of Q4V_FRAMES; no picture saved"),
              std::string::npos)
        << err[0];
    EXPECT_EQ(starting(app.out(), "probe exit").size(), 1u);
    EXPECT_EQ(names_in(app.dir), std::vector<std::string>{});
}

// ---------------------------------------------------------------- the statistics file

struct StatsCase {
    const char *name;
    std::string path;  // "DIR" stands for a fresh folder
    const char *line;  // after the program's name; "" when there is none
    int status;
};

void PrintTo(const StatsCase &c, std::ostream *os) { *os << c.name; }

class StatsFile : public ::testing::TestWithParam<StatsCase> {};

TEST_P(StatsFile, AFileThatCannotBeWrittenIsSaid) {
    StatsCase c = GetParam();
    std::string dir = fresh_dir();
    std::string path = c.path, line = c.line;
    for (std::string *s : {&path, &line})
        for (size_t at; (at = s->find("DIR")) != std::string::npos;) s->replace(at, 3, dir);
    Probe app({}, {{"Q4V_FRAMES", "3"}, {"Q4V_STATS_FILE", path}}, dir);
    EXPECT_EQ(app.wait_exit(15), c.status) << app.err();
    std::vector<std::string> err = starting(app.err(), kPrefix);
    std::vector<std::string> saved = starting(app.err(), kPrefix + "saved ");
    err.erase(
        std::remove_if(err.begin(), err.end(),
                       [](const std::string &l) { return l.rfind(kPrefix + "saved ", 0) == 0; }),
        err.end());
    EXPECT_EQ(saved.size(), 1u) << app.err();
    EXPECT_EQ(err, std::vector<std::string>{kPrefix + line}) << app.err();
}

INSTANTIATE_TEST_SUITE_P(
    , StatsFile,
    ::testing::Values(
        StatsCase{"folder", "DIR", "cannot write the statistics to DIR: Is a directory", 1},
        StatsCase{"full", "/dev/full",
                  "cannot write the statistics to /dev/full: No space left on device", 1},
        StatsCase{"missing_parent", "DIR/none/stats.txt",
                  "cannot write the statistics to DIR/none/stats.txt: No such file or directory",
                  1},
        StatsCase{"empty", "",
                  "setting Q4V_STATS_FILE=\"\" is not valid (needs a file name); ignored", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- pictures cut short

// Every file under a final name in `dir` but `planted` is a whole picture;
// names that are not final ones are returned.
std::vector<std::string> check_whole(const std::string &dir, long *finals = nullptr,
                                     const std::string &planted = "") {
    std::vector<std::string> others;
    long n = 0;
    for (const std::string &name : names_in(dir)) {
        if (name == planted) continue;
        if (name.rfind("process_probe-", 0) != 0) {
            others.push_back(name);
            continue;
        }
        ++n;
        EXPECT_FALSE(xh::Image::load_png(dir + "/" + name, true).empty())
            << name << " is not a whole picture (" << fs::file_size(dir + "/" + name) << " bytes)";
    }
    if (finals) *finals = n;
    return others;
}

// The program stopped at odd moments while it records large pictures, then
// killed outright: no final name ever shows a partial picture.
TEST(WholePictures, KilledWhileRecordingLeavesNoPartialPicture) {
    Probe app({"anim", "noise", "size=1024x768"});
    ASSERT_TRUE(app.wait_window(15.0));
    app.key("F7");
    xh::pause_ms(300);
    for (int i = 0; i < 12; ++i) {
        xh::pause_ms(17 + 23 * i % 61);
        kill(app.pid(), SIGSTOP);
        check_whole(app.dir);
        kill(app.pid(), SIGCONT);
    }
    kill(app.pid(), SIGKILL);
    app.wait_exit(5);
    long finals = 0;
    check_whole(app.dir, &finals);
    EXPECT_GT(finals, 3);
}

// SIGHUP (the terminal closed) ends a recording as SIGTERM does.
TEST(WholePictures, HangUpEndsARecordingLikeTerm) {
    Probe app({"anim", "noise", "size=640x480"});
    ASSERT_TRUE(app.wait_window(15.0));
    app.key("F7");
    xh::pause_ms(500);
    kill(app.pid(), SIGHUP);
    EXPECT_EQ(app.wait_exit(5), 0) << app.err();
    std::vector<std::string> said = starting(app.err(), kPrefix + "recorded ");
    ASSERT_EQ(said.size(), 1u) << app.err();
    long n = std::atol(said[0].c_str() + kPrefix.size() + 9);
    long finals = 0;
    EXPECT_EQ(check_whole(app.dir, &finals), std::vector<std::string>{})
        << "no temporary file left";
    EXPECT_EQ(finals, n);
    EXPECT_GT(n, 0);
    EXPECT_EQ(starting(app.out(), "probe exit").size(), 1u);
}

// ---------------------------------------------------------------- recording takes

struct TakeCase {
    const char *name;
    const char *planted;  // a name in the folder before F7
    bool dangling;        // planted as a link to nowhere
};

void PrintTo(const TakeCase &c, std::ostream *os) { *os << c.name; }

class RecordingTake : public ::testing::TestWithParam<TakeCase> {};

TEST_P(RecordingTake, AllOfItsNamesAreFree) {
    const TakeCase &c = GetParam();
    std::string dir = fresh_dir();
    std::string planted = dir + "/" + c.planted;
    if (c.dangling)
        fs::create_symlink(dir + "/nowhere", planted);
    else
        std::fclose(std::fopen(planted.c_str(), "w"));
    Probe app({"anim"}, {}, dir);
    ASSERT_TRUE(app.wait_window(15.0));
    app.key("F7");
    xh::pause_ms(600);
    app.key("F7");
    ASSERT_TRUE(app.wait_err(kPrefix + "recorded ", 5)) << app.err();
    std::vector<std::string> err = lines(app.err());
    ASSERT_EQ(err.size(), 2u) << app.err();
    EXPECT_EQ(err[0], kPrefix + "recording frames as " + dir + "/process_probe-rec02-NNNNNN.png");
    long n = std::atol(err[1].c_str() + kPrefix.size() + 9);
    EXPECT_GT(n, 10) << err[1];
    long finals = 0;
    EXPECT_EQ(check_whole(dir, &finals, c.planted), std::vector<std::string>{});
    EXPECT_EQ(finals, n);
    EXPECT_TRUE(fs::is_symlink(planted) || fs::file_size(planted) == 0) << "left alone";
}

INSTANTIATE_TEST_SUITE_P(
    , RecordingTake,
    ::testing::Values(TakeCase{"dangling_first_frame", "process_probe-rec01-000000.png", true},
                      TakeCase{"later_frame", "process_probe-rec01-000005.png", false},
                      TakeCase{"odd_name", "process_probe-rec01-notes.txt", false}),
    [](const auto &info) { return std::string(info.param.name); });

// A name that another program takes while a take runs stops it, and the
// line says which name it was.
TEST(RecordingStopped, SaysWhichNameWasTaken) {
    Probe app({"anim"});
    ASSERT_TRUE(app.wait_window(15.0));
    app.key("F7");
    xh::pause_ms(200);
    long latest = 0;
    // Frames of the take only: the folder also holds the picture being
    // written, under a shorter temporary name.
    const std::string take = "process_probe-rec01-";
    for (const std::string &n : names_in(app.dir))
        if (n.compare(0, take.size(), take) == 0)
            latest = std::max(latest, std::atol(n.c_str() + take.size()));
    char name[64];
    std::snprintf(name, sizeof name, "/process_probe-rec01-%06ld.png", latest + 40);
    std::string planted = app.dir + name;
    std::fclose(std::fopen(planted.c_str(), "w"));
    ASSERT_TRUE(app.wait_err(kPrefix + "recorded ", 20)) << app.err();
    std::vector<std::string> err = lines(app.err());
    ASSERT_EQ(err.size(), 3u) << app.err();
    EXPECT_EQ(err[1], kPrefix + "recording stopped: " + planted + " already exists");
    EXPECT_EQ(err[2], kPrefix + "recorded " + std::to_string(latest + 40) + " frames");
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(5), 0);
}

// ---------------------------------------------------------------- messages

struct LineCase {
    const char *name;
    std::string value;
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

class SettingLine : public ::testing::TestWithParam<LineCase> {};

// However long or many-lined the value, the line is one, short, and ends
// with its verdict.
TEST_P(SettingLine, IsOneWholeLine) {
    const LineCase &c = GetParam();
    Probe app({}, {{"Q4V_FRAMES", "2"}, {"Q4V_CAMERA", c.value}});
    EXPECT_EQ(app.wait_exit(15), 0) << app.err().substr(0, 2000);
    std::vector<std::string> err = lines(app.err());
    ASSERT_EQ(err.size(), 2u) << app.err().substr(0, 2000);
    const std::string &l = err[0];
    EXPECT_EQ(l.rfind(kPrefix + "setting Q4V_CAMERA=\"", 0), 0u) << l;
    EXPECT_LT(l.size(), 400u) << l.substr(0, 500);
    const std::string verdict =
        "(needs target=X,Y,Z theta=T phi=P d=D, may add fovy=F, as F4 "
        "prints it; d > 0 and 0 < fovy < 180); ignored";
    ASSERT_GE(l.size(), verdict.size());
    EXPECT_EQ(l.substr(l.size() - verdict.size()), verdict) << l;
    EXPECT_EQ(err[1].rfind(kPrefix + "saved ", 0), 0u) << err[1];
}

INSTANTIATE_TEST_SUITE_P(, SettingLine,
                         ::testing::Values(LineCase{"long", std::string(100000, 'x')},
                                           LineCase{"multi_line",
                                                    "camera target=0,0,0\ntheta=1 phi=2\nd=oops"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NullName, SaysWhatTheWindowIsCalled) {
    Probe app({"null-name"});
    ASSERT_TRUE(app.wait_window(15.0));
    EXPECT_EQ(app.title(), "process_probe");
    EXPECT_EQ(lines(app.err()),
              std::vector<std::string>{kPrefix +
                                       "q4v_InitWindow: the name is null; the window is titled "
                                       "after the program (process_probe)"});
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(5), 0);
}

// The X error and I/O error handlers the toolkit sets over the program's
// (the window's, the wake-up's, the clipboard's) are the program's again
// once q4v_MainStart returns, whatever ended the loop.
class Handlers : public ::testing::TestWithParam<const char *> {};

TEST_P(Handlers, AreTheProgramsOwnAgainAfterTheLoop) {
    Probe app({"handlers", "frames"});
    ASSERT_TRUE(app.wait_window(15.0)) << app.err();
    ASSERT_TRUE(app.wait_draws(1, 15)) << app.err();
    if (std::string(GetParam()) == "Escape")
        app.key("Escape");
    else
        kill(app.pid(), SIGTERM);
    EXPECT_NE(app.wait_exit(15), -1) << "did not end";
    EXPECT_EQ(starting(app.out(), "handlers").size(), 1u) << app.out();
    EXPECT_EQ(starting(app.out(), "handlers put back").size(), 1u) << app.out();
}

INSTANTIATE_TEST_SUITE_P(, Handlers, ::testing::Values("Escape", "SIGTERM"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
