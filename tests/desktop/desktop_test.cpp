// The programs on a desktop: the windowed suite's key cases again, each
// run on every kind of desktop (see desktops.h), so that everything done to
// a window is the window manager's or the compositor's own doing: its
// frame and placement, its close requests, full screen and resizing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "desktops.h"

namespace desk {
namespace {

// A test on one desktop, its kind the first parameter.
template <class Param>
class On : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        desktop = make_desktop(kind());
        desktop->start();
    }
    virtual std::string kind() const = 0;
    std::unique_ptr<Desktop> desktop;
};

class Desktops : public On<std::string> {
protected:
    std::string kind() const override { return GetParam(); }
};

std::string kind_name(const ::testing::TestParamInfo<std::string> &i) { return i.param; }

TEST_P(Desktops, ShowsTheWindowAtItsSizeWithItsTitleInAFrame) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(app.title(), "primer");
    EXPECT_EQ(app.width(), kWidth);
    EXPECT_EQ(app.height(), kHeight);
    EXPECT_EQ(app.wm_state(), 1);
    EXPECT_TRUE(desktop->lists(app));
    xh::App::Place p = app.place();
    desktop->expect_first_place(p);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 10);
    EXPECT_LE(p.x + p.w, kScreenW);
    EXPECT_LE(p.y + p.h, kScreenH);
    xh::Image img = still(app);
    expect_laid_out_for(img, kWidth, kHeight, "start");
    // What the desktop shows there is the program's picture, below a title
    // bar the desktop draws.
    xh::Image screen = desktop->screen();
    ASSERT_EQ(screen.w, kScreenW);
    ASSERT_EQ(screen.h, kScreenH);
    desktop->save(screen, "primer-screen");
    EXPECT_LT(screen.crop(p.x, p.y, p.w, p.h).diff(img, 8), kWidth * kHeight / 200);
    xh::Image title_bar = screen.crop(p.x, p.y - 8, p.w, 1);
    EXPECT_GT(title_bar.count([](xh::Rgb c) { return c.r + c.g + c.b > 90; }), p.w / 2);
}

TEST_P(Desktops, ControlsAnswerThePointer) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::Image start = still(app);
    Scrollbar bar = find_scrollbar(start);
    ASSERT_FALSE(bar.grab.empty());
    // Down to the fewest slices: the sphere becomes a coarse solid.
    app.drag(bar.grab.cx(), bar.grab.cy(), bar.grab.cx(), kHeight - 1);
    xh::Image coarse = still(app);
    desktop->save(coarse, "primer-coarse");
    long changed = start.crop(0, 0, bar.track.x0 - 20, kHeight)
                       .diff(coarse.crop(0, 0, bar.track.x0 - 20, kHeight), 12);
    EXPECT_GT(changed, 500);
    // A double click puts the scrollbar back to its initial value.
    Scrollbar moved = find_scrollbar(coarse);
    ASSERT_FALSE(moved.grab.empty());
    app.double_click(moved.grab.cx(), moved.grab.cy());
    EXPECT_LT(start.diff(still(app), 12), 50);
}

INSTANTIATE_TEST_SUITE_P(, Desktops, ::testing::ValuesIn(desktop_kinds()), kind_name);

// ------------------------------------------------------------- endings

struct Ending {
    const char *name;
    std::vector<std::string> kinds;  // the desktops that have it; empty: all
    void (*end)(Desktop &desktop, xh::App &app);
};

const Ending kEndings[] = {
    {"Escape", {}, [](Desktop &, xh::App &app) { app.key("Escape"); }},
    // The desktop's own close request (wmctrl -c, swaymsg kill).
    {"DesktopClose", {}, [](Desktop &d, xh::App &app) { d.close(app); }},
    // The ICCCM close message as any X window manager sends it.
    {"DeleteWindow", {}, [](Desktop &, xh::App &app) { app.close_button(); }},
    // openbox's own key for closing the window. openbox closes the window
    // it holds focused, which it says on the root window once it has taken
    // the window in; a key typed before then closes nothing.
    {"AltF4",
     {"openbox"},
     [](Desktop &, xh::App &app) {
         double start = xh::now_s();
         bool active = eventually([&] {
             if (xh::active_window() == app.window()) return true;
             EXPECT_EQ(wmctrl({"-i", "-a", hex(app.window())}), 0);
             return false;
         });
         ASSERT_TRUE(active) << "openbox never made the window active";
         std::printf("openbox made the window active in %.2f s\n", xh::now_s() - start);
         app.key_down("Alt_L");
         app.key("F4");
         app.key_up("Alt_L");
     }},
    // The close button at the right end of openbox's title bar.
    {"CloseButton", {"openbox"}, [](Desktop &, xh::App &app) { app.click(app.width() - 8, -10); }},
};

// What each program prints on its way out.
struct Farewell {
    const char *program, *out;
};

const Farewell kFarewells[] = {{"primer", ""}, {"showcase", "\nbye !\n"}};

struct EndingCase {
    std::string kind;
    const Ending *way;
    const Farewell *program;
};

void PrintTo(const EndingCase &c, std::ostream *os) {
    *os << c.kind << " " << c.way->name << " " << c.program->program;
}

std::vector<EndingCase> ending_cases() {
    std::vector<EndingCase> out;
    for (const std::string &kind : desktop_kinds())
        for (const Ending &way : kEndings)
            if (way.kinds.empty() || has(way.kinds, kind))
                for (const Farewell &program : kFarewells) out.push_back({kind, &way, &program});
    return out;
}

class DesktopEnding : public On<EndingCase> {
protected:
    std::string kind() const override { return GetParam().kind; }
};

TEST_P(DesktopEnding, EndsTheProgramQuietlyWithStatusZero) {
    const EndingCase &c = GetParam();
    xh::App app(xh::program_path(c.program->program));
    ASSERT_TRUE(app.wait_window());
    c.way->end(*desktop, app);
    EXPECT_EQ(app.wait_exit(60.0), 0);
    EXPECT_EQ(app.out(), c.program->out);
    EXPECT_EQ(app.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, DesktopEnding, ::testing::ValuesIn(ending_cases()),
                         [](const ::testing::TestParamInfo<EndingCase> &i) {
                             return i.param.kind + "_" + i.param.way->name + "_" +
                                    i.param.program->program;
                         });

// ---------------------------------------------------------- full screen

// Full screen entered and left by F11 (the toolkit asks the desktop through
// _NET_WM_STATE) or by the desktop itself (wmctrl -b, swaymsg fullscreen).
struct FullScreenWay {
    const char *name;
    bool enter_by_key, leave_by_key;
};

const FullScreenWay kFullScreenWays[] = {
    {"KeyAndKey", true, true}, {"KeyAndDesktop", true, false}, {"DesktopAndKey", false, true}};

class DesktopFullScreen : public On<std::tuple<std::string, FullScreenWay>> {
protected:
    std::string kind() const override { return std::get<0>(GetParam()); }
    void toggle(xh::App &app, bool by_key) {
        if (by_key)
            app.key("F11");
        else
            desktop->toggle_full_screen(app);
    }
};

TEST_P(DesktopFullScreen, FillsTheScreenAndComesBackToTheSameSizeAndPlace) {
    const FullScreenWay &way = std::get<1>(GetParam());
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::App::Place before = app.place();

    toggle(app, way.enter_by_key);
    ASSERT_TRUE(eventually([&] { return app.width() == kScreenW && app.height() == kScreenH; }))
        << app.width() << "x" << app.height();
    ASSERT_TRUE(eventually([&] { return app.place().x == 0 && app.place().y == 0; }))
        << app.place().x << "," << app.place().y;
    EXPECT_TRUE(eventually([&] { return has(app.net_wm_state(), "_NET_WM_STATE_FULLSCREEN"); }));
    xh::Image img = still(app);
    desktop->save(img, std::string("full-") + way.name);
    expect_laid_out_for(img, kScreenW, kScreenH, "full screen");
    EXPECT_LT(desktop->screen().diff(img, 8), kScreenW * kScreenH / 200);

    toggle(app, way.leave_by_key);
    ASSERT_TRUE(eventually([&] { return app.width() == kWidth && app.height() == kHeight; }))
        << app.width() << "x" << app.height();
    ASSERT_TRUE(eventually([&] {
        xh::App::Place p = app.place();
        return p.x == before.x && p.y == before.y;
    })) << app.place().x
        << "," << app.place().y << " instead of " << before.x << "," << before.y;
    EXPECT_TRUE(eventually([&] { return !has(app.net_wm_state(), "_NET_WM_STATE_FULLSCREEN"); }));
    expect_laid_out_for(still(app), kWidth, kHeight, "back");
    EXPECT_TRUE(app.running());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DesktopFullScreen,
    ::testing::Combine(::testing::ValuesIn(desktop_kinds()), ::testing::ValuesIn(kFullScreenWays)),
    [](const ::testing::TestParamInfo<std::tuple<std::string, FullScreenWay>> &i) {
        return std::get<0>(i.param) + "_" + std::get<1>(i.param).name;
    });

// ------------------------------------------------------------- resizing

// The desktop resizes the window: asked to (wmctrl -e, swaymsg resize), by
// a person's gesture (openbox's Alt and right-button drag), or by tiling it
// (sway), where it fills the workspace below its title bar.
struct Resizing {
    const char *name;
    std::vector<std::string> kinds;  // the desktops that have it; empty: all
    int w, h;  // the size asked for; 0: the tile's, whatever the title bar leaves
    void (*resize)(Desktop &desktop, xh::App &app, int w, int h);
};

const Resizing kResizings[] = {
    {"Smaller", {}, 500, 400, [](Desktop &d, xh::App &app, int w, int h) { d.resize(app, w, h); }},
    {"Larger", {}, 1000, 700, [](Desktop &d, xh::App &app, int w, int h) { d.resize(app, w, h); }},
    // openbox's resizing gesture: the bottom-right corner dragged by
    // (w - 768, h - 512) with Alt and the right button.
    {"AltRightDrag",
     {"openbox"},
     900,
     600,
     [](Desktop &, xh::App &app, int w, int h) {
         app.key_down("Alt_L");
         app.drag(kWidth - 20, kHeight - 20, w - 20, h - 20, 3, 20);
         app.key_up("Alt_L");
     }},
    {"Tiled",
     {"sway"},
     0,
     0,
     [](Desktop &, xh::App &app, int, int) { EXPECT_EQ(swaymsg_on(app, "floating disable"), 0); }},
};

struct ResizeCase {
    std::string kind;
    const Resizing *way;
};

void PrintTo(const ResizeCase &c, std::ostream *os) { *os << c.kind << " " << c.way->name; }

std::vector<ResizeCase> resize_cases() {
    std::vector<ResizeCase> out;
    for (const std::string &kind : desktop_kinds())
        for (const Resizing &way : kResizings)
            if (way.kinds.empty() || has(way.kinds, kind)) out.push_back({kind, &way});
    return out;
}

class DesktopResize : public On<ResizeCase> {
protected:
    std::string kind() const override { return GetParam().kind; }
};

TEST_P(DesktopResize, TheProgramDrawsForTheNewSize) {
    const Resizing &r = *GetParam().way;
    Primer app;
    ASSERT_TRUE(app.wait_window());
    r.resize(*desktop, app, r.w, r.h);
    if (r.w) {
        // A drag lands within a few pixels of where it was aimed.
        int slack = std::string(r.name) == "AltRightDrag" ? 4 : 0;
        ASSERT_TRUE(eventually([&] {
            return std::abs(app.width() - r.w) <= slack && std::abs(app.height() - r.h) <= slack;
        })) << app.width()
            << "x" << app.height();
    } else {
        // Tiled alone on the workspace: the whole width, and the height less
        // the title bar.
        ASSERT_TRUE(eventually([&] {
            return app.width() > kScreenW - 10 && app.height() > kScreenH - 60 &&
                   app.height() < kScreenH;
        })) << app.width()
            << "x" << app.height();
    }
    xh::Image img = still(app);
    desktop->save(img, std::string("resized-") + r.name);
    expect_laid_out_for(img, app.width(), app.height(), r.name);
}

INSTANTIATE_TEST_SUITE_P(Ways, DesktopResize, ::testing::ValuesIn(resize_cases()),
                         [](const ::testing::TestParamInfo<ResizeCase> &i) {
                             return i.param.kind + "_" + i.param.way->name;
                         });

}  // namespace
}  // namespace desk
