// The programs on a Wayland desktop: sway, started by each test on its
// headless backend with its own runtime folder, runs them through Xwayland,
// whose window manager is sway's own. Everything done to a window here is
// the compositor's doing: its close request, full screen, resizing, tiling
// and hiding in the scratchpad.
//
// sway rather than weston: under weston's headless backend an X client
// cannot get the keyboard focus from the X side, so no key typed through
// XTEST reaches it and no close request is handled; sway gives the focus to
// the window it maps, takes its orders from swaymsg, and grim reads what its
// output shows. sway refuses to run as root, so a test run by root starts it
// as "nobody" and runs the programs as that user too (see sway.h).
//
// sway has no minimised state: a request to iconify a window is not
// honoured, and a window hidden in the scratchpad stays mapped and "normal"
// on the X side, so a program there cannot tell that nobody sees it.
#include "sway.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "desktop_checks.h"
#include "xharness.h"

namespace {

using namespace xh::desk;

const int kWidth = 768, kHeight = 512;
const int kScreenW = 1280, kScreenH = 1024;  // the output, in logical pixels
const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void start_sway(int scale) {
    xh::sway::Started s = xh::sway::start(scale);
    if (s.cannot_run) GTEST_SKIP() << "sway cannot run here: " << s.why;
    ASSERT_TRUE(s.ok) << s.why;
    ASSERT_EQ(xh::window_manager_name(), "wlroots wm");
}

class Sway : public ::testing::Test {
protected:
    void SetUp() override { start_sway(1); }
};

// swaymsg with criteria that pick the App's window by its X id.
int swaymsg_on(const xh::App &app, const std::string &command, std::string *reply = nullptr) {
    return xh::sway::msg({"[id=" + std::to_string(app.window()) + "] " + command}, reply);
}

void save(const xh::Image &img, const std::string &name) {
    EXPECT_TRUE(img.save_png(xh::artifact_path("sway-" + name + ".png"))) << name;
}

struct Primer : xh::App {
    explicit Primer(const std::map<std::string, std::string> &env = {})
        : xh::App(xh::program_path("primer"), {}, env) {}
};

TEST_F(Sway, ShowsTheWindowAtItsSizeWithItsTitleOnTheOutput) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(app.title(), "primer");
    EXPECT_EQ(app.width(), kWidth);
    EXPECT_EQ(app.height(), kHeight);
    EXPECT_EQ(app.wm_state(), 1);
    // sway holds it as an Xwayland window of that title, floating as its
    // settings say, and has given it the focus.
    EXPECT_EQ(swaymsg_on(app, "nop"), 0);
    std::string tree;
    ASSERT_EQ(xh::sway::msg({"-t", "get_tree"}, &tree), 0);
    EXPECT_NE(tree.find("\"window\": " + std::to_string(app.window()) + ","), std::string::npos);
    EXPECT_NE(tree.find("\"name\": \"primer\""), std::string::npos);
    EXPECT_NE(tree.find("\"shell\": \"xwayland\""), std::string::npos);
    EXPECT_NE(tree.find("\"type\": \"floating_con\""), std::string::npos);
    EXPECT_NE(tree.find("\"focused\": true,"), std::string::npos);
    // Centred on the output, wholly on it.
    xh::App::Place p = app.place();
    EXPECT_NEAR(p.x, (kScreenW - kWidth) / 2, 40);
    EXPECT_NEAR(p.y, (kScreenH - kHeight) / 2, 40);
    xh::Image img = still(app);
    expect_laid_out_for(img, kWidth, kHeight, "start");
    // What the compositor shows there is the program's picture, inside the
    // title bar sway draws.
    xh::Image screen = xh::sway::screenshot();
    ASSERT_EQ(screen.w, kScreenW);
    ASSERT_EQ(screen.h, kScreenH);
    save(screen, "primer-screen");
    EXPECT_LT(screen.crop(p.x, p.y, p.w, p.h).diff(img, 8), kWidth * kHeight / 200);
    xh::Image title_bar = screen.crop(p.x, p.y - 8, p.w, 1);
    EXPECT_GT(title_bar.count([](xh::Rgb c) { return c.r + c.g + c.b > 90; }), p.w / 2);
}

TEST_F(Sway, ControlsAnswerThePointer) {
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
    EXPECT_LT(start.diff(still(app), 12), 50);
}

struct Ending {
    const char *name;
    void (*end)(xh::App &app);
};

const Ending kEndings[] = {
    {"Escape", [](xh::App &app) { app.key("Escape"); }},
    // The compositor's close: sway asks the window to close, through its
    // X window manager (WM_DELETE_WINDOW).
    {"SwaymsgKill", [](xh::App &app) { EXPECT_EQ(swaymsg_on(app, "kill"), 0); }},
    // The ICCCM close message as any X window manager sends it, through
    // Xwayland.
    {"DeleteWindow", [](xh::App &app) { app.close_button(); }},
};

void PrintTo(const Ending &e, std::ostream *os) { *os << e.name; }

struct Farewell {
    const char *program, *out;
};

void PrintTo(const Farewell &f, std::ostream *os) { *os << f.program; }

const Farewell kFarewells[] = {{"primer", ""}, {"showcase", "\nbye !\n"}};

class SwayEnding : public Sway,
                   public ::testing::WithParamInterface<std::tuple<Ending, Farewell>> {};

TEST_P(SwayEnding, EndsTheProgramQuietlyWithStatusZero) {
    const Ending &way = std::get<0>(GetParam());
    const Farewell &program = std::get<1>(GetParam());
    xh::App app(xh::program_path(program.program));
    ASSERT_TRUE(app.wait_window());
    way.end(app);
    EXPECT_EQ(app.wait_exit(5.0), 0);
    EXPECT_EQ(app.out(), program.out);
    EXPECT_EQ(app.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, SwayEnding,
                         ::testing::Combine(::testing::ValuesIn(kEndings),
                                            ::testing::ValuesIn(kFarewells)),
                         [](const ::testing::TestParamInfo<std::tuple<Ending, Farewell>> &i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    std::get<1>(i.param).program;
                         });

// Full screen entered and left by F11 (the toolkit asks the window manager
// through _NET_WM_STATE) or by sway itself (swaymsg fullscreen).
struct FullScreenWay {
    const char *name;
    bool enter_by_key, leave_by_key;
};

void PrintTo(const FullScreenWay &w, std::ostream *os) { *os << w.name; }

void toggle_full_screen(xh::App &app, bool by_key) {
    if (by_key)
        app.key("F11");
    else
        EXPECT_EQ(swaymsg_on(app, "fullscreen toggle"), 0);
}

class SwayFullScreen : public Sway, public ::testing::WithParamInterface<FullScreenWay> {};

TEST_P(SwayFullScreen, FillsTheOutputAndComesBackToTheSameSizeAndPlace) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::App::Place before = app.place();

    toggle_full_screen(app, GetParam().enter_by_key);
    ASSERT_TRUE(eventually([&] { return app.width() == kScreenW && app.height() == kScreenH; }))
        << app.width() << "x" << app.height();
    ASSERT_TRUE(eventually([&] { return app.place().x == 0 && app.place().y == 0; }));
    EXPECT_TRUE(eventually([&] { return has(app.net_wm_state(), "_NET_WM_STATE_FULLSCREEN"); }));
    xh::Image img = still(app);
    save(img, std::string("full-") + GetParam().name);
    expect_laid_out_for(img, kScreenW, kScreenH, "full screen");
    EXPECT_LT(xh::sway::screenshot().diff(img, 8), kScreenW * kScreenH / 200);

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
                                         {"KeyAndCompositor", true, false},
                                         {"CompositorAndKey", false, true}};

INSTANTIATE_TEST_SUITE_P(Ways, SwayFullScreen, ::testing::ValuesIn(kFullScreenWays),
                         [](const ::testing::TestParamInfo<FullScreenWay> &i) {
                             return i.param.name;
                         });

// sway resizes the window: a floating one by as much as swaymsg asks (sway's
// "resize set" would give the size of the frame, title bar and borders
// included), or by tiling it, where it fills the workspace below its title
// bar.
struct Resizing {
    const char *name;
    const char *command;
    int w, h;  // the size it gets; 0: the tile's, whatever sway's title bar leaves
};

void PrintTo(const Resizing &r, std::ostream *os) { *os << r.name; }

class SwayResize : public Sway, public ::testing::WithParamInterface<Resizing> {};

TEST_P(SwayResize, TheProgramDrawsForTheNewSize) {
    const Resizing &r = GetParam();
    Primer app;
    ASSERT_TRUE(app.wait_window());
    ASSERT_EQ(swaymsg_on(app, r.command), 0);
    if (r.w) {
        ASSERT_TRUE(eventually([&] { return app.width() == r.w && app.height() == r.h; }))
            << app.width() << "x" << app.height();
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
    save(img, std::string("resized-") + r.name);
    expect_laid_out_for(img, app.width(), app.height(), r.name);
}

const Resizing kResizings[] = {
    {"Smaller", "resize shrink width 268 px, resize shrink height 112 px", 500, 400},
    {"Larger", "resize grow width 232 px, resize grow height 188 px", 1000, 700},
    {"Tiled", "floating disable", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Ways, SwayResize, ::testing::ValuesIn(kResizings),
                         [](const ::testing::TestParamInfo<Resizing> &i) { return i.param.name; });

// sway cannot minimise a window: its X window manager ignores the ICCCM
// request to iconify, and the nearest thing, the scratchpad, takes the window
// off the output without telling the X side anything: the window stays
// mapped and "normal", so the program cannot know that nobody sees it and an
// animating one goes on drawing. What the toolkit can still promise there:
// the program runs on undisturbed and, shown again, is at its current frame
// at once, at its size.
struct Hidden {
    const char *name;
    bool animates;
};

void PrintTo(const Hidden &h, std::ostream *os) { *os << h.name; }

class SwayHidden : public Sway, public ::testing::WithParamInterface<Hidden> {};

TEST_P(SwayHidden, InTheScratchpadRunsOnAndComesBackAtItsCurrentFrame) {
    const Hidden &c = GetParam();
    xh::App app(xh::program_path(c.name));
    ASSERT_TRUE(app.wait_window());
    xh::App::Place before = app.place();
    xh::Image shown = still(app);

    // Asked to iconify, sway leaves the window as it is.
    app.iconify();
    xh::pause_ms(300);
    EXPECT_EQ(app.wm_state(), 1);
    EXPECT_TRUE(app.visible());

    ASSERT_EQ(swaymsg_on(app, "move scratchpad"), 0);
    // Off the output: the screenshot no longer shows the program.
    ASSERT_TRUE(eventually([&] {
        xh::Image screen = xh::sway::screenshot();
        return screen.crop(before.x, before.y, before.w, before.h).diff(shown, 12) >
               before.w * before.h / 2;
    }));
    EXPECT_EQ(app.wm_state(), 1);
    EXPECT_TRUE(app.visible());
    double hidden_cpu = cpu_share(app.pid(), 1.0);
    ::testing::Test::RecordProperty("cpu_in_scratchpad_percent",
                                    std::to_string(static_cast<int>(100 * hidden_cpu)));
    EXPECT_TRUE(app.running());

    ASSERT_EQ(swaymsg_on(app, "scratchpad show"), 0);
    double shown_at = xh::now_s();
    xh::Image after;
    bool whole = eventually(
        [&] {
            after = app.grab();
            return drawn(after) > drawn(shown) * 8 / 10;
        },
        1.0);
    // Whole within the second allowed above, with no input to wake it; the
    // time is a figure, not a check (a loaded or sanitized build is slower).
    EXPECT_TRUE(whole);
    std::printf("%s: a whole frame %.0f ms after it was shown\n", c.name,
                1000 * (xh::now_s() - shown_at));
    save(after, std::string("from-scratchpad-") + c.name);
    EXPECT_EQ(app.width(), before.w);
    EXPECT_EQ(app.height(), before.h);
    if (c.animates) {
        // It went on moving while hidden, and still does.
        EXPECT_GT(shown.diff(after, 12), 100);
        EXPECT_GT(after.diff(app.grab_after(200), 12), 100);
    } else {
        EXPECT_LT(shown.diff(still(app), 12), 50);
    }
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(5.0), 0);
}

const Hidden kHidden[] = {{"primer", false}, {"showcase", true}};

INSTANTIATE_TEST_SUITE_P(Programs, SwayHidden, ::testing::ValuesIn(kHidden),
                         [](const ::testing::TestParamInfo<Hidden> &i) { return i.param.name; });

// Output scale 2: Xwayland shows X clients a screen of 1280x1024 logical
// pixels at 96 dots per inch, with no other hint of the scale, and sway
// doubles every X window on the output. The toolkit's controls at scale 1
// are so shown at twice their pixels, the size they have on any display
// of ordinary density: legible and the right size. A person who wants them
// larger sets Q4V_SCALE, which then works as everywhere (here doubling them
// again).
class SwayScaled : public ::testing::Test {
protected:
    void SetUp() override { start_sway(2); }
};

TEST_F(SwayScaled, ShowsTheControlsAtTheOutputsScaleAndLegible) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(app.width(), kWidth);
    EXPECT_EQ(app.height(), kHeight);
    xh::Image own = still(app);
    expect_laid_out_for(own, kWidth, kHeight, "scale 2");
    Scrollbar bar = find_scrollbar(own);
    ASSERT_FALSE(bar.track.empty());
    // The number under the scrollbar, as the program draws it.
    xh::Image under = own.crop(bar.track.x0 - 14, bar.track.y1 + 1, bar.track.w() + 28, 30);
    xh::TextMatch text = xh::find_text(under, "50", kFont, 11, 22);
    EXPECT_GT(text.score, 0.9);

    // The same at Q4V_SCALE=1: scale 1 is what the toolkit chose.
    {
        Primer one(std::map<std::string, std::string>{{"Q4V_SCALE", "1"}});
        ASSERT_TRUE(one.wait_window());
        EXPECT_EQ(still(one).diff(own, 12), 0);
    }

    // On the output everything is twice as large: the window, the
    // scrollbar and the number, which reads as well as at its own size.
    xh::App::Place p = app.place();
    xh::Image screen = xh::sway::screenshot();
    ASSERT_EQ(screen.w, 2 * kScreenW);
    ASSERT_EQ(screen.h, 2 * kScreenH);
    save(screen, "scale2-screen");
    xh::Image window = screen.crop(2 * p.x, 2 * p.y, 2 * p.w, 2 * p.h);
    save(window, "scale2-primer");
    Scrollbar big = find_scrollbar(window, 240);
    ASSERT_FALSE(big.track.empty());
    EXPECT_NEAR(big.track.w(), 2 * bar.track.w(), 2);
    EXPECT_NEAR(big.track.x0, 2 * bar.track.x0, 2);
    xh::Image big_under = window.crop(big.track.x0 - 28, big.track.y1 + 1, big.track.w() + 56, 60);
    // The number reads as "50" at twice its height, and not as a look-alike
    // (the doubled pixels of a small glyph match a glyph drawn large less
    // well than a glyph drawn at its own size).
    auto large = [&](const char *t) {
        return xh::find_text(big_under, t, kFont, 2 * text.px - 2, 2 * text.px + 2);
    };
    xh::TextMatch doubled = large("50");
    EXPECT_GT(doubled.score, 0.8);
    EXPECT_NEAR(doubled.h, 2 * text.h, 3);
    for (const char *other : {"30", "58", "60", "56", "90", "3"})
        EXPECT_LT(large(other).score, doubled.score - 0.05)
            << other << " against " << doubled.score;
    // Pixel for pixel, the output shows the program's own picture doubled.
    xh::Image halved;
    halved.w = window.w / 2;
    halved.h = window.h / 2;
    for (int y = 0; y < halved.h; ++y)
        for (int x = 0; x < halved.w; ++x) {
            int sum[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                xh::Rgb c = window.at(2 * x + k % 2, 2 * y + k / 2);
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            }
            for (int i = 0; i < 3; ++i) halved.rgb.push_back(static_cast<std::uint8_t>(sum[i] / 4));
        }
    EXPECT_LT(halved.diff(own, 24), kWidth * kHeight / 100);
}

TEST_F(SwayScaled, Q4vScaleEnlargesTheControlsThere) {
    Primer normal;
    ASSERT_TRUE(normal.wait_window());
    Scrollbar one = find_scrollbar(still(normal));
    Primer larger(std::map<std::string, std::string>{{"Q4V_SCALE", "2"}});
    ASSERT_TRUE(larger.wait_window());
    xh::Image img = still(larger);
    save(img, "scale2-q4v-scale-2");
    Scrollbar two = find_scrollbar(img, 240);
    ASSERT_FALSE(one.track.empty());
    ASSERT_FALSE(two.track.empty());
    EXPECT_NEAR(two.track.w(), 2 * one.track.w(), 3);
}

}  // namespace
