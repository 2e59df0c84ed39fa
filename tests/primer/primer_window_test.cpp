// primer as a user meets it: the real program in a private X server, driven
// with real pointer and key events, judged on the pixels it shows, on what
// it prints and on how it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

const int kWidth = 768, kHeight = 512;
// The scene as primer sets it up: camera at distance 6 from the origin,
// 40 degrees of vertical field of view, a unit sphere.
const double kPi = 3.14159265358979323846;
const double kTheta = kPi / 4, kPhi = kPi / 4, kDistance = 6, kFovy = 40;
const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Where the pointer waits when a picture must show no hover effect: a
// corner of the scene with no control near it.
const int kParkX = 20, kParkY = kHeight - 20;

struct Primer : xh::App {
    explicit Primer(const std::map<std::string, std::string> &env = {})
        : xh::App(xh::program_path("primer"), {}, env) {}
};

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
    bool empty() const { return x1 < x0 || y1 < y0; }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
    void add(int x, int y) {
        if (empty()) {
            x0 = x1 = x;
            y0 = y1 = y;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
};

int distance(xh::Rgb a, xh::Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The scene's clear colour, from the left edge where no control sits.
xh::Rgb background(const xh::Image &img) { return img.at(2, img.h / 2); }

// The "n" scrollbar: the bluish slider near the right edge.
struct Scrollbar {
    Box track, grab;
    int cx() const { return (track.x0 + track.x1) / 2; }
};

Scrollbar find_scrollbar(const xh::Image &img) {
    Scrollbar s;
    for (int y = 0; y < img.h; ++y)
        for (int x = img.w - 120; x < img.w; ++x) {
            xh::Rgb c = img.at(x, y);
            if (c.b > c.r + 25 && c.b > c.g + 10) s.track.add(x, y);
            if (c.b > 180 && c.b > c.r + 100) s.grab.add(x, y);
        }
    return s;
}

// What a picture holds of the sphere: the pixels that are not background,
// left of the controls.
struct Shape {
    long area = 0;
    double cx = 0, cy = 0;
    std::vector<double> radius;  // edge distance from the centroid, per degree
    double rmin = 0, rmax = 0, rmean = 0;
};

Shape measure(const xh::Image &img, int x_end) {
    xh::Rgb bg = background(img);
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < x_end && y < img.h && distance(img.at(x, y), bg) > 12;
    };
    Shape s;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < x_end; ++x)
            if (inside(x, y)) {
                ++s.area;
                s.cx += x;
                s.cy += y;
            }
    if (s.area == 0) return s;
    s.cx /= s.area;
    s.cy /= s.area;
    for (int deg = 0; deg < 360; ++deg) {
        double a = deg * kPi / 180, r = 0;
        for (double t = 0; t < 300; t += 0.25)
            if (inside(static_cast<int>(std::lround(s.cx + t * std::cos(a))),
                       static_cast<int>(std::lround(s.cy - t * std::sin(a)))))
                r = t;
        s.radius.push_back(r);
    }
    s.rmin = *std::min_element(s.radius.begin(), s.radius.end());
    s.rmax = *std::max_element(s.radius.begin(), s.radius.end());
    for (double r : s.radius) s.rmean += r / s.radius.size();
    return s;
}

// Projection of a scene point to window pixels with primer's camera.
struct Pixel {
    double x, y;
};

Pixel project(double px, double py, double pz) {
    const xh::LookAt camera{
        xh::spheric_eye(kTheta, kPhi, kDistance), {0, 0, 0}, kFovy, kWidth, kHeight};
    xh::P2 p = xh::project(camera, {px, py, pz});
    return {p.x, p.y};
}

// Area in pixels of the outline of a sphere cut into `n` slices and `n`
// stacks (poles, and rings of n points at the stacks' boundaries), seen by
// primer's camera: the area of the convex hull of its projected vertices.
double tessellated_area(int n) {
    std::vector<Pixel> p{project(0, 0, 1), project(0, 0, -1)};
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double st = std::sin(kPi * i / n), ct = std::cos(kPi * i / n);
            double a = 2 * kPi * j / n;
            p.push_back(project(std::cos(a) * st, std::sin(a) * st, ct));
        }
    std::sort(p.begin(), p.end(),
              [](Pixel a, Pixel b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Pixel o, Pixel a, Pixel b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Pixel> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    hull.resize(k - 1);
    double area = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Pixel &a = hull[i], &b = hull[(i + 1) % hull.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return std::abs(area) / 2;
}

// Radius in pixels of the round sphere's outline at the centre of the view.
double disc_radius() {
    return kHeight / 2.0 * std::tan(std::asin(1 / kDistance)) / std::tan(kFovy / 2 * kPi / 180);
}

// Parks the pointer away from the controls and returns the settled picture.
xh::Image still(xh::App &app) {
    app.move(kParkX, kParkY);
    return app.grab_settled();
}

void save(const xh::Image &img, const std::string &name) {
    EXPECT_TRUE(img.save_png(xh::artifact_path("primer-" + name + ".png"))) << name;
}

// Which of `candidates` the picture shows best, with the scores of all.
std::string best_text(const xh::Image &img, const std::vector<std::string> &candidates,
                      std::string *scores = nullptr) {
    std::string best;
    double top = -2;
    for (const std::string &c : candidates) {
        xh::TextMatch m = xh::find_text(img, c, kFont, 11, 22);
        if (scores) *scores += "\"" + c + "\": " + std::to_string(m.score) + "  ";
        if (m.score > top) top = m.score, best = c;
    }
    return best;
}

// The number shown under the scrollbar.
std::string shown_value(const xh::Image &img, const Scrollbar &bar,
                        const std::vector<std::string> &candidates) {
    xh::Image under = img.crop(bar.track.x0 - 14, bar.track.y1 + 1, bar.track.w() + 28, 30);
    std::string scores;
    std::string v = best_text(under, candidates, &scores);
    SCOPED_TRACE(scores);
    return v;
}

TEST(PrimerWindow, OpensItsOwnWindowOf768By512) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(app.title(), "primer");
    EXPECT_EQ(app.width(), kWidth);
    EXPECT_EQ(app.height(), kHeight);
    xh::Image img = still(app);
    EXPECT_EQ(img.w, kWidth);
    EXPECT_EQ(img.h, kHeight);
    save(img, "start");
}

TEST(PrimerSphere, ShowsAnOpaqueLitRedDiscAtTheCentre) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::Image img = still(app);
    save(img, "sphere");
    Scrollbar bar = find_scrollbar(img);
    ASSERT_FALSE(bar.track.empty());
    Shape s = measure(img, bar.track.x0 - 20);

    // Round, centred and of the size the camera gives a unit sphere.
    const double r = disc_radius();
    EXPECT_NEAR(s.cx, kWidth / 2.0, 1.5);
    EXPECT_NEAR(s.cy, kHeight / 2.0, 1.5);
    EXPECT_NEAR(s.rmean, r, 0.02 * r);
    EXPECT_LT(s.rmax - s.rmin, 3.0);
    EXPECT_NEAR(s.area, kPi * r * r, 0.03 * kPi * r * r);

    // Every pixel of the disc is red alone: the colour is pure red and its
    // highlight is red too; a blended sphere would let the grey ground in.
    xh::Rgb bg = background(img);
    int lo = 255, hi = 0;
    long impure = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < bar.track.x0 - 20; ++x) {
            double dx = x - s.cx, dy = y - s.cy;
            if (dx * dx + dy * dy > (r - 3) * (r - 3)) continue;
            xh::Rgb c = img.at(x, y);
            ASSERT_GT(distance(c, bg), 12) << x << "," << y;
            if (c.g > 8 || c.b > 8) ++impure;
            lo = std::min(lo, c.r), hi = std::max(hi, c.r);
        }
    EXPECT_EQ(impure, 0);
    // Lit: a bright highlight and a dark side, not one flat red.
    EXPECT_GE(hi, 220);
    EXPECT_LE(lo, 60);
    xh::Rgb centre = img.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 100);
    EXPECT_LE(std::max(centre.g, centre.b), 8);
}

TEST(PrimerScrollbar, StartsAtFiftySlicesAndStacks) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::Image start = still(app);
    Scrollbar bar = find_scrollbar(start);
    ASSERT_FALSE(bar.track.empty());
    ASSERT_FALSE(bar.grab.empty());
    EXPECT_EQ(shown_value(start, bar, {"3", "49", "50", "51", "100"}), "50");
    // Half way up: (50 - 3) / (100 - 3) of the track from its bottom.
    double expected = bar.track.y1 - (50.0 - 3) / 97 * bar.track.h();
    EXPECT_NEAR((bar.grab.y0 + bar.grab.y1) / 2.0, expected, bar.grab.h());

    // Typing exact values: only 50 gives back the first picture.
    const struct {
        const char *value;
        bool same;
    } cases[] = {{"49", false}, {"51", false}, {"50", true}};
    for (const auto &c : cases) {
        app.move(bar.cx(), (bar.track.y0 + bar.track.y1) / 2);
        xh::pause_ms(100);
        app.key_down("Control_L");
        app.click(bar.cx(), (bar.track.y0 + bar.track.y1) / 2);
        app.key_up("Control_L");
        xh::pause_ms(150);
        app.type(c.value);
        app.key("Return");
        xh::Image img = still(app);
        save(img, std::string("typed-") + c.value);
        long d = start.crop(0, 0, bar.track.x0 - 20, kHeight)
                     .diff(img.crop(0, 0, bar.track.x0 - 20, kHeight));
        if (c.same)
            EXPECT_EQ(d, 0) << c.value;
        else
            EXPECT_GT(d, 0) << c.value;
        EXPECT_EQ(shown_value(img, bar, {"3", "49", "50", "51", "100"}), c.value);
    }
    EXPECT_TRUE(app.running());
}

TEST(PrimerScrollbar, EndsShowACoarsePolygonAndAFineSphere) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::Image at50 = still(app);
    Scrollbar bar = find_scrollbar(at50);
    ASSERT_FALSE(bar.track.empty());
    const int scene_end = bar.track.x0 - 20;
    const int mid = (bar.track.y0 + bar.track.y1) / 2;

    // The slider follows the pointer past its ends and stops there.
    app.drag(bar.cx(), mid, bar.cx(), 0);
    xh::Image top = still(app);
    app.drag(bar.cx(), mid, bar.cx(), kHeight - 1);
    xh::Image bottom = still(app);
    save(at50, "n50");
    save(top, "scroll-top");
    save(bottom, "scroll-bottom");

    const std::vector<std::string> values{"2", "3", "4", "50", "99", "100", "101"};
    std::string top_value = shown_value(top, bar, values);
    std::string bottom_value = shown_value(bottom, bar, values);
    EXPECT_TRUE((top_value == "100" && bottom_value == "3") ||
                (top_value == "3" && bottom_value == "100"))
        << "top shows " << top_value << ", bottom " << bottom_value;
    const xh::Image &at3 = bottom_value == "3" ? bottom : top;
    const xh::Image &at100 = bottom_value == "3" ? top : bottom;

    Shape s3 = measure(at3, scene_end), s50 = measure(at50, scene_end),
          s100 = measure(at100, scene_end);
    const double r = disc_radius();
    // 50 and 100 slices: round outlines of the sphere's size.
    for (const Shape *s : {&s50, &s100}) {
        EXPECT_LT(s->rmax - s->rmin, 3.0);
        EXPECT_NEAR(s->area, kPi * r * r, 0.03 * kPi * r * r);
    }
    // 3 slices and 3 stacks: a polygon with corners far out and flats far in,
    // covering what the projected vertices of such a sphere enclose.
    EXPECT_GT(s3.rmax - s3.rmin, 20.0);
    EXPECT_LT(s3.rmin, 0.8 * r);
    EXPECT_NEAR(s3.area, tessellated_area(3), 0.04 * tessellated_area(3));
    EXPECT_LT(s3.area, 0.8 * s50.area);
    // The finer steps change the picture too, only much less.
    long d100 = at50.crop(0, 0, scene_end, kHeight).diff(at100.crop(0, 0, scene_end, kHeight), 2);
    long d3 = at50.crop(0, 0, scene_end, kHeight).diff(at3.crop(0, 0, scene_end, kHeight), 2);
    EXPECT_GT(d100, 0);
    EXPECT_GT(d3, 5 * d100);
}

TEST(PrimerHelp, TooltipShowsResolutionWhileHovered) {
    ASSERT_EQ(access(kFont, R_OK), 0) << "the controls' font is missing: " << kFont;
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::Image plain = still(app);
    Scrollbar bar = find_scrollbar(plain);
    ASSERT_FALSE(bar.track.empty());

    app.move(bar.cx(), bar.track.y0 + bar.track.h() / 3);
    xh::Image hover = app.grab_settled();
    save(plain, "no-hover");
    save(hover, "hover");
    app.move(kParkX, kParkY);
    xh::Image after = app.grab_settled();

    // What changed left of the scrollbar is the tooltip's left part; it may
    // reach over the scrollbar, so the text is looked for up to the edge.
    Box changed;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < bar.track.x0 - 2; ++x)
            if (distance(plain.at(x, y), hover.at(x, y)) > 20) changed.add(x, y);
    ASSERT_FALSE(changed.empty()) << "nothing appeared on hover";
    EXPECT_LT(changed.w(), 200);
    EXPECT_LT(changed.h(), 60);
    const int tip_w = kWidth - (changed.x0 - 4), tip_h = changed.h() + 8;
    xh::Image tip = hover.crop(changed.x0 - 4, changed.y0 - 4, tip_w, tip_h);
    tip.save_png(xh::artifact_path("primer-tooltip.png"));

    // The help text, with its accent, and not a look-alike.
    std::string scores;
    std::string best =
        best_text(tip,
                  {"r\xC3\xA9solution", "resolution", "r\xEF\xBF\xBDsolution",
                   "r\xEF\xBF\xBDlution", "r?lution", "rsolution", "r\xC3\x83\xC2\xA9solution"},
                  &scores);
    EXPECT_EQ(best, "r\xC3\xA9solution") << scores;
    EXPECT_GT(xh::find_text(tip, "r\xC3\xA9solution", kFont, 11, 22).score, 0.95) << scores;
    // Before the hover the same spot shows no such text, and after it the
    // tooltip is gone.
    xh::Image before = plain.crop(changed.x0 - 4, changed.y0 - 4, tip_w, tip_h);
    EXPECT_LT(xh::find_text(before, "r\xC3\xA9solution", kFont, 11, 22).score, 0.5);
    EXPECT_EQ(after.diff(plain), 0);
}

TEST(PrimerIdle, PictureChangesOnlyWithTheCameraAndUsesNoCpu) {
    Primer app;
    ASSERT_TRUE(app.wait_window());
    xh::Image first = still(app);
    long t0 = xh::cpu_ticks(app.pid());
    xh::pause_ms(1000);
    long t1 = xh::cpu_ticks(app.pid());
    xh::Image later = app.grab();
    EXPECT_EQ(first.diff(later), 0);
    ASSERT_GE(t0, 0);
    EXPECT_LE(t1 - t0, 5) << "CPU ticks used in one idle second";

    Scrollbar bar = find_scrollbar(first);
    const int scene_end = bar.track.x0 - 20;
    double r0 = measure(first, scene_end).rmean;
    app.wheel(kWidth / 2, kHeight / 2, 3);
    xh::Image nearer = still(app);
    double r1 = measure(nearer, scene_end).rmean;
    app.wheel(kWidth / 2, kHeight / 2, -6);
    xh::Image farther = still(app);
    double r2 = measure(farther, scene_end).rmean;
    save(nearer, "zoom-in");
    save(farther, "zoom-out");
    EXPECT_GT(r1, r0 + 5);
    EXPECT_LT(r2, r0 - 5);
}

TEST(PrimerEnding, EscapeAndCloseButtonEndCleanly) {
    for (const std::string &how : {std::string("Escape"), std::string("close")}) {
        Primer app;
        ASSERT_TRUE(app.wait_window()) << how;
        if (how == "close")
            app.close_button();
        else
            app.key(how);
        EXPECT_EQ(app.wait_exit(5.0), 0) << how;
        EXPECT_EQ(app.out(), "") << how;
        EXPECT_EQ(app.err(), "") << how;
    }
}

TEST(PrimerEnding, WithoutADisplayFailsWithOneLine) {
    for (const std::string &disp : {xh::unused_display(), std::string(xh::kUnset)}) {
        Primer app({{"DISPLAY", disp}});
        EXPECT_EQ(app.wait_exit(5.0), 1) << disp;
        std::string err = app.err();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.back(), '\n') << err;
        EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
        EXPECT_EQ(app.out(), "");
    }
}

// Every gesture the toolkit offers, with Mesa reporting GL errors: a frame
// must raise none, and nothing else may be printed either.
TEST(PrimerGl, NoErrorInAnyFrame) {
    Primer app(std::map<std::string, std::string>{{"MESA_DEBUG", "1"}});
    ASSERT_TRUE(app.wait_window());
    xh::Image first = still(app);
    Scrollbar bar = find_scrollbar(first);
    ASSERT_FALSE(bar.track.empty());
    app.drag(300, 300, 420, 200, 1);  // orbit
    app.drag(300, 300, 330, 250, 2);  // pan
    app.drag(300, 300, 300, 340, 3);  // zoom
    app.wheel(384, 256, 2);
    app.drag(bar.cx(), bar.track.y0 + 20, bar.cx(), kHeight - 1);
    app.move(bar.cx(), bar.track.y0 + 40);
    xh::pause_ms(200);
    app.resize(500, 400);
    xh::Image small = app.grab_settled();
    save(small, "resized");
    EXPECT_EQ(small.w, 500);
    EXPECT_EQ(small.h, 400);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(5.0), 0);
    EXPECT_EQ(app.err(), "");
    EXPECT_EQ(app.out(), "");
}

}  // namespace
