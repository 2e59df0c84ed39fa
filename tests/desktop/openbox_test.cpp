// The programs under a real window manager: openbox, started by each test on
// its private X server, frames, places and focuses the window, and everything
// a window manager does to a window here is openbox's own doing: its close
// button and close requests, full screen, resizing and iconifying.
//
// openbox rather than xfwm4: it is one small program that needs no session,
// no settings daemon and no D-Bus, runs from its built-in and system-wide
// defaults, and implements the EWMH requests the tests send (close, full
// screen, move-resize, activate) as well as ICCCM iconifying.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "desktop_checks.h"
#include "xharness.h"

#ifndef OPENBOX_RC
#error "OPENBOX_RC must name the tests' openbox settings"
#endif

namespace {

using namespace xh::desk;

const int kWidth = 768, kHeight = 512;
const int kScreenW = 1280, kScreenH = 1024;  // the harness's Xvfb screen

class Openbox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            xh::start_window_manager({"openbox", "--sm-disable", "--config-file", OPENBOX_RC}));
        ASSERT_EQ(xh::window_manager_name(), "Openbox");
    }
};

std::string hex(unsigned long id) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08lx", id);
    return buf;
}

int wmctrl(const std::vector<std::string> &args, std::string *output = nullptr) {
    std::vector<std::string> command{"wmctrl"};
    command.insert(command.end(), args.begin(), args.end());
    return xh::run_on_display(command, 10.0, output);
}

void save(const xh::Image &img, const std::string &name) {
    EXPECT_TRUE(img.save_png(xh::artifact_path("openbox-" + name + ".png"))) << name;
}

struct Primer : xh::App {
    Primer() : xh::App(xh::program_path("primer")) {}
};

TEST_F(Openbox, ManagesTheWindowAtItsSizeWithItsTitleInAFrameOnTheScreen) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(app.title(), "primer");
    EXPECT_EQ(app.width(), kWidth);
    EXPECT_EQ(app.height(), kHeight);
    EXPECT_EQ(app.wm_state(), 1);
    // Reparented into a frame, and listed among the managed windows.
    EXPECT_NE(app.frame(), app.window());
    std::string list;
    ASSERT_EQ(wmctrl({"-l"}, &list), 0);
    bool listed = false;
    for (const std::string &line : xh::lines(list))
        listed = listed || (line.rfind(hex(app.window()), 0) == 0 && line.size() > 6 &&
                            line.substr(line.size() - 6) == "primer");
    EXPECT_TRUE(listed) << list;
    // Placed wholly on the screen, below a title bar that openbox draws.
    xh::App::Place p = app.place();
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 10);
    EXPECT_LE(p.x + p.w, kScreenW);
    EXPECT_LE(p.y + p.h, kScreenH);
    xh::Image img = still(app);
    expect_laid_out_for(img, kWidth, kHeight, "start");
    xh::Image screen = xh::grab_screen();
    save(screen, "primer-screen");
    xh::Image title_bar = screen.crop(p.x, p.y - 8, p.w, 1);
    EXPECT_GT(title_bar.count([](xh::Rgb c) { return c.r + c.g + c.b > 90; }), p.w / 2);
}

TEST_F(Openbox, ControlsAnswerThePointerThroughTheFrame) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::Image start = still(app);
    Scrollbar bar = find_scrollbar(start);
    ASSERT_FALSE(bar.grab.empty());
    // Down to the fewest slices: the sphere becomes a coarse solid.
    app.drag(bar.grab.cx(), bar.grab.cy(), bar.grab.cx(), kHeight - 1);
    xh::Image coarse = still(app);
    save(coarse, "primer-coarse");
    long changed = start.crop(0, 0, bar.track.x0 - 20, kHeight)
                       .diff(coarse.crop(0, 0, bar.track.x0 - 20, kHeight), 12);
    EXPECT_GT(changed, 500);
    // A double click puts the scrollbar back to its initial value.
    Scrollbar moved = find_scrollbar(coarse);
    ASSERT_FALSE(moved.grab.empty());
    app.double_click(moved.grab.cx(), moved.grab.cy());
    xh::Image back = still(app);
    EXPECT_LT(start.diff(back, 12), 50);
}

struct Ending {
    const char *name;
    void (*end)(xh::App &app);
};

const Ending kEndings[] = {
    {"Escape", [](xh::App &app) { app.key("Escape"); }},
    // EWMH _NET_CLOSE_WINDOW to openbox, which then asks the program to close.
    {"WmctrlClose",
     [](xh::App &app) {
         EXPECT_EQ(wmctrl({"-i", "-c", hex(app.window())}), 0);
     }},
    // openbox's own key for closing the window.
    {"AltF4",
     [](xh::App &app) {
         app.key_down("Alt_L");
         app.key("F4");
         app.key_up("Alt_L");
     }},
    // The close button at the right end of openbox's title bar.
    {"CloseButton", [](xh::App &app) { app.click(app.width() - 8, -10); }},
};

void PrintTo(const Ending &e, std::ostream *os) { *os << e.name; }

// What each program prints on its way out.
struct Farewell {
    const char *program, *out;
};

void PrintTo(const Farewell &f, std::ostream *os) { *os << f.program; }

const Farewell kFarewells[] = {{"primer", ""}, {"showcase", "\nbye !\n"}};

class OpenboxEnding : public Openbox,
                      public ::testing::WithParamInterface<std::tuple<Ending, Farewell>> {};

TEST_P(OpenboxEnding, EndsTheProgramQuietlyWithStatusZero) {
    const Ending &way = std::get<0>(GetParam());
    const Farewell &program = std::get<1>(GetParam());
    xh::App app(xh::program_path(program.program));
    ASSERT_TRUE(app.wait_window());
    way.end(app);
    EXPECT_EQ(app.wait_exit(5.0), 0);
    EXPECT_EQ(app.out(), program.out);
    EXPECT_EQ(app.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenboxEnding,
                         ::testing::Combine(::testing::ValuesIn(kEndings),
                                            ::testing::ValuesIn(kFarewells)),
                         [](const ::testing::TestParamInfo<std::tuple<Ending, Farewell>> &i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    std::get<1>(i.param).program;
                         });

// Full screen entered and left by F11 (the toolkit asks openbox through
// _NET_WM_STATE) or by openbox itself (wmctrl's request to it).
struct FullScreenWay {
    const char *name;
    bool enter_by_key, leave_by_key;
};

void PrintTo(const FullScreenWay &w, std::ostream *os) { *os << w.name; }

void toggle_full_screen(xh::App &app, bool by_key) {
    if (by_key)
        app.key("F11");
    else
        EXPECT_EQ(wmctrl({"-i", "-r", hex(app.window()), "-b", "toggle,fullscreen"}), 0);
}

class OpenboxFullScreen : public Openbox, public ::testing::WithParamInterface<FullScreenWay> {};

TEST_P(OpenboxFullScreen, FillsTheScreenAndComesBackToTheSameSizeAndPlace) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::App::Place before = app.place();

    toggle_full_screen(app, GetParam().enter_by_key);
    ASSERT_TRUE(eventually([&] { return app.width() == kScreenW && app.height() == kScreenH; }))
        << app.width() << "x" << app.height();
    xh::App::Place full = app.place();
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_TRUE(has(app.net_wm_state(), "_NET_WM_STATE_FULLSCREEN"));
    xh::Image img = still(app);
    save(img, std::string("full-") + GetParam().name);
    expect_laid_out_for(img, kScreenW, kScreenH, "full screen");

    toggle_full_screen(app, GetParam().leave_by_key);
    ASSERT_TRUE(eventually([&] { return app.width() == kWidth && app.height() == kHeight; }))
        << app.width() << "x" << app.height();
    ASSERT_TRUE(eventually([&] {
        xh::App::Place p = app.place();
        return p.x == before.x && p.y == before.y;
    })) << app.place().x
        << "," << app.place().y << " instead of " << before.x << "," << before.y;
    EXPECT_FALSE(has(app.net_wm_state(), "_NET_WM_STATE_FULLSCREEN"));
    expect_laid_out_for(still(app), kWidth, kHeight, "back");
    EXPECT_TRUE(app.running());
}

const FullScreenWay kFullScreenWays[] = {{"KeyAndKey", true, true},
                                         {"KeyAndWindowManager", true, false},
                                         {"WindowManagerAndKey", false, true}};

INSTANTIATE_TEST_SUITE_P(Ways, OpenboxFullScreen, ::testing::ValuesIn(kFullScreenWays),
                         [](const ::testing::TestParamInfo<FullScreenWay> &i) {
                             return i.param.name;
                         });

// openbox resizes the window: asked through EWMH (wmctrl -e), or by a person
// dragging with Alt and the right button, openbox's resizing gesture.
struct Resizing {
    const char *name;
    int w, h;         // the size asked for
    bool by_gesture;  // drag the bottom-right corner by (w - 768, h - 512)
};

void PrintTo(const Resizing &r, std::ostream *os) { *os << r.name; }

class OpenboxResize : public Openbox, public ::testing::WithParamInterface<Resizing> {};

TEST_P(OpenboxResize, TheProgramDrawsForTheNewSize) {
    const Resizing &r = GetParam();
    Primer app;
    ASSERT_TRUE(app.wait_window());
    if (r.by_gesture) {
        app.key_down("Alt_L");
        app.drag(kWidth - 20, kHeight - 20, r.w - 20, r.h - 20, 3, 20);
        app.key_up("Alt_L");
    } else {
        std::string geometry = "0,-1,-1," + std::to_string(r.w) + "," + std::to_string(r.h);
        EXPECT_EQ(wmctrl({"-i", "-r", hex(app.window()), "-e", geometry}), 0);
    }
    // A drag lands within a few pixels of where it was aimed.
    int slack = r.by_gesture ? 4 : 0;
    ASSERT_TRUE(eventually([&] {
        return std::abs(app.width() - r.w) <= slack && std::abs(app.height() - r.h) <= slack;
    })) << app.width()
        << "x" << app.height();
    xh::Image img = still(app);
    save(img, std::string("resized-") + r.name);
    expect_laid_out_for(img, app.width(), app.height(), r.name);
}

const Resizing kResizings[] = {
    {"Smaller", 500, 400, false},
    {"Larger", 1000, 700, false},
    {"AltRightDrag", 900, 600, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, OpenboxResize, ::testing::ValuesIn(kResizings),
                         [](const ::testing::TestParamInfo<Resizing> &i) { return i.param.name; });

// Iconified through openbox, a program draws nothing and costs no CPU, idle
// (primer) or animating (showcase); activated again, it shows a whole frame
// at once.
struct Iconified {
    const char *name;
    bool animates;
};

void PrintTo(const Iconified &c, std::ostream *os) { *os << c.name; }

class OpenboxIconify : public Openbox, public ::testing::WithParamInterface<Iconified> {};

TEST_P(OpenboxIconify, CostsNothingAndShowsAFrameAtOnceWhenRestored) {
    const Iconified &c = GetParam();
    xh::App app(xh::program_path(c.name));
    ASSERT_TRUE(app.wait_window());
    xh::Image before = still(app);
    long before_drawn = drawn(before);
    ASSERT_GT(before_drawn, 5000);
    double shown_cpu = cpu_share(app.pid(), 1.0);

    app.iconify();
    ASSERT_TRUE(eventually([&] { return app.wm_state() == 3 && !app.visible(); }));
    xh::pause_ms(300);
    double iconic_cpu = cpu_share(app.pid(), 2.0);
    RecordProperty("shown_cpu", std::to_string(shown_cpu));
    RecordProperty("iconic_cpu", std::to_string(iconic_cpu));
    std::printf("%s: %.1f%% of a core shown, %.1f%% iconified\n", c.name, 100 * shown_cpu,
                100 * iconic_cpu);
    EXPECT_LT(iconic_cpu, 0.03);
    if (c.animates) {
        // The measure can tell: shown, the animation costs clearly more.
        EXPECT_GT(shown_cpu, 3 * iconic_cpu + 0.02);
    }

    ASSERT_EQ(wmctrl({"-i", "-a", hex(app.window())}), 0);
    ASSERT_TRUE(eventually([&] { return app.wm_state() == 1 && app.visible(); }));
    double shown_at = xh::now_s();
    xh::Image after;
    bool whole = eventually(
        [&] {
            after = app.grab();
            return drawn(after) > before_drawn * 8 / 10;
        },
        1.0);
    double ms = 1000 * (xh::now_s() - shown_at);
    save(after, std::string("restored-") + c.name);
    EXPECT_TRUE(whole) << drawn(after) << " of " << before_drawn << " pixels drawn";
    // Whole within the second allowed above, with no input to wake it: the
    // frame came at once. The time itself is a figure, not a check (a
    // loaded machine or a sanitized build takes longer).
    std::printf("%s: a whole frame %.0f ms after the restore\n", c.name, ms);
    if (c.animates) {
        // and goes on moving
        xh::Image later = app.grab_after(200);
        EXPECT_GT(after.diff(later, 12), 100);
    } else {
        // the same frame as before
        EXPECT_LT(before.diff(still(app), 12), 50);
    }
    EXPECT_TRUE(app.running());
}

const Iconified kIconified[] = {{"primer", false}, {"showcase", true}};

INSTANTIATE_TEST_SUITE_P(Programs, OpenboxIconify, ::testing::ValuesIn(kIconified),
                         [](const ::testing::TestParamInfo<Iconified> &i) { return i.param.name; });

}  // namespace
