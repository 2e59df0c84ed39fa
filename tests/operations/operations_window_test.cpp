// The newer operations in a real X server with real input, on
// operations_probe: a button runs its action once per click, change
// functions run once per change made through a control and never for the
// program's own writes, the animation clock steps exactly in counted runs,
// the background shows in pictures, a click in the scene gives the point
// under it, a label shows where its point projects and not from behind the
// camera, the colour ramp rises in luminance, and special keys and
// modifiers reach the program's actions.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef OPERATIONS_PROBE
#error "OPERATIONS_PROBE must name the probe program"
#endif

namespace {

using xh::Image;
using xh::lines;
using xh::Rgb;

// Where the first control of the column at the top left stands (its row's
// middle), and the places within that row of what the tests click.
constexpr int kRowY = 26;
constexpr int kButtonX = 30;        // the button "reset"
constexpr int kSwitchX = 26;        // the box of the switch
constexpr int kGreenX = 110;        // the middle of the colour's green slider
constexpr int kChoiceX = 60;        // the name of the choice
constexpr int kChoiceLabelX = 140;  // the choice's label, right of its arrows
constexpr int kWidth = 768, kHeight = 512;
// Two clicks on one place closer in time than this are a double click,
// which puts a control back to its initial value.
constexpr int kPastDoubleClickMs = 450;

// The probe's camera: the sphere of radius 1 at the origin seen from
// azimuth 0.6, elevation 0.45, distance 8.
xh::LookAt probe_camera() {
    xh::LookAt cam;
    cam.eye = xh::spheric_eye(0.6, 0.45, 8);
    cam.target = {0, 0, 0};
    cam.fovy_deg = 40;
    cam.w = kWidth;
    cam.h = kHeight;
    return cam;
}

long count_lines(const std::string &out, const std::string &prefix) {
    long n = 0;
    for (const std::string &l : lines(out))
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

std::vector<std::string> lines_with(const std::string &out, const std::string &prefix) {
    std::vector<std::string> found;
    for (const std::string &l : lines(out))
        if (l.rfind(prefix, 0) == 0) found.push_back(l);
    return found;
}

// Waits until the program has printed `n` lines starting with `prefix`.
bool wait_lines(xh::App &app, const std::string &prefix, long n, double timeout_s = 30) {
    double end = xh::now_s() + timeout_s;
    while (xh::now_s() < end) {
        if (count_lines(app.out(), prefix) >= n) return true;
        xh::pause_ms(20);
    }
    return count_lines(app.out(), prefix) >= n;
}

// Quits and checks the program ended well and said nothing on stderr.
void quit(xh::App &app) {
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(10), 0);
    EXPECT_EQ(app.err(), "");
}

// ---------------------------------------------------------------- buttons

// Clicks in quick succession on a button each run its action: a quick
// second click is no double-click there.
TEST(Button, EveryClickOfAQuickSeriesRunsTheAction) {
    xh::App app(OPERATIONS_PROBE, {"button"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    app.move(kButtonX, kRowY);
    app.wait_idle();
    for (int k = 0; k < 3; ++k) {  // a press every 120 ms
        app.press(1);
        xh::pause_ms(40);
        app.release(1);
        xh::pause_ms(80);
    }
    ASSERT_TRUE(wait_lines(app, "button ", 3)) << app.out();
    xh::pause_ms(300);
    EXPECT_EQ(lines_with(app.out(), "button ").size(), 3u) << app.out();
    quit(app);
}

TEST(Button, AClickRunsItsActionOnceWithTheModifiersHeld) {
    xh::App app(OPERATIONS_PROBE, {"button"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    app.grab_settled().save_png(xh::artifact_path("operations-button.png"));
    app.click(kButtonX, kRowY);
    ASSERT_TRUE(wait_lines(app, "button ", 1)) << app.out();
    xh::pause_ms(300);
    EXPECT_EQ(lines_with(app.out(), "button "), std::vector<std::string>{"button mods=0"});
    // Two more clicks, one with Ctrl held: one run each.
    app.click(kButtonX, kRowY);
    app.key_down("Control_L");
    app.click(kButtonX, kRowY);
    app.key_up("Control_L");
    ASSERT_TRUE(wait_lines(app, "button ", 3)) << app.out();
    xh::pause_ms(300);
    EXPECT_EQ(lines_with(app.out(), "button "),
              (std::vector<std::string>{"button mods=0", "button mods=0", "button mods=2"}));
    // A click beside it runs nothing.
    app.click(kButtonX, kRowY + 60);
    xh::pause_ms(300);
    EXPECT_EQ(count_lines(app.out(), "button "), 3);
    quit(app);
}

// ---------------------------------------------------------------- change functions

struct ChangeCase {
    const char *name;
    const char *control;   // the probe's argument
    const char *prefix;    // what its change function prints
    int x;                 // where the tests click it, on the first row
    const char *step_key;  // an arrow key that steps it once the pointer is over it, or null
};

void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }

class ChangeFunction : public ::testing::TestWithParam<ChangeCase> {};

// Each click changes the variable once and runs the function once; the
// program's own writes (the key w flips flag, the button sets it) and
// clicks that change nothing run it not at all.
TEST_P(ChangeFunction, RunsOncePerChangeThroughTheControlAndNeverForTheProgramsWrites) {
    const ChangeCase &c = GetParam();
    xh::App app(OPERATIONS_PROBE, {c.control, "button"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    app.click(c.x, kRowY);
    ASSERT_TRUE(wait_lines(app, c.prefix, 1)) << app.out();
    xh::pause_ms(kPastDoubleClickMs);
    if (std::string(c.control) == "colour") {
        // A second click on the same place changes nothing.
        app.click(c.x, kRowY);
        app.click(c.x + 20, kRowY);
        ASSERT_TRUE(wait_lines(app, c.prefix, 2)) << app.out();
    } else {
        app.click(c.x, kRowY);
        ASSERT_TRUE(wait_lines(app, c.prefix, 2)) << app.out();
    }
    long through_controls = 2;
    if (c.step_key) {
        app.move(c.x, kRowY);
        app.key(c.step_key);
        ++through_controls;
        ASSERT_TRUE(wait_lines(app, c.prefix, through_controls)) << app.out();
    }
    // The program's own writes.
    app.key("w");
    app.key("w");
    app.key("w");
    app.click(kButtonX, kRowY + 25);  // the button, on the second row
    ASSERT_TRUE(wait_lines(app, "button ", 1)) << app.out();
    app.key("p");
    ASSERT_TRUE(wait_lines(app, "vars ", 1)) << app.out();
    xh::pause_ms(300);
    EXPECT_EQ(count_lines(app.out(), c.prefix), through_controls) << app.out();
    app.grab().save_png(xh::artifact_path(std::string("operations-change-") + c.name + ".png"));
    quit(app);
}

const ChangeCase kChangeCases[] = {
    {"switch", "switch", "changed flag=", kSwitchX, nullptr},
    // The second click sets green to 1, the key steps it down.
    {"colour", "colour", "changed tint=", kGreenX, "Left"},
    // The clicks go to torus and round to cube, the key on to sphere.
    {"choice", "choice", "changed shape=", kChoiceX, "Right"},
};

INSTANTIATE_TEST_SUITE_P(Controls, ChangeFunction, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(ChangeFunctionValues, WhatTheControlsWriteIsWhatTheFunctionsRead) {
    xh::App app(OPERATIONS_PROBE, {"choice"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    // The name goes on to the next one and round: sphere, torus, cube.
    app.click(kChoiceX, kRowY);
    xh::pause_ms(kPastDoubleClickMs);
    app.click(kChoiceX, kRowY);
    ASSERT_TRUE(wait_lines(app, "changed shape=", 2)) << app.out();
    EXPECT_EQ(lines_with(app.out(), "changed shape="),
              (std::vector<std::string>{"changed shape=2", "changed shape=0"}));
    // The left arrow stops at the first name: no change, no function.
    app.click(26, kRowY);
    // Clicks on the name in quick succession each go on by one name: a
    // quick second click there is no reset.
    xh::pause_ms(kPastDoubleClickMs);
    app.move(kChoiceX, kRowY);
    app.wait_idle();
    for (int k = 0; k < 3; ++k) {  // a press every 120 ms
        app.press(1);
        xh::pause_ms(40);
        app.release(1);
        xh::pause_ms(80);
    }
    ASSERT_TRUE(wait_lines(app, "changed shape=", 5)) << app.out();
    // A double click on the label puts it back where it started.
    xh::pause_ms(kPastDoubleClickMs);
    app.double_click(kChoiceLabelX, kRowY);
    ASSERT_TRUE(wait_lines(app, "changed shape=", 6)) << app.out();
    app.key("p");
    ASSERT_TRUE(wait_lines(app, "vars ", 1));
    EXPECT_EQ(lines_with(app.out(), "changed shape="),
              (std::vector<std::string>{"changed shape=2", "changed shape=0", "changed shape=1",
                                        "changed shape=2", "changed shape=0", "changed shape=1"}));
    EXPECT_NE(app.out().find("shape=1\n"), std::string::npos) << app.out();
    quit(app);
}

// ---------------------------------------------------------------- the clock

double last_time(const std::string &out, long *frame = nullptr) {
    std::vector<std::string> t = lines_with(out, "time frame=");
    if (t.empty()) return -1;
    long f = 0;
    double v = -1;
    std::sscanf(t.back().c_str(), "time frame=%ld t=%lf", &f, &v);
    if (frame) *frame = f;
    return v;
}

std::string fresh_dir() {
    char dir[] = "/tmp/q4v-operations-XXXXXX";
    return mkdtemp(dir) ? dir : "";
}

void remove_dir(const std::string &dir) {
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

TEST(Clock, CountedFramesStepItExactlyOneSixtiethASecond) {
    for (int n : {1, 2, 31, 61}) {
        SCOPED_TRACE(n);
        std::string dir = fresh_dir();
        xh::App app(OPERATIONS_PROBE, {"time"},
                    {{"Q4V_FRAMES", std::to_string(n)}, {"Q4V_CAPTURE_DIR", dir}});
        EXPECT_EQ(app.wait_exit(20), 0) << app.err();
        long frame = 0;
        double t = last_time(app.out(), &frame);
        EXPECT_EQ(frame, n);
        EXPECT_EQ(t, (n - 1) / 60.0) << app.out();
        if (n == 31) {
            EXPECT_EQ(t, 0.5);
        }
        remove_dir(dir);
    }
}

// Paused, the clock stands; F6 moves it by one step.
TEST(Clock, StopsWhilePausedAndStepsOnF6) {
    xh::App app(OPERATIONS_PROBE, {"time"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    xh::pause_ms(300);
    app.key("F5");  // pause
    app.key("F3");  // a frame, to read the clock
    double paused = last_time(app.out());
    EXPECT_GT(paused, 0.1);
    xh::pause_ms(500);
    app.key("F3");
    app.wait_idle();
    EXPECT_EQ(last_time(app.out()), paused);
    app.key("F6");
    app.wait_idle();
    EXPECT_NEAR(last_time(app.out()), paused + 1 / 60.0, 1e-9);
    app.key("F5");  // runs again
    xh::pause_ms(400);
    app.key("F3");
    app.wait_idle();
    EXPECT_GT(last_time(app.out()), paused + 0.3);
    quit(app);
}

// ---------------------------------------------------------------- background

bool near_rgb(Rgb c, int r, int g, int b, int tol = 3) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

TEST(Background, ShowsInTheWindowAndInSavedPictures) {
    std::string dir = fresh_dir();
    {
        xh::App app(OPERATIONS_PROBE, {"bg=0.8,0.2,0.1"},
                    {{"Q4V_FRAMES", "2"}, {"Q4V_CAPTURE_DIR", dir}});
        EXPECT_EQ(app.wait_exit(20), 0) << app.err();
    }
    Image counted = Image::load_png(dir + "/operations_probe-0001.png");
    ASSERT_FALSE(counted.empty());
    counted.save_png(xh::artifact_path("operations-background-counted.png"));
    EXPECT_TRUE(near_rgb(counted.at(700, 450), 204, 51, 26)) << counted.at(700, 450).r;
    // The sphere still shows in the middle, white on the background.
    EXPECT_GT(counted.at(kWidth / 2, kHeight / 2 - 30).g, 150);
    // The same on the screen, and in a picture taken with F12.
    xh::App app(OPERATIONS_PROBE, {"bg=0.8,0.2,0.1"}, {{"Q4V_CAPTURE_DIR", dir}});
    ASSERT_TRUE(app.wait_window()) << app.err();
    Image shown = app.grab_settled();
    EXPECT_TRUE(near_rgb(shown.at(700, 450), 204, 51, 26));
    app.key("F12");
    for (double end = xh::now_s() + 30;
         (app.err().find("saved") == std::string::npos) && xh::now_s() < end;)
        xh::pause_ms(20);
    Image f12 = Image::load_png(dir + "/operations_probe-0002.png");
    ASSERT_FALSE(f12.empty()) << app.err();
    EXPECT_TRUE(near_rgb(f12.at(5, 5), 204, 51, 26));
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(10), 0);
    remove_dir(dir);
    // Without the call the background is the default one.
    std::string plain = fresh_dir();
    xh::App standard(OPERATIONS_PROBE, {}, {{"Q4V_FRAMES", "2"}, {"Q4V_CAPTURE_DIR", plain}});
    EXPECT_EQ(standard.wait_exit(20), 0);
    Image def = Image::load_png(plain + "/operations_probe-0001.png");
    ASSERT_FALSE(def.empty());
    EXPECT_TRUE(near_rgb(def.at(700, 450), 33, 36, 41));
    remove_dir(plain);
}

// ---------------------------------------------------------------- clicks

struct Click {
    int hit = -1, mods = -1;
    double x = 0, y = 0, z = 0;
};

Click last_click(const std::string &out) {
    Click c;
    std::vector<std::string> l = lines_with(out, "click ");
    if (!l.empty())
        std::sscanf(l.back().c_str(), "click hit=%d x=%lf y=%lf z=%lf mods=%d", &c.hit, &c.x, &c.y,
                    &c.z, &c.mods);
    return c;
}

// The point where the ray through the middle of pixel (px, py) first meets
// the unit sphere at the origin; false if it misses.
bool ray_hits_sphere(const xh::LookAt &cam, int px, int py, xh::P3 &hit) {
    auto sub = [](xh::P3 a, xh::P3 b) { return xh::P3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto dot = [](xh::P3 a, xh::P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](xh::P3 a, xh::P3 b) {
        return xh::P3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto unit = [&](xh::P3 a) {
        double n = std::sqrt(dot(a, a));
        return xh::P3{a.x / n, a.y / n, a.z / n};
    };
    xh::P3 f = unit(sub(cam.target, cam.eye));
    xh::P3 r = unit(cross(f, {0, 0, 1}));
    xh::P3 u = cross(r, f);
    double t = std::tan(cam.fovy_deg * M_PI / 360.0);
    double nx = (px + 0.5) / cam.w * 2 - 1, ny = 1 - (py + 0.5) / cam.h * 2;
    double ax = nx * t * cam.w / cam.h, ay = ny * t;
    xh::P3 d =
        unit({f.x + r.x * ax + u.x * ay, f.y + r.y * ax + u.y * ay, f.z + r.z * ax + u.z * ay});
    double b = dot(cam.eye, d), c = dot(cam.eye, cam.eye) - 1;
    double disc = b * b - c;
    if (disc < 0) return false;
    double s = -b - std::sqrt(disc);
    hit = {cam.eye.x + d.x * s, cam.eye.y + d.y * s, cam.eye.z + d.z * s};
    return true;
}

TEST(ClickPoint, AClickOnTheShapeGivesThePointOnItsSurface) {
    xh::App app(OPERATIONS_PROBE, {"click"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    const xh::LookAt cam = probe_camera();
    // A pixel's footprint on the sphere, seen from about 7 units away.
    const double pixel = 2 * 7 * std::tan(20 * M_PI / 180) / kHeight;
    struct Spot {
        int x, y;
    };
    const Spot spots[] = {{384, 256}, {400, 230}, {350, 290}, {430, 250}};
    long n = 0;
    for (const Spot &s : spots) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        xh::P3 expected;
        ASSERT_TRUE(ray_hits_sphere(cam, s.x, s.y, expected));
        app.click(s.x, s.y);
        ASSERT_TRUE(wait_lines(app, "click ", ++n)) << app.out();
        Click c = last_click(app.out());
        EXPECT_EQ(c.hit, 1);
        EXPECT_EQ(c.mods, 0);
        double r = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        // The sphere's facets lie within a hair of its true surface.
        EXPECT_NEAR(r, 1.0, 0.004);
        double off = std::hypot(std::hypot(c.x - expected.x, c.y - expected.y), c.z - expected.z);
        EXPECT_LT(off, pixel) << c.x << " " << c.y << " " << c.z;
        // It projects back onto the clicked pixel.
        xh::P2 back = xh::project(cam, {c.x, c.y, c.z});
        EXPECT_NEAR(back.x, s.x + 0.5, 0.75);
        EXPECT_NEAR(back.y, s.y + 0.5, 0.75);
    }
    // With Shift held the function sees it.
    app.key_down("Shift_L");
    app.click(384, 256);
    app.key_up("Shift_L");
    ASSERT_TRUE(wait_lines(app, "click ", ++n)) << app.out();
    EXPECT_EQ(last_click(app.out()).mods, 1);
    // The clicks left the camera where it was.
    app.key("F4");
    for (double end = xh::now_s() + 30; (app.err().empty()) && xh::now_s() < end;) xh::pause_ms(20);
    EXPECT_NE(app.err().find("theta=0.6 phi=0.45 d=8"), std::string::npos) << app.err();
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(10), 0);
}

TEST(ClickPoint, BackgroundGivesNothingAndADragIsNoClick) {
    xh::App app(OPERATIONS_PROBE, {"click"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    app.click(700, 80);
    ASSERT_TRUE(wait_lines(app, "click ", 1)) << app.out();
    Click c = last_click(app.out());
    EXPECT_EQ(c.hit, 0);
    EXPECT_EQ(c.x, 0);  // the point was left as it was
    // A drag orbits and clicks nothing.
    app.drag(384, 256, 450, 280);
    xh::pause_ms(300);
    EXPECT_EQ(count_lines(app.out(), "click "), 1);
    quit(app);
}

// ---------------------------------------------------------------- labels

// Pixels that differ between two pictures, and where.
struct Changed {
    long n = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

Changed changed(const Image &a, const Image &b) {
    Changed c;
    for (int y = 0; y < std::min(a.h, b.h); ++y)
        for (int x = 0; x < std::min(a.w, b.w); ++x) {
            Rgb p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 12) continue;
            ++c.n;
            c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y);
            c.x1 = std::max(c.x1, x), c.y1 = std::max(c.y1, y);
        }
    return c;
}

TEST(Label, ShowsCentredOnItsPointAndNotFromBehindTheCamera) {
    const xh::LookAt cam = probe_camera();
    const xh::P3 above{0.5, -1.0, 1.4};
    const xh::P2 at = xh::project(cam, above);
    {
        xh::App app(OPERATIONS_PROBE, {"label=0.5,-1.0,1.4"});
        ASSERT_TRUE(app.wait_window()) << app.err();
        Image before = app.grab_settled();
        app.key("l");
        Image with = app.grab_settled();
        with.save_png(xh::artifact_path("operations-label.png"));
        Changed c = changed(before, with);
        ASSERT_GT(c.n, 100) << "the label did not show";
        EXPECT_NEAR((c.x0 + c.x1 + 1) / 2.0, at.x, 2.0);
        EXPECT_NEAR((c.y0 + c.y1 + 1) / 2.0, at.y, 2.0);
        EXPECT_LT(c.x1 - c.x0, 80);  // "probe" and its box, nothing else
        EXPECT_LT(c.y1 - c.y0, 30);
        // Light text on a dark box.
        long light = with.count([](Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }, c.x0,
                                c.y0, c.x1 + 1, c.y1 + 1);
        EXPECT_GT(light, 20);
        app.key("l");
        EXPECT_EQ(changed(before, app.grab_settled()).n, 0) << "the label stayed";
        quit(app);
    }
    // Straight behind the camera: projected naively it would land in the
    // middle of the window.
    xh::P3 e = cam.eye;
    std::string behind =
        std::to_string(3 * e.x) + "," + std::to_string(3 * e.y) + "," + std::to_string(3 * e.z);
    xh::App app(OPERATIONS_PROBE, {"label=" + behind});
    ASSERT_TRUE(app.wait_window()) << app.err();
    Image before = app.grab_settled();
    app.key("l");
    Image after = app.grab_settled();
    after.save_png(xh::artifact_path("operations-label-behind.png"));
    EXPECT_EQ(changed(before, after).n, 0);
    quit(app);
}

// The label is drawn over the scene at every frame, whether the controls
// show, are hidden from the start (Dear ImGui then never runs a frame) or
// there are none: the same light text on the same dark box each time.
TEST(Label, LooksTheSameWithControlsShownHiddenOrNone) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
    };
    const std::vector<Case> cases = {
        {"none", {"label=0.5,-1.0,1.4"}, {}},
        {"shown", {"switch", "label=0.5,-1.0,1.4"}, {}},
        {"hidden", {"switch", "label=0.5,-1.0,1.4"}, {{"Q4V_HIDE_CONTROLS", "1"}}},
    };
    Image first;
    Changed box;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        xh::App app(OPERATIONS_PROBE, c.args, c.env);
        ASSERT_TRUE(app.wait_window()) << app.err();
        Image before = app.grab_settled();
        app.key("l");
        Image with = app.grab_settled();
        with.save_png(xh::artifact_path(std::string("operations-label-") + c.name + ".png"));
        if (first.empty()) {
            box = changed(before, with);
            ASSERT_GT(box.n, 100) << "the label did not show";
            first = with;
        }
        int w = box.x1 + 1 - box.x0, h = box.y1 + 1 - box.y0;
        // The box darkens the scene around the text.
        long darker = 0;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x) {
                Rgb p = before.at(x, y), q = with.at(x, y);
                if (q.r + q.g + q.b + 30 < p.r + p.g + p.b) ++darker;
            }
        EXPECT_GT(darker, w * h / 3) << "no dark box under the text";
        EXPECT_EQ(with.crop(box.x0, box.y0, w, h).diff(first.crop(box.x0, box.y0, w, h)), 0);
        quit(app);
    }
}

// ---------------------------------------------------------------- the ramp

double luminance(Rgb c) {
    auto lin = [](int v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

TEST(ColourRamp, ItsLuminanceRisesAcrossTheWindow) {
    std::string dir = fresh_dir();
    xh::App app(OPERATIONS_PROBE, {"ramp"}, {{"Q4V_FRAMES", "2"}, {"Q4V_CAPTURE_DIR", dir}});
    EXPECT_EQ(app.wait_exit(20), 0) << app.err();
    Image img = Image::load_png(dir + "/operations_probe-0001.png");
    ASSERT_FALSE(img.empty());
    img.save_png(xh::artifact_path("operations-ramp.png"));
    // The strip's 64 bands, each 12 pixels wide, read in their middles.
    double last = -1;
    for (int i = 0; i < 64; ++i) {
        Rgb c = img.at(i * 12 + 6, kHeight / 2);
        double l = luminance(c);
        EXPECT_GT(l, last) << "band " << i;
        last = l;
    }
    EXPECT_LT(luminance(img.at(6, kHeight / 2)), 0.03);   // dark at one end
    EXPECT_GT(luminance(img.at(762, kHeight / 2)), 0.7);  // light at the other
    remove_dir(dir);
}

// ---------------------------------------------------------------- special keys

TEST(SpecialKeys, TheProgramsBindingWinsAndSeesTheModifiers) {
    xh::App app(OPERATIONS_PROBE, {"bind-f1"});
    ASSERT_TRUE(app.wait_window()) << app.err();
    Image before = app.grab_settled();
    app.key("F9");
    app.key("F9", true);
    app.key("F9", false, true);
    ASSERT_TRUE(wait_lines(app, "key F9 ", 3)) << app.out();
    EXPECT_EQ(lines_with(app.out(), "key F9 "),
              (std::vector<std::string>{"key F9 mods=0", "key F9 mods=1", "key F9 mods=2"}));
    // F1 is the program's now: the help opens only with ?, and says so.
    app.key("F1");
    ASSERT_TRUE(wait_lines(app, "key F1 ", 1)) << app.out();
    Image no_help = app.grab_settled();
    app.key("question");
    Image help = app.grab_settled();
    help.save_png(xh::artifact_path("operations-help.png"));
    EXPECT_LT(changed(before, no_help).n, 400) << "F1 opened the help";
    EXPECT_GT(changed(no_help, help).n, 20000) << "? did not open the help";
    app.key("question");
    quit(app);
}

}  // namespace

// A character first met in the draw function (the "°" of a label) is in
// the font: the first saved picture and the first frame of a counted video
// show it, not the mark U+FFFD that a frame drawn before the atlas grew has.
TEST(Label, ACharacterFirstMetWhileDrawingShowsInTheFirstSavedFrame) {
    const char *font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct Case {
        const char *name;
        std::map<std::string, std::string> env;
        std::string file;  // what the run saves
    };
    const std::vector<Case> cases = {
        {"picture", {{"Q4V_FRAMES", "1"}}, "operations_probe-0001.png"},
        {"picture-with-controls",
         {{"Q4V_FRAMES", "1"}, {"Q4V_FRAMES_CONTROLS", "1"}},
         "operations_probe-0001.png"},
        {"video", {{"Q4V_FRAMES", "2"}, {"Q4V_RECORD", "mp4"}}, "operations_probe-rec01.mp4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = fresh_dir();
        std::map<std::string, std::string> env = c.env;
        env["Q4V_CAPTURE_DIR"] = dir;
        env["Q4V_SCALE"] = "1";
        xh::App app(OPERATIONS_PROBE, {"switch", "label=0.5,-1.0,1.4", "text=20\u00b0C"}, env);
        ASSERT_EQ(app.wait_exit(30), 0) << app.err();
        std::string png = dir + "/" + c.file;
        if (c.file.size() > 4 && c.file.substr(c.file.size() - 4) == ".mp4") {
            png = dir + "/frame0.png";
            ASSERT_EQ(xh::run_on_display({"ffmpeg", "-v", "error", "-i", dir + "/" + c.file,
                                          "-frames:v", "1", png}),
                      0);
        }
        Image img = Image::load_png(png);
        ASSERT_FALSE(img.empty()) << app.err();
        img.save_png(xh::artifact_path(std::string("operations-first-degree-") + c.name + ".png"));
        double right = xh::locate_text(img, "20\u00b0C", font, 15).score;
        double mark = xh::locate_text(img, "20\ufffdC", font, 15).score;
        std::printf("%s: \"20\u00b0C\" %.3f, with the mark %.3f\n", c.name, right, mark);
        EXPECT_GT(right, 0.85);
        EXPECT_GT(right, mark + 0.05);
        remove_dir(dir);
    }
}
