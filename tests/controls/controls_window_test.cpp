// The controls and input under real use, tried in a real X server with real
// input on controls_probe: scrollbars over any finite range write the exact
// value under the pointer, controls made again are not made twice, a long
// help never ends the program, Escape does not wait behind queued clicks, a
// release lost while the window was away does not leave a button held, the
// camera panel refuses numbers that are not finite, Home goes back to the
// camera the loop started with, a key and a drag sent in one burst take
// effect in the order they came, and silent mistakes get their one line.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef CONTROLS_PROBE
#error "CONTROLS_PROBE must name the probe program"
#endif

namespace {

using xh::Image;
using xh::Rgb;

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kProgram = "controls_probe";
constexpr float kTextPx = 15;

// Dear ImGui's dark style as the controls show it over the dark background.
const Rgb kFrame{34, 53, 81};   // a scrollbar's track or a switch's box
const Rgb kGrab{61, 133, 224};  // a scrollbar's handle

int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
bool control_colour(Rgb c) { return distance(c, kFrame) <= 6 || distance(c, kGrab) <= 6; }
bool orange(Rgb c) { return c.r > 120 && c.r > c.g + 40 && c.g > c.b + 20; }

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
    bool empty() const { return x1 < x0 || y1 < y0; }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
    void add(int x, int y) {
        if (empty()) {
            x0 = x1 = x;
            y0 = y1 = y;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
};

Box changed(const Image &a, const Image &b, int tol = 16) {
    Box box;
    for (int y = 0; y < std::min(a.h, b.h); ++y)
        for (int x = 0; x < std::min(a.w, b.w); ++x)
            if (distance(a.at(x, y), b.at(x, y)) > tol) box.add(x, y);
    return box;
}

// The tracks of the scrollbars: long runs of control colour, columns along
// the right edge (vertical bars, left to right) or rows along the bottom
// (horizontal bars, top to bottom).
std::vector<Box> tracks(const Image &img, bool vertical) {
    std::vector<Box> found;
    if (vertical) {
        for (int x = img.w / 2; x < img.w; ++x) {
            if (img.count(control_colour, x, 0, x + 1, img.h) < img.h / 4) continue;
            if (found.empty() || x > found.back().x1 + 1) found.push_back(Box{});
            for (int y = 0; y < img.h; ++y)
                if (control_colour(img.at(x, y))) found.back().add(x, y);
        }
    } else {
        for (int y = img.h / 2; y < img.h; ++y) {
            if (img.count(control_colour, 0, y, img.w * 2 / 3, y + 1) < img.w / 8) continue;
            if (found.empty() || y > found.back().y1 + 1) found.push_back(Box{});
            for (int x = 0; x < img.w * 2 / 3; ++x)
                if (control_colour(img.at(x, y))) found.back().add(x, y);
        }
    }
    return found;
}

// The switches' boxes, top to bottom, in the top left corner.
std::vector<Box> switch_boxes(const Image &img) {
    Box all;
    for (int y = 0; y < img.h / 2; ++y)
        for (int x = 0; x < img.w / 3; ++x)
            if (distance(img.at(x, y), kFrame) <= 6) all.add(x, y);
    std::vector<Box> boxes;
    if (all.empty()) return boxes;
    int x = all.x0 + 3;
    for (int y = all.y0; y <= all.y1; ++y) {
        if (distance(img.at(x, y), kFrame) > 6) continue;
        if (boxes.empty() || y > boxes.back().y1 + 1) boxes.push_back(Box{all.x0, y, all.x0, y});
        boxes.back().y1 = y;
    }
    return boxes;
}

std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &l : xh::lines(text))
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

bool contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

struct Vars {
    double x = NAN;
    int flag = -1, late = -1;
};

struct CamLine {
    double tx = NAN, ty = NAN, tz = NAN, theta = NAN, phi = NAN, d = NAN, fovy = NAN;
};

struct Probe : xh::App {
    explicit Probe(const std::vector<std::string> &args = {},
                   std::map<std::string, std::string> env = {})
        : xh::App(CONTROLS_PROBE, args, with_scale(std::move(env))) {}

    ~Probe() { EXPECT_FALSE(contains(err(), "OpenGL error")) << err(); }

    static std::map<std::string, std::string> with_scale(std::map<std::string, std::string> env) {
        env.emplace("Q4V_SCALE", "1");
        return env;
    }

    bool open() {
        bool shown = wait_window(15.0);
        EXPECT_TRUE(shown) << "no window; stderr:\n" << err();
        park();
        return shown;
    }

    void park() {
        move(300, 200);
        xh::pause_ms(80);
    }

    std::vector<std::string> wait_lines(bool from_err, const std::string &prefix, size_t before,
                                        int timeout_ms = 30000) {
        std::vector<std::string> l;
        for (int t = 0; t <= timeout_ms; t += 20) {
            l = lines_starting(from_err ? err() : out(), prefix);
            if (l.size() > before) break;
            xh::pause_ms(20);
        }
        return l;
    }

    Vars vars() {
        size_t before = lines_starting(out(), "vars ").size();
        key("p");
        std::vector<std::string> l = wait_lines(false, "vars ", before);
        Vars v;
        EXPECT_EQ(l.size(), before + 1) << "one line per press of p\n" << out();
        if (l.size() <= before) return v;
        EXPECT_EQ(
            std::sscanf(l.back().c_str(), "vars x=%lf flag=%d late=%d", &v.x, &v.flag, &v.late), 3)
            << l.back();
        return v;
    }

    // F4's line, without the program's name.
    std::string camera() {
        const std::string prefix = kProgram + ": camera ";
        size_t before = lines_starting(err(), prefix).size();
        key("F4");
        std::vector<std::string> l = wait_lines(true, prefix, before);
        EXPECT_EQ(l.size(), before + 1) << err();
        return l.size() > before ? l.back().substr(kProgram.size() + 2) : "";
    }

    // stderr without the camera lines that F4 printed.
    std::vector<std::string> warnings() {
        std::vector<std::string> w;
        for (const std::string &l : xh::lines(err()))
            if (!contains(l, ": camera target=")) w.push_back(l);
        return w;
    }
};

bool parse_camera(const std::string &line, CamLine &c) {
    return std::sscanf(line.c_str(), "camera target=%lf,%lf,%lf theta=%lf phi=%lf d=%lf fovy=%lf",
                       &c.tx, &c.ty, &c.tz, &c.theta, &c.phi, &c.d, &c.fovy) == 7;
}

// A connection of the test's own to the private server, for what the
// harness does not send: many events at once, and unmapping the window.
struct Raw {
    Display *d = XOpenDisplay(xh::display().c_str());
    ~Raw() {
        if (d) XCloseDisplay(d);
    }
    void to(const xh::App &app, int x, int y) {
        int rx = x, ry = y;
        Window child;
        XTranslateCoordinates(d, app.window(), DefaultRootWindow(d), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
        XSync(d, False);
    }
    void button(int b, bool down) {
        XTestFakeButtonEvent(d, b, down, CurrentTime);
        XSync(d, False);
    }
    void key(KeySym sym) {
        KeyCode kc = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, kc, True, CurrentTime);
        XTestFakeKeyEvent(d, kc, False, CurrentTime);
        XSync(d, False);
    }
};

// ---------------------------------------------------------------- ranges

struct RangeCase {
    const char *name;
    bool vertical;
    double min, max;
};
void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }

class ScrollRange : public ::testing::TestWithParam<RangeCase> {};

// Both ends write min and max exactly, and a click a quarter of the way
// along writes the value a quarter of the way, unrounded, whatever the range.
TEST_P(ScrollRange, WritesTheExactValueUnderThePointer) {
    const RangeCase &c = GetParam();
    char range[96];
    std::snprintf(range, sizeof range, "%s=%.17g:%.17g", c.vertical ? "scrollv" : "scrollh", c.min,
                  c.max);
    Probe app({range});
    ASSERT_TRUE(app.open());
    Image shown = app.grab_after(150);
    shown.save_png(xh::artifact_path(std::string("controls-range-") + c.name + ".png"));
    ASSERT_EQ(tracks(shown, c.vertical).size(), 1u);
    // The point `along` the track (0 at min, 1 at max), `past` pixels
    // beyond it. The track is found again every time: a vertical bar's
    // column widens with the text of its value.
    auto at = [&](double along, int past, int &x, int &y) {
        std::vector<Box> found = tracks(app.grab_after(100), c.vertical);
        ASSERT_EQ(found.size(), 1u);
        const Box &b = found[0];
        x = c.vertical ? b.cx() : b.x0 + static_cast<int>(std::lround(along * (b.w() - 1)));
        y = c.vertical ? b.y1 - static_cast<int>(std::lround(along * (b.h() - 1))) : b.cy();
        if (along <= 0) (c.vertical ? y : x) += c.vertical ? past : -past;
        if (along >= 1) (c.vertical ? y : x) += c.vertical ? -past : past;
    };
    int x = 0, y = 0, ex = 0, ey = 0;
    at(0.5, 0, x, y);
    at(1.0, 40, ex, ey);
    app.drag(x, y, ex, ey);
    app.park();
    EXPECT_EQ(app.vars().x, c.max);
    at(0.5, 0, x, y);
    at(0.0, 40, ex, ey);
    app.drag(x, y, ex, ey);
    app.park();
    EXPECT_EQ(app.vars().x, c.min);
    at(0.25, 0, x, y);
    app.click(x, y);
    app.park();
    double v = app.vars().x;
    double along = (v / 2 - c.min / 2) / (c.max / 2 - c.min / 2);
    EXPECT_NEAR(along, 0.25, 0.05) << "x=" << v;
    EXPECT_EQ(app.err(), "");
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ScrollRange,
                         ::testing::Values(RangeCase{"widest_vertical", true, -1e308, 1e308},
                                           RangeCase{"widest_horizontal", false, -1e308, 1e308},
                                           RangeCase{"tiny_horizontal", false, 0, 0.0004},
                                           RangeCase{"tiny_vertical", true, 0, 0.0004},
                                           RangeCase{"huge_horizontal", false, 0, 1e300},
                                           RangeCase{"ordinary_horizontal", false, -1, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- made again

struct LateCase {
    const char *where;
    const char *keys;  // typed once the window is up
    bool warns;
};
void PrintTo(const LateCase &c, std::ostream *os) { *os << c.where; }

class MadeAgain : public ::testing::TestWithParam<LateCase> {};

// The same label, kind and variable again is the same control; controls
// made once the loop runs (except from init) say once where they belong.
TEST_P(MadeAgain, IsTheSameControlAndLateOnesWarnOnce) {
    const LateCase &c = GetParam();
    Probe app({std::string("late=") + c.where});
    ASSERT_TRUE(app.open());
    for (const char *k = c.keys; *k; ++k) app.key(std::string(1, *k));
    xh::pause_ms(700);  // many frames, and many anim steps
    app.park();
    Image shown = app.grab_settled();
    shown.save_png(xh::artifact_path(std::string("controls-late-") + c.where + ".png"));
    EXPECT_EQ(switch_boxes(shown).size(), 1u) << "the switch \"late\"";
    EXPECT_EQ(tracks(shown, true).size(), 1u) << "the scrollbar \"late_v\"";
    std::vector<std::string> w = app.warnings();
    if (c.warns) {
        ASSERT_EQ(w.size(), 1u) << app.err();
        EXPECT_EQ(w[0].rfind(kProgram + ": q4v_CreateSwitch", 0), 0u) << w[0];
        EXPECT_TRUE(contains(w[0], "create controls in main or in the init function")) << w[0];
    } else {
        EXPECT_TRUE(w.empty()) << app.err();
    }
    // The one switch still works.
    std::vector<Box> boxes = switch_boxes(shown);
    if (!boxes.empty()) {
        app.click(boxes[0].x0 + 4, boxes[0].cy());
        app.park();
        EXPECT_EQ(app.vars().late, 1);
    }
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, MadeAgain,
                         ::testing::Values(LateCase{"main-twice", "", false},
                                           LateCase{"init", "", false}, LateCase{"draw", "", true},
                                           LateCase{"anim", "", true},
                                           LateCase{"key", "lll", true}),
                         [](const auto &info) {
                             std::string n = info.param.where;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// ---------------------------------------------------------------- much help

// 60 controls whose label and help are 200 characters each, in a 3840 x
// 2160 window at scale 1: more vertices in the help than 16-bit indices
// reach. The help opens (what of it is on the screen shows) and the
// program goes on.
TEST(MuchHelp, OpensWithoutEndingTheProgram) {
    Probe app({"much-help"});
    ASSERT_TRUE(app.open());
    Image before = app.grab_settled();
    app.key("F1");
    Image help = app.grab_settled();
    help.save_png(xh::artifact_path("controls-much-help.png"));
    ASSERT_TRUE(app.running()) << app.err();
    Box panel = changed(before, help);
    EXPECT_GT(panel.w(), 600);
    EXPECT_GT(panel.h(), 600);
    EXPECT_EQ(app.vars().flag, 0);
    app.key("F1");
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0) << app.err();
    EXPECT_EQ(app.err(), "");
}

// ---------------------------------------------------------------- Escape

// Clicks queued behind slow frames are dropped by Escape, which ends the
// program at once; a key typed before Escape still runs.
TEST(Escape, DoesNotWaitBehindQueuedClicks) {
    // Each frame takes two seconds: the clicks, p and Escape all arrive while
    // the first click's frame is drawn, and every click left in the queue
    // would cost a frame of its own.
    Probe app({"switch", "slow=2000"});
    ASSERT_TRUE(app.open());
    Image shown = app.grab_settled();
    std::vector<Box> boxes = switch_boxes(shown);
    ASSERT_EQ(boxes.size(), 1u);
    app.key("p");
    std::vector<std::string> at_rest = app.wait_lines(false, "draws ", 0);
    ASSERT_EQ(at_rest.size(), 1u) << app.out();
    long drawn_before = std::atol(at_rest[0].c_str() + 6);
    Raw raw;
    ASSERT_TRUE(raw.d);
    app.focus();
    raw.to(app, boxes[0].x0 + 4, boxes[0].cy());
    for (int i = 0; i < 10; ++i) {
        raw.button(1, true);
        xh::pause_ms(10);
        raw.button(1, false);
        xh::pause_ms(10);
    }
    raw.key(XK_p);
    double start = xh::now_s();
    raw.key(XK_Escape);
    int status = app.wait_exit(120.0);
    double took = xh::now_s() - start;
    EXPECT_EQ(status, 0);
    std::vector<std::string> draws = lines_starting(app.out(), "draws ");
    ASSERT_EQ(draws.size(), 3u) << app.out();
    // The frames for the pointer's arrival and the first click (and one more,
    // should the clicks have come in two bursts), not one for each click
    // still queued.
    long drawn_after = std::atol(draws.back().c_str() + 6) - drawn_before;
    std::printf("ended %.2f s after Escape, %ld frames after the clicks began\n", took,
                drawn_after);
    EXPECT_LE(drawn_after, 6) << "Escape waited behind the clicks";
    EXPECT_EQ(lines_starting(app.out(), "vars ").size(), 2u) << app.out();
    EXPECT_EQ(lines_starting(app.out(), "exit").size(), 1u) << app.out();
}

// ---------------------------------------------------------------- lost release

// A release lost while the window was unmapped: the next motion, which
// GLUT reports with no button down, releases the button. Moving then
// drags nothing, and the next click is a click.
TEST(LostRelease, MotionWithoutAButtonReleasesIt) {
    Probe app({"switch", "scrollv=0:1"});
    ASSERT_TRUE(app.open());
    Image shown = app.grab_after(150);
    std::vector<Box> bars = tracks(shown, true);
    std::vector<Box> boxes = switch_boxes(shown);
    ASSERT_EQ(bars.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    const Box &b = bars[0];
    app.move(b.cx(), b.y0 + b.h() / 4);
    xh::pause_ms(80);
    app.press(1);
    app.move(b.cx(), b.y0 + b.h() / 3);
    Raw raw;
    ASSERT_TRUE(raw.d);
    XUnmapWindow(raw.d, app.window());
    XSync(raw.d, False);
    xh::pause_ms(300);
    raw.button(1, false);  // goes nowhere: the window is not there
    xh::pause_ms(100);
    XMapWindow(raw.d, app.window());
    XSync(raw.d, False);
    xh::pause_ms(500);
    app.focus();
    app.park();
    double held = app.vars().x;
    EXPECT_GT(held, 0.5) << "the press moved the bar up";
    for (int y : {b.y1 - 5, b.cy(), b.y0 + 5}) app.move(b.cx(), y);
    app.park();
    EXPECT_EQ(app.vars().x, held) << "motion dragged the bar";
    app.click(boxes[0].x0 + 4, boxes[0].cy());
    app.park();
    EXPECT_EQ(app.vars().flag, 1) << "the click was swallowed";
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

// ---------------------------------------------------------------- camera panel

struct FieldCase {
    const char *field;
    // Whether the cube stays in view: the field takes each value as it is
    // typed, and 1e4 on the way to 1e400 sends the target or the camera far.
    bool scene_stays;
};
void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.field; }

class CameraPanel : public ::testing::TestWithParam<FieldCase> {};

// 1e400 reads as infinity: refused, as q4v_SetCameraSpheric refuses it.
TEST_P(CameraPanel, RefusesNumbersThatAreNotFinite) {
    const char *field = GetParam().field;
    Probe app;
    ASSERT_TRUE(app.open());
    Image before = app.grab_settled();
    long cube = before.count(orange);
    ASSERT_GT(cube, 2000);
    app.key("F2");
    app.park();
    Image shown = app.grab_settled();
    Box panel = changed(before, shown);
    ASSERT_FALSE(panel.empty());
    Image part = shown.crop(panel.x0, panel.y0, panel.w(), panel.h());
    xh::TextMatch label = xh::locate_text(part, field, kFont, kTextPx);
    ASSERT_GT(label.score, 0.85) << field;
    // The field stands left of its label.
    app.click(panel.x0 + label.x - 40, panel.y0 + label.y + label.h / 2);
    app.key("a", false, true);
    app.type("1e400");
    app.key("Return");
    app.key("F2");
    app.park();
    CamLine c;
    std::string line = app.camera();
    ASSERT_TRUE(parse_camera(line, c)) << line;
    for (double v : {c.tx, c.ty, c.tz, c.theta, c.phi, c.d, c.fovy})
        EXPECT_TRUE(std::isfinite(v)) << line;
    Image after = app.grab_settled();
    after.save_png(xh::artifact_path(std::string("controls-camera-") + field + ".png"));
    if (GetParam().scene_stays) {
        EXPECT_GT(after.count(orange), 2000) << "the scene is gone";
    }
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, CameraPanel,
                         ::testing::Values(FieldCase{"theta", true}, FieldCase{"phi", true},
                                           FieldCase{"target x", false}, FieldCase{"d", false}),
                         [](const auto &info) {
                             std::string n = info.param.field;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// ---------------------------------------------------------------- Home

struct HomeCase {
    const char *name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
};
void PrintTo(const HomeCase &c, std::ostream *os) { *os << c.name; }

class Home : public ::testing::TestWithParam<HomeCase> {};

// A key action that places the camera (a preset view) does not move Home,
// which is the camera the loop started with: main's, the init function's,
// or the camera setting's.
TEST_P(Home, GoesToTheCameraTheLoopStartedWith) {
    const HomeCase &c = GetParam();
    Probe app(c.args, c.env);
    ASSERT_TRUE(app.open());
    std::string start = app.camera();
    app.key("v");
    std::string preset = app.camera();
    EXPECT_NE(preset, start);
    EXPECT_TRUE(contains(preset, "theta=2 phi=1 d=12")) << preset;
    app.key("Home");
    xh::pause_ms(700);  // Home flies back over a third of a second
    EXPECT_EQ(app.camera(), start);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , Home,
    ::testing::Values(HomeCase{"main", {"preset"}, {}},
                      HomeCase{"init", {"preset", "init-camera"}, {}},
                      HomeCase{
                          "setting",
                          {"preset"},
                          {{"Q4V_CAMERA", "camera target=0,1,0 theta=-1 phi=0.2 d=5 fovy=30"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// A camera the program places itself ends a flight under way, where it is:
// the anim function puts the preset view back once Home's flight has moved
// the camera, and the camera stays there instead of flying on to Home.
TEST(HomeFlight, EndsWhenTheProgramPlacesTheCamera) {
    Probe app({"preset", "replace"});
    ASSERT_TRUE(app.open());
    std::string start = app.camera();
    app.key("v");
    std::string preset = app.camera();
    ASSERT_TRUE(contains(preset, "theta=2 phi=1 d=12")) << preset;
    app.key("r");
    app.key("Home");
    ASSERT_EQ(app.wait_lines(false, "placed again", 0).size(), 1u) << app.out();
    xh::pause_ms(1000);  // well past a flight's third of a second
    EXPECT_EQ(app.camera(), preset) << "start: " << start;
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

// ---------------------------------------------------------------- one route

double camera_value(const std::string &line, const char *name) {
    size_t at = line.find(std::string(" ") + name + "=");
    return at == std::string::npos ? NAN : std::atof(line.c_str() + at + std::strlen(name) + 2);
}

// A left drag over the scene, sent at once: press, six moves, release.
void scene_drag(Raw &raw, const xh::App &app) {
    raw.to(app, 300, 250);
    raw.button(1, true);
    for (int i = 1; i <= 6; ++i) raw.to(app, 300 + 10 * i, 250 + 4 * i);
    raw.button(1, false);
}

// Every event takes the one queue in the order it came, however slow the
// frames: Home typed just before a scene drag, in one burst, is taken
// first, and the drag, which ends Home's flight, then orbits the camera
// from where the flight stood.
TEST(OneRoute, HomeThenADragInOneBurstKeepsTheDrag) {
    Probe app({"preset", "slow=150"});
    ASSERT_TRUE(app.open());
    Raw raw;
    ASSERT_TRUE(raw.d);
    app.focus();
    std::string home = app.camera();
    // The drag on its own, from Home: what the burst must end with.
    scene_drag(raw, app);
    std::string dragged = app.camera();
    ASSERT_NE(dragged, home) << "the drag did not orbit the camera";
    // v (a preset view) starts a slow frame; Home and the drag arrive while
    // it is drawn and wait for the frames after it.
    raw.key(XK_v);
    xh::pause_ms(40);
    raw.key(XK_Home);
    scene_drag(raw, app);
    std::string burst = app.camera();
    EXPECT_NE(burst, home) << "the drag was lost";
    // Home flies; the drag's press, on the frame after Home's, ends that
    // flight before it has moved, and the drag orbits from the preset view.
    app.key("v");
    xh::pause_ms(400);
    std::string preset = app.camera();
    for (const char *v : {"theta", "phi"})
        EXPECT_NEAR(camera_value(burst, v) - camera_value(preset, v),
                    camera_value(dragged, v) - camera_value(home, v), 1e-6)
            << v << "\n burst:   " << burst << "\n preset: " << preset << "\n dragged: " << dragged
            << "\n home: " << home;
    EXPECT_NEAR(camera_value(burst, "d"), camera_value(preset, "d"), 1e-6);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

// ---------------------------------------------------------------- hints

struct HintCase {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> says;  // empty: no line at all
};
void PrintTo(const HintCase &c, std::ostream *os) { *os << c.name; }

class Hint : public ::testing::TestWithParam<HintCase> {};

// Mistakes that would otherwise show only as something missing get one
// line; nothing is said where nothing is lost.
TEST_P(Hint, OneLineForASilentMistake) {
    const HintCase &c = GetParam();
    Probe app(c.args);
    ASSERT_TRUE(app.open());
    EXPECT_EQ(app.vars().flag, 0);
    bool escape_bound = std::find(c.args.begin(), c.args.end(), "bind=escape") != c.args.end();
    if (escape_bound) {
        app.key("Escape");
        EXPECT_EQ(lines_starting(app.out(), "bound key").size(), 1u) << app.out();
        EXPECT_TRUE(app.running());
        app.close_button();
    } else {
        app.key("Escape");
    }
    EXPECT_EQ(app.wait_exit(), 0);
    std::vector<std::string> w = app.warnings();
    if (c.says.empty()) {
        EXPECT_TRUE(w.empty()) << app.err();
        return;
    }
    ASSERT_EQ(w.size(), 1u) << app.err();
    EXPECT_EQ(w[0].rfind(kProgram + ": ", 0), 0u) << w[0];
    for (const std::string &part : c.says) EXPECT_TRUE(contains(w[0], part)) << w[0];
}

INSTANTIATE_TEST_SUITE_P(
    , Hint,
    ::testing::Values(
        HintCase{"no_draw_function", {"no-draw"}, {"no draw function", "q4v_SetDrawFunction"}},
        HintCase{"beyond_the_far_plane",
                 {"distance=500"},
                 {"q4v_SetCameraSpheric", "distance 500", "far", "100", "q4v_SetPerspective"}},
        HintCase{"within_the_far_plane", {"distance=50"}, {}},
        HintCase{"escape_bound", {"bind=escape"}, {"Escape", "no longer quits", "close button"}},
        HintCase{"tab_bound", {"bind=tab"}, {"Tab", "hides or shows the controls", "Q4V_HIDE"}},
        HintCase{"r_bound", {"bind=r"}, {}}, HintCase{"free_key_bound", {"bind=q"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
