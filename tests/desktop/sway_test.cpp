// What only a compositor does here: sway, started by each test on its
// headless backend with its own runtime folder, hides a window in its
// scratchpad and shows it again, and at output scale 2 doubles every X
// window. The cases every desktop shares are in desktop_test.cpp.
//
// sway has no minimised state: a request to iconify a window is not
// honoured, and a window hidden in the scratchpad stays mapped and "normal"
// on the X side, so a program there cannot tell that nobody sees it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "desktops.h"

namespace desk {
namespace {

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// sway cannot minimise a window: its X window manager ignores the ICCCM
// request to iconify, and the nearest thing, the scratchpad, takes the window
// off the output without telling the X side anything: the window stays
// mapped and "normal", so the program cannot know that nobody sees it and an
// animating one goes on drawing. What the toolkit can still promise there:
// the program runs on undisturbed and, shown again, is at its current frame
// at its size, with no input to wake it.
struct Hidden {
    const char *name;
    bool animates;
};

void PrintTo(const Hidden &h, std::ostream *os) { *os << h.name; }

class SwayHidden : public ::testing::TestWithParam<Hidden> {
protected:
    void SetUp() override { sway.start(); }
    Sway sway;
};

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
    // No input is sent: a program that waited for some would never show a
    // whole frame, and only that reaches the ceiling. The time is a figure.
    bool whole = eventually(
        [&] {
            after = app.grab();
            return drawn(after) > drawn(shown) * 8 / 10;
        },
        30.0);
    EXPECT_TRUE(whole);
    std::printf("%s: a whole frame %.0f ms after it was shown\n", c.name,
                1000 * (xh::now_s() - shown_at));
    sway.save(after, std::string("from-scratchpad-") + c.name);
    EXPECT_EQ(app.width(), before.w);
    EXPECT_EQ(app.height(), before.h);
    if (c.animates) {
        // It went on moving while hidden, and still does.
        EXPECT_GT(shown.diff(after, 12), 100);
        EXPECT_GT(after.diff(app.grab_after(500), 12), 100);
    } else {
        EXPECT_LT(shown.diff(still(app), 12), 50);
    }
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(60.0), 0);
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
    void SetUp() override { sway.start(); }
    Sway sway{2};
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
    sway.save(screen, "screen");
    xh::Image window = screen.crop(2 * p.x, 2 * p.y, 2 * p.w, 2 * p.h);
    sway.save(window, "primer");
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
    sway.save(img, "q4v-scale-2");
    Scrollbar two = find_scrollbar(img, 240);
    ASSERT_FALSE(one.track.empty());
    ASSERT_FALSE(two.track.empty());
    EXPECT_NEAR(two.track.w(), 2 * one.track.w(), 3);
}

}  // namespace
}  // namespace desk
