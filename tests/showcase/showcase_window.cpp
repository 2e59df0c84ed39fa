// The real showcase in a real X server: its controls are found on the
// screen and used with real pointer and key events, and the pictures read
// back must show what those controls are for.
#include <gtest/gtest.h>
// After GoogleTest, whose headers Xlib's macros break.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

using xh::Image;
using xh::Rgb;

// ---------------------------------------------------------------------------
// Colours

using xh::Hsv;
using xh::hsv;

// A lit surface of the given hue: saturated and not in the dark.
bool of_hue(Rgb c, double hue, double tolerance = 22) {
    Hsv x = hsv(c);
    if (x.s < 0.45 || x.v < 40) return false;
    double d = std::fabs(x.h - hue);
    return std::min(d, 360 - d) <= tolerance;
}

constexpr double kRed = 0, kYellow = 60, kGreen = 120, kCyan = 180, kBlue = 240, kMagenta = 300;

bool near_rgb(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

using xh::imgui::kCheckMark;
using xh::imgui::kFrame;
using xh::imgui::kGrab;

// ---------------------------------------------------------------------------
// The camera, as the report on stderr gives it, and where it puts things

struct Cam {
    double px = 0, py = 0, pz = 0;  // position
    double tx = 0, ty = 0, tz = 0;  // target
    double d = 0, theta = 0, phi = 0;
};

// Reads the last complete report in `err`.
bool last_report(const std::string &err, Cam &c, int *count = nullptr) {
    std::istringstream in(err);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    int found = 0;
    bool ok = false;
    for (size_t i = 0; i + 2 < lines.size(); i++) {
        Cam t;
        if (sscanf(lines[i].c_str(), "position (x:%lf,y:%lf,z:%lf)", &t.px, &t.py, &t.pz) == 3 &&
            sscanf(lines[i + 1].c_str(), "cible    (x:%lf,y:%lf,z:%lf)", &t.tx, &t.ty, &t.tz) ==
                3 &&
            sscanf(lines[i + 2].c_str(), "coord. spheriques (d:%lf,theta:%lf,phi:%lf)", &t.d,
                   &t.theta, &t.phi) == 3) {
            c = t;
            ok = true;
            found++;
        }
    }
    if (count) *count = found;
    return ok;
}

// The toolkit's projection: the vertical field of view (40 degrees in
// showcase) over the whole window, looking from the position at the target
// with z up. Returns window pixels, top row 0.
struct Px {
    double x, y;
};

Px project(const Cam &c, double x, double y, double z, int w, int h, double fovy_deg = 40) {
    xh::P2 p = xh::project({{c.px, c.py, c.pz}, {c.tx, c.ty, c.tz}, fovy_deg, w, h}, {x, y, z});
    return {p.x, p.y};
}

const Cam kStartCam = [] {
    Cam c;
    c.d = 6;
    c.theta = M_PI / 4;
    c.phi = M_PI / 4;
    const xh::P3 eye = xh::spheric_eye(c.theta, c.phi, c.d);
    c.px = eye.x;
    c.py = eye.y;
    c.pz = eye.z;
    return c;
}();

// ---------------------------------------------------------------------------
// Finding the controls on the screen

struct Blob {
    double x = 0, y = 0;  // centre
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long n = 0;
};

// Groups the pixels of one colour in a rectangle into blobs, split where a
// gap of more than `gap` pixels runs across the chosen axis.
std::vector<Blob> blobs(const Image &img, Rgb colour, int tol, int x0, int y0, int x1, int y1,
                        bool split_on_x, int gap = 3) {
    std::vector<std::pair<int, int>> pts;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if (near_rgb(img.at(x, y), colour, tol)) pts.push_back({x, y});
    std::sort(pts.begin(), pts.end(),
              [&](auto a, auto b) { return split_on_x ? a.first < b.first : a.second < b.second; });
    std::vector<Blob> out;
    int last = -1000;
    for (auto [x, y] : pts) {
        int key = split_on_x ? x : y;
        if (out.empty() || key - last > gap) out.push_back(Blob{});
        last = key;
        Blob &b = out.back();
        b.x += x;
        b.y += y;
        b.n++;
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    for (Blob &b : out) b.x /= b.n, b.y /= b.n;
    return out;
}

struct VBar {
    int x, top, bottom;  // the track
    double grab_y;       // the handle's centre
};

struct Controls {
    std::vector<Blob> switches;  // top to bottom
    std::vector<VBar> vbars;     // left to right
};

Controls find_controls(const Image &img) {
    Controls c;
    for (const Blob &b : blobs(img, kCheckMark, 10, 0, 0, img.w / 4, img.h / 3, false))
        if (b.n >= 6) c.switches.push_back(b);
    for (const Blob &b : blobs(img, kGrab, 4, img.w * 3 / 4, 0, img.w, img.h * 4 / 5, true)) {
        if (b.n < 20) continue;
        VBar v{(int)std::lround(b.x), 0, 0, b.y};
        auto on_track = [&](int y) {
            Rgb p = img.at(v.x, y);
            return near_rgb(p, kFrame, 4) || near_rgb(p, kGrab, 4);
        };
        v.top = b.y0;
        while (v.top > 0 && on_track(v.top - 1)) v.top--;
        v.bottom = b.y1;
        while (v.bottom + 1 < img.h && on_track(v.bottom + 1)) v.bottom++;
        c.vbars.push_back(v);
    }
    return c;
}

// Where a vertical bar's handle is now, or NaN if it cannot be seen. While
// it is held it takes the colour of an active control.
double grab_y_of(const Image &img, const VBar &v, Rgb colour = kGrab) {
    for (const Blob &b : blobs(img, colour, 4, v.x - 3, v.top - 2, v.x + 4, v.bottom + 3, true, 10))
        if (b.n >= 10) return b.y;
    return NAN;
}

// Whether a switch shows its mark.
bool switch_on(const Image &img, const Blob &sw) {
    return img.count([](Rgb p) { return near_rgb(p, kCheckMark, 10); }, sw.x0 - 4, sw.y0 - 4,
                     sw.x1 + 5, sw.y1 + 5) >= 6;
}

// ---------------------------------------------------------------------------
// The program under test

void save(const Image &img, const std::string &name) {
    EXPECT_TRUE(img.save_png(xh::artifact_path("showcase-" + name + ".png"))) << name;
}

// Lines of stderr that are not the camera report.
std::vector<std::string> stray_lines(const std::string &err) {
    static const char *const known[] = {"position (", "cible    (", "coord. spheriques ("};
    std::vector<std::string> out;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        bool ok = false;
        for (const char *k : known) ok = ok || line.rfind(k, 0) == 0;
        if (!ok) out.push_back(line);
    }
    return out;
}

struct Showcase : xh::App {
    Controls controls;
    Image start;

    Showcase() : xh::App(xh::program_path("showcase")) { no_key_repeat(); }

    // A busy machine can hold a key down long enough for the server to
    // repeat it; every press here must count once.
    static void no_key_repeat() {
        static bool done = false;
        if (done) return;
        Display *d = XOpenDisplay(xh::display().c_str());
        if (!d) return;
        XAutoRepeatOff(d);
        XSync(d, False);
        XCloseDisplay(d);
        done = true;
    }

    // Opens the window and finds the controls in the first picture.
    void open() {
        ASSERT_TRUE(wait_window(4.0)) << err();
        ASSERT_EQ(width(), 768);
        ASSERT_EQ(height(), 512);
        start = grab_after(100);
        controls = find_controls(start);
        ASSERT_EQ(controls.switches.size(), 4u) << "the four switches, all on";
        ASSERT_EQ(controls.vbars.size(), 3u) << "the three vertical scrollbars";
    }

    // Many key strokes at once, faster than the harness's one-by-one pace.
    void strokes(KeySym sym, bool shift, int n) {
        focus();
        Display *d = XOpenDisplay(xh::display().c_str());
        ASSERT_NE(d, nullptr);
        KeyCode kc = XKeysymToKeycode(d, sym), sh = XKeysymToKeycode(d, XK_Shift_L);
        ASSERT_NE(kc, 0);
        if (shift) XTestFakeKeyEvent(d, sh, True, CurrentTime);
        for (int i = 0; i < n; i++) {
            XTestFakeKeyEvent(d, kc, True, CurrentTime);
            XTestFakeKeyEvent(d, kc, False, CurrentTime);
            XFlush(d);
            xh::pause_ms(4);
        }
        if (shift) XTestFakeKeyEvent(d, sh, False, CurrentTime);
        XSync(d, False);
        XCloseDisplay(d);
    }

    // Grabs until `pred` holds for the picture or the time is up.
    template <class Pred>
    bool wait_for(Pred pred, int timeout_ms = 3000) {
        for (int t = 0; t < timeout_ms; t += 40) {
            if (pred(grab())) return true;
            xh::pause_ms(40);
        }
        return pred(grab());
    }

    // Clicks a switch, waits until it shows its new state and takes the
    // pointer away so that its tooltip does not cover the scene. The
    // controls act on a release only if the pointer is still on them at the
    // frame that sees it, and frames are slow on a busy machine.
    void toggle(const Blob &sw, bool now_on) {
        move((int)sw.x, (int)sw.y);
        xh::pause_ms(80);
        press(1);
        xh::pause_ms(120);
        release(1);
        EXPECT_TRUE(wait_for([&](const Image &img) { return switch_on(img, sw) == now_on; }))
            << "the switch did not turn " << (now_on ? "on" : "off");
        move(384, 500);
    }

    // Drags a vertical bar's handle past one end of its track. The pointer
    // moves only once the handle shows it is held: a slider takes hold
    // where the pointer is at the frame that sees the press.
    void drag_to_end(const VBar &v, bool top) {
        double gy = grab_y_of(grab(), v);
        ASSERT_FALSE(std::isnan(gy)) << "handle not found";
        move(v.x, (int)gy);
        xh::pause_ms(80);
        press(1);
        EXPECT_TRUE(wait_for([&](const Image &img) {
            return !std::isnan(grab_y_of(img, v, kCheckMark));
        })) << "the handle was not taken";
        const int y1 = top ? v.top - 40 : v.bottom + 40;
        for (int i = 1; i <= 10; i++) {
            move(v.x, (int)gy + ((y1 - (int)gy) * i) / 10);
            xh::pause_ms(30);
        }
        xh::pause_ms(120);
        release(1);
        const double end = top ? v.top + 5 : v.bottom - 5;
        EXPECT_TRUE(wait_for([&](const Image &img) {
            return std::fabs(grab_y_of(img, v) - end) <= 6;
        })) << "the handle did not reach the end of its track";
        move(v.x - 120, 300);  // off the bar, so its tooltip does not cover the scene
    }

    // Presses c and reads the report it prints on stderr.
    Cam report() {
        int before = 0, now = 0;
        Cam c;
        last_report(err(), c, &before);
        move(384, 500);
        xh::pause_ms(100);
        key("c");
        for (int t = 0; t < 100 && now <= before; t++) {
            xh::pause_ms(20);
            last_report(err(), c, &now);
        }
        EXPECT_EQ(now, before + 1) << "one report per press of c\n" << err();
        return c;
    }

    void expect_clean_stderr() {
        for (const std::string &l : stray_lines(err())) ADD_FAILURE() << "stderr: " << l;
    }
};

// Pixels of the picture inside a disc.
template <class Pred>
long in_disc(const Image &img, Px c, double r, Pred pred, long *total = nullptr) {
    long n = 0, all = 0;
    for (int y = std::max(0, (int)(c.y - r)); y <= std::min(img.h - 1, (int)(c.y + r)); y++)
        for (int x = std::max(0, (int)(c.x - r)); x <= std::min(img.w - 1, (int)(c.x + r)); x++) {
            if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) > r * r) continue;
            all++;
            if (pred(img.at(x, y))) n++;
        }
    if (total) *total = all;
    return n;
}

// The sphere's outline on the screen at the start view, for a radius.
double sphere_px(double radius, int h) {
    return std::tan(std::asin(radius / 6)) / std::tan(20 * M_PI / 180) * h / 2;
}

// ---------------------------------------------------------------------------
// Tests

TEST(ShowcaseWindow, FirstFrameShowsEveryShape) {
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    save(app.start, "start");
    const Image &img = app.start;
    const Px o = project(kStartCam, 0, 0, 0, img.w, img.h);

    // The red sphere pokes out through the faces of the cube.
    long disc = 0;
    long red = in_disc(
        img, o, sphere_px(0.66, img.h), [](Rgb c) { return of_hue(c, kRed); }, &disc);
    EXPECT_GT(red, disc / 5) << "red sphere caps";
    EXPECT_LT(red, disc * 9 / 10) << "the half-transparent cube must tint part of the sphere";

    struct Where {
        const char *name;
        double hue, x, y, z, r;
        long min_px;
    } shapes[] = {
        {"teapot", kBlue, 0, 0, 1, 0.45, 1500},
        {"cone", kCyan, -2, 0, 0.2, 0.45, 800},
        {"icosahedron", kMagenta, 2, 0, 0, 0.45, 1500},
    };
    for (const Where &s : shapes) {
        Px p = project(kStartCam, s.x, s.y, s.z, img.w, img.h);
        double r = sphere_px(s.r, img.h) * 6 /
                   std::sqrt(std::pow(kStartCam.px - s.x, 2) + std::pow(kStartCam.py - s.y, 2) +
                             std::pow(kStartCam.pz - s.z, 2));
        EXPECT_GT(in_disc(img, p, r, [&](Rgb c) { return of_hue(c, s.hue); }), s.min_px) << s.name;
    }
    // The ring's colours go all round the hue circle.
    const double ring_hues[] = {kRed, kYellow, kGreen, kCyan, kBlue, kMagenta};
    for (double hue : ring_hues) {
        long n = 0;
        for (int i = 0; i < 72; i++) {
            double a = i * 5 * M_PI / 180;
            Px p = project(kStartCam, std::cos(a), std::sin(a), 0, img.w, img.h);
            n += in_disc(img, p, 3, [&](Rgb c) { return of_hue(c, hue, 15); });
        }
        EXPECT_GT(n, 10) << "ring hue " << hue;
    }
    app.expect_clean_stderr();
}

struct SwitchCase {
    const char *name;
    int index;  // from the top of the column
    double hue;
    double x, y, z;  // where the shape sits in the scene at angle 0
    long min_px;     // visible pixels, at least
    int orbit_dy;    // a vertical orbit drag first, to see the shape better
};

void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

class ShowcaseSwitch : public ::testing::TestWithParam<SwitchCase> {};

// A click on a switch hides its shape and a second click shows it again.
// The shape is told as the part of the picture that is the same before and
// after and different in between. The ring moves all the time, and where
// the frames before and after happen to show it in the same place (a busy
// machine draws them whenever it can) it would count as the shape's: the
// animation is paused (Space) for the three pictures.
TEST_P(ShowcaseSwitch, ClickHidesAndShowsItsShape) {
    const SwitchCase &c = GetParam();
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    const Blob sw = app.controls.switches[c.index];
    if (c.orbit_dy) app.drag(330, 250, 330, 250 + c.orbit_dy, 1, 16);
    app.key("space");
    const Cam cam = app.report();

    Image on1 = app.grab_after(50);
    app.toggle(sw, false);
    Image off = app.grab_after(250);
    app.toggle(sw, true);
    Image on2 = app.grab_after(250);
    save(on1, std::string("switch-") + c.name + "-on");
    save(off, std::string("switch-") + c.name + "-off");
    save(on2, std::string("switch-") + c.name + "-on-again");

    // The switch itself shows its state.
    EXPECT_TRUE(switch_on(on1, sw));
    EXPECT_FALSE(switch_on(off, sw));
    EXPECT_TRUE(switch_on(on2, sw));

    long footprint = 0, of_shape = 0, still_there = 0;
    double cx = 0, cy = 0;
    for (int y = 0; y < on1.h; y++)
        for (int x = 0; x < on1.w; x++) {
            Rgb a = on1.at(x, y), b = off.at(x, y), a2 = on2.at(x, y);
            if (!near_rgb(a, a2, 6) || near_rgb(a, b, 24)) continue;
            footprint++;
            if (of_hue(a, c.hue)) {
                of_shape++;
                cx += x;
                cy += y;
            }
            if (of_hue(b, c.hue)) still_there++;
        }
    ASSERT_GT(of_shape, c.min_px) << "the shape must disappear when switched off";
    EXPECT_GT(of_shape, footprint * 6 / 10) << "what disappears is mostly the shape's colour";
    EXPECT_LT(still_there, footprint / 10) << "nothing of that colour is left in its place";
    const Px p = project(cam, c.x, c.y, c.z, on1.w, on1.h);
    EXPECT_NEAR(cx / of_shape, p.x, 45) << "where the shape vanished";
    EXPECT_NEAR(cy / of_shape, p.y, 45) << "where the shape vanished";

    // The other optional shapes in view stay where they are.
    int others = 0;
    for (const SwitchCase &other : {SwitchCase{"teapot", 0, kBlue, 0, 0, 1, 0, 0},
                                    SwitchCase{"cone", 2, kCyan, -2, 0, 0.2, 0, 0},
                                    SwitchCase{"icos", 3, kMagenta, 2, 0, 0, 0, 0}}) {
        if (other.index == c.index) continue;
        Px q = project(cam, other.x, other.y, other.z, on1.w, on1.h);
        auto is = [&](Rgb px) { return of_hue(px, other.hue); };
        long before = in_disc(on1, q, 25, is), during = in_disc(off, q, 25, is);
        if (before < 200) continue;  // hidden from this view
        others++;
        EXPECT_GT(during, before * 8 / 10) << other.name << " must not go with " << c.name;
    }
    EXPECT_GE(others, 1);
    app.expect_clean_stderr();
}

INSTANTIATE_TEST_SUITE_P(, ShowcaseSwitch,
                         // The torus hangs under the cube: it is looked at from below.
                         ::testing::Values(SwitchCase{"teapot", 0, kBlue, 0, 0, 1, 3000, 0},
                                           SwitchCase{"torus", 1, kYellow, 0, 0, -1, 2000, -190},
                                           SwitchCase{"cone", 2, kCyan, -2, 0, 0.2, 1500, 0},
                                           SwitchCase{"icos", 3, kMagenta, 2, 0, 0, 3000, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

long count_hue(const Image &img, double hue) {
    return img.count([&](Rgb c) { return of_hue(c, hue); });
}

// Dragging "ray" to its top makes the sphere swallow most of the scene;
// dragging it to the bottom hides it inside the cube.
TEST(ShowcaseWindow, RayBarGrowsAndShrinksTheSphere) {
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    const VBar ray = app.controls.vbars[0];
    const Px o = project(kStartCam, 0, 0, 0, app.start.w, app.start.h);
    const long red0 = count_hue(app.start, kRed);

    app.drag_to_end(ray, true);
    Image big = app.grab_after(300);
    save(big, "ray-max");
    EXPECT_NEAR(grab_y_of(big, ray), ray.top + 5, 6) << "handle at the top";
    const long red_big = count_hue(big, kRed);
    EXPECT_GT(red_big, red0 * 4) << "radius 2: a much bigger sphere";
    // Radius 2 reaches far beyond the cube: the disc that a radius of 1.8
    // would cover is nearly all red.
    long disc = 0;
    long inside = in_disc(
        big, o, sphere_px(1.8, big.h), [](Rgb c) { return of_hue(c, kRed); }, &disc);
    EXPECT_GT(inside, disc * 7 / 10);

    app.drag_to_end(ray, false);
    Image small = app.grab_after(300);
    save(small, "ray-min");
    EXPECT_NEAR(grab_y_of(small, ray), ray.bottom - 5, 6) << "handle at the bottom";
    const long red_small = count_hue(small, kRed);
    EXPECT_LT(red_small, red0 / 3) << "radius 0.1: the sphere no longer pokes out of the cube";
    EXPECT_LT(in_disc(small, o, sphere_px(0.66, small.h), [](Rgb c) { return of_hue(c, kRed); }),
              disc / 50);
    app.expect_clean_stderr();
}

// "alf" is the cube's opacity: at 0 the whole sphere shows through it, at 1
// only the caps that poke out are red and the rest is the cube's green.
TEST(ShowcaseWindow, AlfBarMakesTheCubeClearOrOpaque) {
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    const VBar alf = app.controls.vbars[2];
    const Px o = project(kStartCam, 0, 0, 0, app.start.w, app.start.h);
    const double r = sphere_px(0.66, app.start.h) * 0.8;
    auto red = [](Rgb c) { return of_hue(c, kRed); };
    auto green = [](Rgb c) { return of_hue(c, kGreen); };
    long disc = 0;
    const long red_half = in_disc(app.start, o, r, red, &disc);
    const long green_half = in_disc(app.start, o, r, green);

    app.drag_to_end(alf, false);
    Image clear = app.grab_after(300);
    save(clear, "alf-0");
    EXPECT_NEAR(grab_y_of(clear, alf), alf.bottom - 5, 6);
    const long red_clear = in_disc(clear, o, r, red), green_clear = in_disc(clear, o, r, green);

    app.drag_to_end(alf, true);
    Image opaque = app.grab_after(300);
    save(opaque, "alf-1");
    EXPECT_NEAR(grab_y_of(opaque, alf), alf.top + 5, 6);
    const long red_opaque = in_disc(opaque, o, r, red), green_opaque = in_disc(opaque, o, r, green);

    // (The teapot's foot and the light's white highlight cover a little of
    // the sphere's outline.)
    EXPECT_GT(red_clear, disc * 8 / 10) << "alpha 0: the sphere shows through the cube";
    EXPECT_LT(green_clear, disc / 50);
    EXPECT_GT(green_opaque, disc / 4) << "alpha 1: the cube's faces hide the sphere";
    EXPECT_GT(red_clear - red_opaque, disc / 4) << "alpha 1 hides the sphere inside the cube";
    EXPECT_GT(red_opaque, disc / 10) << "the caps that poke out stay red";
    EXPECT_LE(red_opaque, red_half + disc / 50);
    EXPECT_GT(green_opaque, green_half);
    app.expect_clean_stderr();
}

// 100 presses of g take red to green on the sphere; 100 of G take it back.
TEST(ShowcaseWindow, ColourKeysTurnTheSphereGreenAndBack) {
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    const Image &start = app.start;
    const Px o = project(kStartCam, 0, 0, 0, start.w, start.h);
    const double r = sphere_px(0.66, start.h) * 0.8;

    // The sphere's caps: red pixels of the first frame inside its outline.
    std::vector<std::pair<int, int>> caps;
    for (int y = 0; y < start.h; y++)
        for (int x = 0; x < start.w; x++)
            if (std::hypot(x - o.x, y - o.y) < r && of_hue(start.at(x, y), kRed))
                caps.push_back({x, y});
    ASSERT_GT(caps.size(), 1000u);

    auto share = [&](const Image &img, const std::function<bool(Rgb, Rgb)> &pred) {
        long n = 0;
        for (auto [x, y] : caps) n += pred(img.at(x, y), start.at(x, y));
        return (double)n / caps.size();
    };

    ASSERT_NO_FATAL_FAILURE(app.strokes(XK_g, false, 100));
    Image green = app.grab_after(400);
    save(green, "keys-100g");
    EXPECT_GT(share(green, [](Rgb c, Rgb) { return of_hue(c, kGreen, 10); }), 0.9);
    // Red is gone: what red is left is the white of the light's highlight.
    EXPECT_GT(share(green, [](Rgb c, Rgb) { return std::abs(c.r - c.b) <= 3; }), 0.9);
    EXPECT_TRUE(app.running());

    ASSERT_NO_FATAL_FAILURE(app.strokes(XK_G, true, 100));
    Image back = app.grab_after(400);
    save(back, "keys-100G");
    EXPECT_GT(share(back, [](Rgb c, Rgb s) { return near_rgb(c, s, 3); }), 0.9)
        << "G undoes g: the sphere is the red of the first frame again";
    app.expect_clean_stderr();
}

// The camera report gives the camera the window shows, also after the
// mouse has moved it: the icosahedron is where the reported camera puts it.
// (The gestures keep it clear of the controls and of the window's edges.)
TEST(ShowcaseWindow, CameraReportFollowsTheMouse) {
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    const int w = app.start.w, h = app.start.h;

    struct Step {
        const char *name;
        std::function<void(Showcase &)> gesture;
        bool angles, distance, target;  // what the gesture changes
    } steps[] = {
        {"start", [](Showcase &) {}, false, false, false},
        {"orbit", [](Showcase &a) { a.drag(300, 250, 240, 250, 1); }, true, false, false},
        {"zoom", [](Showcase &a) { a.wheel(330, 240, -2); }, false, true, false},
        {"pan", [](Showcase &a) { a.drag(330, 240, 360, 220, 2); }, false, false, true},
        {"orbit back", [](Showcase &a) { a.drag(300, 250, 350, 230, 1); }, true, false, false},
    };
    Cam prev = kStartCam;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.gesture(app);
        const Cam c = app.report();

        // The report holds together: position = target + d * direction.
        EXPECT_NEAR(c.px, c.tx + c.d * std::cos(c.phi) * std::cos(c.theta), 2e-5);
        EXPECT_NEAR(c.py, c.ty + c.d * std::cos(c.phi) * std::sin(c.theta), 2e-5);
        EXPECT_NEAR(c.pz, c.tz + c.d * std::sin(c.phi), 2e-5);

        // Each gesture changes its own part of the camera and no other.
        bool angles = std::fabs(c.theta - prev.theta) > 0.01 || std::fabs(c.phi - prev.phi) > 0.01;
        bool distance = std::fabs(c.d - prev.d) > 0.01;
        bool target =
            std::fabs(c.tx - prev.tx) + std::fabs(c.ty - prev.ty) + std::fabs(c.tz - prev.tz) >
            0.01;
        EXPECT_EQ(angles, s.angles) << c.theta << " " << c.phi;
        EXPECT_EQ(distance, s.distance) << c.d;
        EXPECT_EQ(target, s.target) << c.tx << " " << c.ty << " " << c.tz;
        if (!s.angles) {
            EXPECT_NEAR(c.theta, prev.theta, 2e-6);
            EXPECT_NEAR(c.phi, prev.phi, 2e-6);
        }
        if (!s.distance) {
            EXPECT_NEAR(c.d, prev.d, 2e-6);
        }

        // And it is the camera of the picture.
        Image img = app.grab_after(100);
        save(img, std::string("camera-") + s.name);
        const Px want = project(c, 2, 0, 0, w, h);
        const double dist = std::sqrt(std::pow(c.px - 2, 2) + c.py * c.py + c.pz * c.pz);
        const double r = std::tan(std::asin(0.5 / dist)) / std::tan(20 * M_PI / 180) * h / 2;
        ASSERT_TRUE(want.x > r && want.x < w - r && want.y > r && want.y < h - r)
            << "the icosahedron must be inside the window for this check: " << want.x << ","
            << want.y;
        double sx = 0, sy = 0;
        long n = 0;
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++)
                if (std::hypot(x - want.x, y - want.y) < r * 1.3 &&
                    of_hue(img.at(x, y), kMagenta)) {
                    sx += x;
                    sy += y;
                    n++;
                }
        ASSERT_GT(n, 2 * r * r) << "the icosahedron is not where the report says";
        // The controls' panel over its lower part pulls the centre up a little.
        EXPECT_NEAR(sx / n, want.x, r / 4) << "icosahedron on screen vs report";
        EXPECT_NEAR(sy / n, want.y, r / 4) << "icosahedron on screen vs report";
        prev = c;
    }
    app.expect_clean_stderr();
}

// The ring turns on its own from frame to frame, and nothing else moves.
TEST(ShowcaseWindow, RingMovesFromFrameToFrame) {
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    const int w = app.start.w, h = app.start.h;
    // The ring's screen area: its circle of radius 1 and the cubes' size.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int i = 0; i < 360; i++) {
        double a = i * M_PI / 180;
        for (double z : {-0.12, 0.12})
            for (double rr : {0.88, 1.12}) {
                Px p = project(kStartCam, rr * std::cos(a), rr * std::sin(a), z, w, h);
                x0 = std::min(x0, (int)p.x - 4);
                y0 = std::min(y0, (int)p.y - 4);
                x1 = std::max(x1, (int)p.x + 5);
                y1 = std::max(y1, (int)p.y + 5);
            }
    }
    // Each new picture is taken as soon as one differs from the last: frames
    // come slowly on a busy machine.
    std::vector<Image> frames{app.grab()};
    for (int i = 1; i < 4; i++) {
        const Image &last = frames.back();
        Image next;
        EXPECT_TRUE(app.wait_for([&](const Image &img) {
            next = img;
            return img.diff(last, 4) > 300;
        })) << "no new frame "
            << i;
        frames.push_back(next);
    }
    save(frames.front(), "ring-1");
    save(frames.back(), "ring-4");
    for (size_t i = 1; i < frames.size(); i++) {
        SCOPED_TRACE(i);
        const Image &a = frames[i - 1], &b = frames[i];
        long changed = 0, outside = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                if (near_rgb(a.at(x, y), b.at(x, y), 4)) continue;
                changed++;
                if (x < x0 || x >= x1 || y < y0 || y >= y1) outside++;
            }
        EXPECT_GT(changed, 300);
        EXPECT_LE(outside, 0) << "only the ring moves";
    }
    app.expect_clean_stderr();
}

struct EndCase {
    const char *name;
    std::function<void(xh::App &)> end;
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class ShowcaseEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ShowcaseEnd, SaysByeAndEndsWithStatusZero) {
    Showcase app;
    ASSERT_NO_FATAL_FAILURE(app.open());
    EXPECT_EQ(app.out(), "") << "nothing on stdout before the end";
    GetParam().end(app);
    EXPECT_EQ(app.wait_exit(5.0), 0);
    EXPECT_EQ(app.out(), std::string("\nbye !\n", 7));
    app.expect_clean_stderr();
}

INSTANTIATE_TEST_SUITE_P(, ShowcaseEnd,
                         ::testing::Values(EndCase{"Escape", [](xh::App &a) { a.key("Escape"); }},
                                           EndCase{"CloseButton",
                                                   [](xh::App &a) { a.close_button(); }}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a display the loop never starts, so there is no farewell either.
TEST(ShowcaseWindow, NoDisplayFailsWithoutFarewell) {
    xh::App app(xh::program_path("showcase"), {}, {{"DISPLAY", xh::unused_display()}});
    EXPECT_EQ(app.wait_exit(10.0), 1);
    EXPECT_NE(app.err().find("DISPLAY"), std::string::npos) << app.err();
    EXPECT_EQ(app.out(), "");
}

}  // namespace
