// What only a window manager does: openbox, started by each test on its
// private X server, iconifies the window (ICCCM) and activates it again.
// The cases every desktop shares are in desktop_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "desktops.h"

namespace desk {
namespace {

// Iconified through openbox, a program draws nothing and costs no CPU, idle
// (primer) or animating (showcase); activated again, it shows a whole frame
// with no input to wake it.
struct Iconified {
    const char *name;
    bool animates;
};

void PrintTo(const Iconified &c, std::ostream *os) { *os << c.name; }

class OpenboxIconify : public ::testing::TestWithParam<Iconified> {
protected:
    void SetUp() override { openbox.start(); }
    Openbox openbox;
};

TEST_P(OpenboxIconify, CostsNothingAndShowsAWholeFrameWhenRestored) {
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
    // No input is sent: a program that waited for some would never show a
    // whole frame, and only that reaches the ceiling. The time is a figure.
    bool whole = eventually(
        [&] {
            after = app.grab();
            return drawn(after) > before_drawn * 8 / 10;
        },
        30.0);
    double ms = 1000 * (xh::now_s() - shown_at);
    openbox.save(after, std::string("restored-") + c.name);
    EXPECT_TRUE(whole) << drawn(after) << " of " << before_drawn << " pixels drawn";
    std::printf("%s: a whole frame %.0f ms after the restore\n", c.name, ms);
    if (c.animates) {
        // and goes on moving
        xh::Image later = app.grab_after(500);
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
}  // namespace desk
