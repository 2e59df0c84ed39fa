// What the tests under a window manager or a compositor look for in the
// programs' pictures (primer's scrollbar and sphere above all), and the
// waiting and measuring they share. Header-only, for GoogleTest programs.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "xharness.h"

namespace xh::desk {

// Polls until `done` holds or the time is up; says whether it held. The
// default is a ceiling that only a hang reaches, however busy the machine.
template <class Pred>
bool eventually(Pred done, double timeout_s = 30.0) {
    double deadline = now_s() + timeout_s;
    while (!done()) {
        if (now_s() > deadline) return false;
        pause_ms(20);
    }
    return true;
}

inline bool has(const std::vector<std::string> &list, const std::string &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Share of one core that the process used over the next `seconds`.
inline double cpu_share(pid_t pid, double seconds) {
    long before = cpu_ticks(pid);
    pause_ms(static_cast<int>(seconds * 1000));
    return (cpu_ticks(pid) - before) / (seconds * sysconf(_SC_CLK_TCK));
}

inline int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    void add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    int w() const { return x1 - x0 + 1; }
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};

// primer's scrollbar near the right edge: its bluish track and the grab on it.
struct Scrollbar {
    Box track, grab;
};

inline Scrollbar find_scrollbar(const Image &img, int right_band = 120) {
    Scrollbar s;
    for (int y = 0; y < img.h; ++y)
        for (int x = std::max(0, img.w - right_band); x < img.w; ++x) {
            Rgb c = img.at(x, y);
            if (c.b > c.r + 25 && c.b > c.g + 10) s.track.add(x, y);
            if (c.b > 180 && c.b > c.r + 100) s.grab.add(x, y);
        }
    return s;
}

// Pixels that differ from the clear colour (read at the left edge, where no
// control sits): how much of a frame is drawn.
inline long drawn(const Image &img) {
    Rgb bg = img.at(2, img.h / 2);
    return img.count([&](Rgb c) { return distance(c, bg) > 12; });
}

// Parks the pointer where neither program has a control (top middle) and
// returns the settled picture.
inline Image still(App &app) {
    app.move(app.width() / 2, 4);
    return app.grab_settled();
}

// The picture fits a window of w x h: primer's scrollbar against the right
// edge, and its unit sphere, seen from 6 away through a vertical field of
// view of 40 degrees, centred with a radius in proportion to the height.
inline void expect_laid_out_for(const Image &img, int w, int h, const std::string &what) {
    SCOPED_TRACE(what + " at " + std::to_string(w) + "x" + std::to_string(h));
    ASSERT_EQ(img.w, w);
    ASSERT_EQ(img.h, h);
    Scrollbar bar = find_scrollbar(img);
    ASSERT_FALSE(bar.track.empty());
    EXPECT_GT(bar.track.x1, w - 60);
    Rgb bg = img.at(2, img.h / 2);
    long area = 0;
    double cx = 0, cy = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < bar.track.x0 - 20; ++x)
            if (distance(img.at(x, y), bg) > 12) ++area, cx += x, cy += y;
    ASSERT_GT(area, 0);
    EXPECT_NEAR(cx / area, w / 2.0, 2);
    EXPECT_NEAR(cy / area, h / 2.0, 2);
    const double pi = 3.14159265358979323846;
    double expected = h / 2.0 * std::tan(std::asin(1 / 6.0)) / std::tan(20 * pi / 180);
    EXPECT_NEAR(std::sqrt(area / pi), expected, 0.03 * expected);
}

}  // namespace xh::desk
