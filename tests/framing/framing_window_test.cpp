// Never lost in the scene, tried in a real X server with real input on
// framing_probe: F8 frames a scene the camera does not see, at any size and
// in either projection; a double-click on the scene turns the view about
// the point under the pointer without a jump; flights end at the first
// input; a line says when nothing of the scene shows, and is never saved;
// F10's aids are only in pictures with the controls; stored views come back
// exactly.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef FRAMING_PROBE
#error "FRAMING_PROBE must name the probe program"
#endif

namespace {

namespace fs = std::filesystem;
using xh::Image;
using xh::Rgb;

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kTextPx = 15;
constexpr int kWidth = 768, kHeight = 512;
// Longer than a flight (a third of a second) takes on a loaded machine.
constexpr int kFlightWaitMs = 700;
const char *const kOutOfView = "nothing of the scene is in view: F8 shows all of it";
const char *const kNothingDrawn = "the draw function drew nothing";
const char *const kBelowAPixel = "the scene is smaller than a pixel: F8 frames it";

bool cube_colour(Rgb c) { return c.r > 60 && c.r > c.b + 35 && c.g > c.b; }

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
    bool empty() const { return x1 < x0 || y1 < y0; }
    int h() const { return y1 - y0 + 1; }
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
    void add(int x, int y) {
        if (empty()) x0 = x1 = x, y0 = y1 = y;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
};

// Where the cube shows in a picture.
Box cube_box(const Image &img) {
    Box b;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (cube_colour(img.at(x, y))) b.add(x, y);
    return b;
}

long cube_pixels(const Image &img) { return img.count(cube_colour); }

void save(const Image &img, const std::string &name) {
    EXPECT_TRUE(img.save_png(xh::artifact_path("framing-" + name + ".png"))) << name;
}

struct Cam {
    double tx = NAN, ty = NAN, tz = NAN, theta = NAN, phi = NAN, d = NAN, fovy = NAN;
    std::string line;
    xh::P3 target() const { return {tx, ty, tz}; }
    xh::P3 eye() const { return xh::spheric_eye(theta, phi, d, target()); }
};

double dist(xh::P3 a, xh::P3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// A connection of the test's own to the private server, for keys sent
// without waiting for the program to settle (during a flight).
struct Raw {
    Display *d = XOpenDisplay(xh::display().c_str());
    ~Raw() {
        if (d) XCloseDisplay(d);
    }
    void key(KeySym sym, bool ctrl = false) {
        KeyCode kc = XKeysymToKeycode(d, sym), control = XKeysymToKeycode(d, XK_Control_L);
        if (ctrl) XTestFakeKeyEvent(d, control, True, CurrentTime);
        XTestFakeKeyEvent(d, kc, True, CurrentTime);
        XTestFakeKeyEvent(d, kc, False, CurrentTime);
        if (ctrl) XTestFakeKeyEvent(d, control, False, CurrentTime);
        XSync(d, False);
    }
};

std::string scratch() { return xh::fresh_dir(xh::artifact_path("framing-scratch")); }

struct Probe : xh::App {
    std::string dir;
    explicit Probe(const std::vector<std::string> &args = {},
                   std::map<std::string, std::string> env = {},
                   const std::string &folder = scratch())
        : App(FRAMING_PROBE, args, with_dir(env, folder)), dir(folder) {}

    static std::map<std::string, std::string> with_dir(std::map<std::string, std::string> env,
                                                       const std::string &folder) {
        env.emplace("Q4V_CAPTURE_DIR", folder);
        return env;
    }

    // The camera as F4 prints it.
    Cam camera() {
        size_t before = lines_with_camera();
        key("F4");
        for (double end = xh::now_s() + 30; (lines_with_camera() <= before) && xh::now_s() < end;)
            xh::pause_ms(20);
        Cam c;
        for (const std::string &l : xh::lines(err())) {
            size_t at = l.find("camera target=");
            if (at == std::string::npos) continue;
            c.line = l.substr(at);
            std::sscanf(c.line.c_str(),
                        "camera target=%lf,%lf,%lf theta=%lf phi=%lf d=%lf fovy=%lf", &c.tx, &c.ty,
                        &c.tz, &c.theta, &c.phi, &c.d, &c.fovy);
        }
        return c;
    }
    size_t lines_with_camera() {
        size_t n = 0;
        for (const std::string &l : xh::lines(err())) n += l.find("camera target=") != l.npos;
        return n;
    }
    // The pictures F12 (or Shift+F12) saved, oldest first.
    std::vector<std::string> pictures(const std::string &part = "framing_probe-0") {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(part) == 0) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    Image saved_picture(size_t n) {
        for (double end = xh::now_s() + 30; (pictures().size() < n) && xh::now_s() < end;)
            xh::pause_ms(30);
        std::vector<std::string> p = pictures();
        return p.size() >= n ? Image::load_png(p[n - 1]) : Image{};
    }
};

double text_score(const Image &img, const std::string &text) {
    return xh::locate_text(img, text, kFont, kTextPx).score;
}

// ---------------------------------------------------------------- framing

struct FrameCase {
    const char *name;
    const char *scale;  // the cube's side; it stands 20 sides off the target
    bool orthographic;
};
void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }

class Framing : public ::testing::TestWithParam<FrameCase> {};

// The cube as F8 frames it, after showing nothing.
Box framed(const FrameCase &c, const std::string &tag) {
    Probe app({std::string("scale=") + c.scale});
    EXPECT_TRUE(app.wait_window());
    if (c.orthographic) app.key("F9");
    Image before = app.grab_settled();
    save(before, tag + "-before");
    EXPECT_EQ(cube_pixels(before), 0) << "the cube is 20 sides off the target: not in view";
    app.key("F8");
    xh::pause_ms(kFlightWaitMs);  // a picture may hold still during the flight
    Image after = app.grab_settled();
    save(after, tag + "-after");
    return cube_box(after);
}

TEST_P(Framing, F8ShowsTheWholeSceneWithASmallMargin) {
    const FrameCase &c = GetParam();
    Box b = framed(c, c.name);
    ASSERT_FALSE(b.empty()) << "nothing of the cube shows after F8";
    EXPECT_GE(b.h(), kHeight / 4) << "the cube is too small";
    EXPECT_LE(b.h(), kHeight * 9 / 10) << "the cube is too large";
    // Whole, and near the middle.
    EXPECT_GT(b.x0, 0);
    EXPECT_GT(b.y0, 0);
    EXPECT_LT(b.x1, kWidth - 1);
    EXPECT_LT(b.y1, kHeight - 1);
    EXPECT_NEAR(b.cx(), kWidth / 2.0, kWidth / 10.0);
    EXPECT_NEAR(b.cy(), kHeight / 2.0, kHeight / 10.0);
    if (std::string(c.scale) != "2") {
        // Framed alike: the same picture as the cube of side 2 gives.
        Box ref =
            framed(FrameCase{"reference", "2", c.orthographic}, std::string(c.name) + "-reference");
        EXPECT_NEAR(b.x0, ref.x0, 2);
        EXPECT_NEAR(b.x1, ref.x1, 2);
        EXPECT_NEAR(b.y0, ref.y0, 2);
        EXPECT_NEAR(b.y1, ref.y1, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Framing,
                         ::testing::Values(FrameCase{"perspective", "2", false},
                                           FrameCase{"orthographic", "2", true},
                                           FrameCase{"micrometre", "1e-6", false},
                                           FrameCase{"megametre", "1e6", false},
                                           FrameCase{"micrometre_orthographic", "1e-6", true},
                                           FrameCase{"megametre_orthographic", "1e6", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// F9 shows the same framing without perspective: the cube keeps about its
// size and its place, and its far edges are no longer shorter.
TEST(Orthographic, F9KeepsTheFramingAndComesBack) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    Image persp = app.grab_settled();
    app.key("F9");
    Image ortho = app.grab_settled();
    save(ortho, "ortho");
    app.key("F9");
    Image back = app.grab_settled();
    EXPECT_GT(persp.diff(ortho, 16), 500) << "F9 changed nothing";
    EXPECT_EQ(persp.diff(back, 0), 0) << "F9 again does not give the perspective back";
    Box p = cube_box(persp), o = cube_box(ortho);
    EXPECT_NEAR(o.h(), p.h(), p.h() * 0.25);
    EXPECT_NEAR(o.cx(), p.cx(), 8);
}

// ---------------------------------------------------------------- pivot

// Where the ray through a window point meets the plane z = `z`.
xh::P3 on_plane(const xh::LookAt &cam, double wx, double wy, double z) {
    // Find the ray by projecting: the eye and a point found by inverting
    // the projection with Newton steps on the plane.
    xh::P3 p{0, 0, z};
    for (int i = 0; i < 50; ++i) {
        xh::P2 q = xh::project(cam, p), qx = xh::project(cam, {p.x + 1e-6, p.y, z}),
               qy = xh::project(cam, {p.x, p.y + 1e-6, z});
        double a = (qx.x - q.x) / 1e-6, b = (qy.x - q.x) / 1e-6, c = (qx.y - q.y) / 1e-6,
               d = (qy.y - q.y) / 1e-6;
        double ex = wx - q.x, ey = wy - q.y, det = a * d - b * c;
        p.x += (d * ex - b * ey) / det;
        p.y += (a * ey - c * ex) / det;
    }
    return p;
}

// A double-click near the far edge of the cube's top face: the point under
// the pointer becomes the target, the eye stays, and the view turns there in
// small steps (recorded, one animation step per frame) instead of a jump.
TEST(Pivot, DoubleClickOnAnEdgeTurnsAboutThePointWithoutAJump) {
    Probe app({}, {{"Q4V_RECORD", "png"}});
    ASSERT_TRUE(app.wait_window());
    Cam before = app.camera();
    xh::LookAt look{before.eye(), before.target(), 40, kWidth, kHeight};
    // The top face's far corner is (-1, -1, 1); its edge towards (-1, 1, 1)
    // borders the background. Three pixels inside it, on the face:
    xh::P2 edge = xh::project(look, {-1, 0, 1}), inner = xh::project(look, {0, 0, 1});
    double len = std::hypot(inner.x - edge.x, inner.y - edge.y);
    int px = static_cast<int>(std::floor(edge.x + (inner.x - edge.x) * 3 / len));
    int py = static_cast<int>(std::floor(edge.y + (inner.y - edge.y) * 3 / len));
    xh::P3 expected = on_plane(look, px + 0.5, py + 0.5, 1.0);
    // A pixel's depth on this face: how far the point moves to the next pixel.
    double pixel = 0;
    for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}})
        pixel = std::max(pixel, dist(expected, on_plane(look, px + 0.5 + dx, py + 0.5 + dy, 1)));
    ASSERT_GT(pixel, 0);

    app.key("F7");  // record every frame of the flight
    app.double_click(px, py);
    // Recorded, the flight takes 20 frames from the second press, however
    // long each takes to draw and write: wait for 30 more after the click.
    size_t clicked = app.pictures("framing_probe-rec").size(), recorded = clicked;
    for (double end = xh::now_s() + 60; recorded < clicked + 30 && xh::now_s() < end;
         xh::pause_ms(50))
        recorded = app.pictures("framing_probe-rec").size();
    std::printf("%zu frames recorded, %zu after the double click\n", recorded, recorded - clicked);
    app.key("F7");
    Cam after = app.camera();
    EXPECT_LT(dist(after.target(), expected), pixel)
        << "target " << after.line << " expected " << expected.x << "," << expected.y << ","
        << expected.z << " within " << pixel;
    EXPECT_LT(dist(after.eye(), before.eye()), 1e-6 * before.d) << "the eye moved";

    // The recorded frames: the cube's place moves by small steps.
    std::vector<std::string> frames = app.pictures("framing_probe-rec");
    ASSERT_GT(frames.size(), 25u);
    std::vector<Box> boxes;
    for (const std::string &f : frames) boxes.push_back(cube_box(Image::load_png(f)));
    double total =
        std::hypot(boxes.back().cx() - boxes.front().cx(), boxes.back().cy() - boxes.front().cy());
    EXPECT_GT(total, 40) << "the view did not turn to the point";
    double largest = 0;
    int moving = 0;
    for (size_t i = 1; i < boxes.size(); ++i) {
        double step =
            std::hypot(boxes[i].cx() - boxes[i - 1].cx(), boxes[i].cy() - boxes[i - 1].cy());
        largest = std::max(largest, step);
        moving += step > 0.01;
    }
    EXPECT_LT(largest, total * 0.15) << "the picture jumped";
    // A third of a second at 60 steps a second, whatever the frames took.
    EXPECT_GE(moving, 15);
    EXPECT_LE(moving, 21);
}

// The lines "click ..." the probe printed so far.
std::vector<std::string> clicks(Probe &app) {
    std::vector<std::string> out;
    for (const std::string &l : xh::lines(app.out()))
        if (l.rfind("click ", 0) == 0) out.push_back(l);
    return out;
}

std::vector<std::string> wait_clicks(Probe &app, size_t n) {
    for (double end = xh::now_s() + 30; (clicks(app).size() < n) && xh::now_s() < end;)
        xh::pause_ms(20);
    return clicks(app);
}

// With a click function, the first click of a double-click is a click of
// its own; the second press is the pivot's and runs no click function.
TEST(Pivot, DoubleClickWithAClickFunctionClicksOnceAndPivots) {
    Probe app({"click"});
    ASSERT_TRUE(app.wait_window());
    Cam before = app.camera();
    xh::LookAt look{before.eye(), before.target(), 40, kWidth, kHeight};
    xh::P2 at = xh::project(look, {0.5, -0.5, 1});  // on the top face, off the label
    app.double_click(static_cast<int>(at.x), static_cast<int>(at.y));
    xh::pause_ms(kFlightWaitMs);
    app.wait_idle(3);
    Cam after = app.camera();
    EXPECT_LT(dist(after.target(), {0.5, -0.5, 1}), 0.1) << "no pivot: " << after.line;
    std::vector<std::string> seen = wait_clicks(app, 1);
    xh::pause_ms(200);
    seen = clicks(app);
    ASSERT_EQ(seen.size(), 1u) << app.out();
    double x = NAN, y = NAN, z = NAN;
    ASSERT_EQ(std::sscanf(seen[0].c_str(), "click %lf %lf %lf", &x, &y, &z), 3) << seen[0];
    EXPECT_LT(dist({x, y, z}, {0.5, -0.5, 1}), 0.1) << seen[0];
    // A single click still runs it.
    app.click(static_cast<int>(at.x) + 40, static_cast<int>(at.y) + 40);
    EXPECT_EQ(wait_clicks(app, 2).size(), 2u) << app.out();
}

// A click reads the scene point with the frame's own matrices, and a label
// shows where its point does, in either projection: a click on the label
// of the top face's centre gives that centre.
class ClickPoint : public ::testing::TestWithParam<bool> {};

TEST_P(ClickPoint, OnALabelGivesItsPointInEitherProjection) {
    bool orthographic = GetParam();
    Probe app({"click"});
    ASSERT_TRUE(app.wait_window());
    if (orthographic) app.key("F9");
    Image img = app.grab_settled();
    save(img, orthographic ? "label-ortho" : "label-persp");
    xh::TextMatch m = xh::locate_text(img, "top", kFont, kTextPx);
    ASSERT_GT(m.score, 0.8) << "the label does not show";
    app.click(m.x + m.w / 2, m.y + m.h / 2);
    std::vector<std::string> seen = wait_clicks(app, 1);
    ASSERT_EQ(seen.size(), 1u) << app.out();
    double x = NAN, y = NAN, z = NAN;
    ASSERT_EQ(std::sscanf(seen[0].c_str(), "click %lf %lf %lf", &x, &y, &z), 3) << seen[0];
    EXPECT_NEAR(z, 1.0, 0.01) << seen[0];
    EXPECT_LT(std::hypot(x, y), 0.15) << seen[0];
}

INSTANTIATE_TEST_SUITE_P(Projections, ClickPoint, ::testing::Values(false, true),
                         [](const auto &info) {
                             return std::string(info.param ? "orthographic" : "perspective");
                         });

TEST(Pivot, DoubleClickOnTheBackgroundDoesNothing) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    Cam before = app.camera();
    Image picture = app.grab_settled();
    app.double_click(20, kHeight - 20);
    xh::pause_ms(kFlightWaitMs);
    EXPECT_EQ(app.camera().line, before.line);
    EXPECT_EQ(app.grab_settled().diff(picture, 0), 0);
}

// ---------------------------------------------------------------- flights

struct FlightCase {
    const char *name;
    KeySym second;  // sent a tenth of a second after F8
    bool home;      // it is Home, which flies back to the first camera
};
void PrintTo(const FlightCase &c, std::ostream *os) { *os << c.name; }

class Flight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(Flight, InputDuringAFlightEndsIt) {
    const FlightCase &c = GetParam();
    Probe app;
    ASSERT_TRUE(app.wait_window());
    Cam start = app.camera();
    app.key("F8");
    xh::pause_ms(kFlightWaitMs);
    Cam framed = app.camera();
    ASSERT_LT(framed.d, start.d * 0.8) << "F8 did not come closer to the cube";
    app.key("Home");
    xh::pause_ms(kFlightWaitMs);
    ASSERT_EQ(app.camera().line, start.line) << "Home does not go back";

    app.focus();
    Raw raw;
    Cam end, later;
    // The key goes in once the flight is under way: its picture has begun
    // to move, however slowly a busy machine draws it. A machine so busy
    // that the flight ends before the key is read gets another try; a
    // flight that input never stops ends at the framed camera every time.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Image at_rest = app.grab();
        raw.key(XK_F8);
        for (double t = xh::now_s() + 30; app.grab().diff(at_rest, 12) < 2000 && xh::now_s() < t;)
            xh::pause_ms(5);
        raw.key(c.second);
        xh::pause_ms(kFlightWaitMs);
        app.wait_idle(3);
        end = app.camera();
        later = (xh::pause_ms(400), app.camera());
        if (c.home || end.d > framed.d * 1.02) break;
        std::printf("try %d: the flight had ended before the key was read\n", attempt);
        app.key("Home");
        xh::pause_ms(kFlightWaitMs);
        app.wait_idle(3);
    }
    EXPECT_EQ(later.line, end.line) << "the camera went on moving";
    if (c.home) {
        EXPECT_EQ(end.line, start.line) << "Home during a flight did not win";
    } else {
        EXPECT_GT(end.d, framed.d * 1.02) << "the flight was not stopped: " << end.line;
        EXPECT_LT(end.d, start.d * 0.99) << "the flight never started: " << end.line;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, Flight,
                         ::testing::Values(FlightCase{"home", XK_Home, true},
                                           FlightCase{"frame_rate", XK_F3, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the line

struct NoticeCase {
    const char *name;
    const char *arg;
    const char *shown, *other;
};
void PrintTo(const NoticeCase &c, std::ostream *os) { *os << c.name; }

class Notice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(Notice, SaysWhyNothingShowsAndIsNeverSaved) {
    const NoticeCase &c = GetParam();
    Probe app({c.arg});
    ASSERT_TRUE(app.wait_window());
    Image shown = app.grab_settled();
    save(shown, std::string("notice-") + c.name);
    double right = text_score(shown, c.shown), wrong = text_score(shown, c.other);
    EXPECT_GT(right, 0.8) << "the line is not shown";
    EXPECT_GT(right, wrong + 0.1);
    app.key("F12");
    app.key("F12", true);
    for (size_t n = 1; n <= 2; ++n) {
        Image saved = app.saved_picture(n);
        ASSERT_FALSE(saved.empty());
        // The background alone: no text, no scene.
        Rgb bg = saved.at(0, 0);
        long other = saved.count([bg](Rgb p) {
            return std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) > 12;
        });
        EXPECT_EQ(other, 0) << "picture " << n << " shows more than the background";
    }
    if (std::string(c.arg) != "empty") {
        app.key("F8");
        // The flight brings the scene into view, and the line goes with the
        // frame that shows it: wait for that frame, however slow the frames.
        Image framed;
        for (double end = xh::now_s() + 30; xh::now_s() < end; xh::pause_ms(50)) {
            framed = app.grab_settled();
            if (cube_pixels(framed) > 1000 && text_score(framed, c.shown) < 0.6) break;
        }
        save(framed, std::string("notice-") + c.name + "-framed");
        EXPECT_GT(cube_pixels(framed), 1000);
        EXPECT_LT(text_score(framed, c.shown), 0.6) << "the line stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, Notice,
    ::testing::Values(NoticeCase{"out_of_view", "scale=2", kOutOfView, kNothingDrawn},
                      NoticeCase{"below_a_pixel", "tiny=1e-6", kBelowAPixel, kOutOfView},
                      NoticeCase{"empty", "empty", kNothingDrawn, kOutOfView}),
    [](const auto &info) { return std::string(info.param.name); });

// The GL may answer the query about a frame only after the next one (a
// busy machine's does): the frame after F8's flight must still clear the
// line once the answer comes, though no input comes to ask for a frame.
TEST(Notice, GoesWhenTheQueriesAnswerLate) {
    std::string preload = LATE_QUERIES;
    if (const char *before = std::getenv("LD_PRELOAD"))
        if (*before) preload = std::string(before) + " " + preload;
    Probe app({"scale=2"}, {{"LD_PRELOAD", preload}});
    ASSERT_TRUE(app.wait_window());
    Image shown;
    for (double end = xh::now_s() + 30; xh::now_s() < end; xh::pause_ms(50))
        if (text_score(shown = app.grab_settled(), kOutOfView) > 0.8) break;
    EXPECT_GT(text_score(shown, kOutOfView), 0.8) << "the line is not shown";
    app.key("F8");
    Image framed;
    double sent = xh::now_s();
    for (double end = sent + 30; xh::now_s() < end; xh::pause_ms(50)) {
        framed = app.grab_settled();
        if (cube_pixels(framed) > 1000 && text_score(framed, kOutOfView) < 0.6) break;
    }
    save(framed, "notice-late-queries-framed");
    std::printf("the line went %.2f s after F8\n", xh::now_s() - sent);
    EXPECT_GT(cube_pixels(framed), 1000);
    EXPECT_LT(text_score(framed, kOutOfView), 0.6) << "the line stayed";
}

TEST(Notice, NotShownWhileTheSceneShows) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    Image img = app.grab_settled();
    EXPECT_LT(text_score(img, kOutOfView), 0.6);
    EXPECT_LT(text_score(img, kNothingDrawn), 0.6);
}

// ---------------------------------------------------------------- aids

TEST(Aids, F10ShowsAxesAndGridOnlyInPicturesWithTheControls) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    Image plain = app.grab_settled();
    app.key("F10");
    Image aids = app.grab_settled();
    save(aids, "aids");
    long changed = plain.diff(aids, 16);
    EXPECT_GT(changed, 500) << "F10 drew nothing";
    app.key("F12");
    app.key("F12", true);
    Image without = app.saved_picture(1), with = app.saved_picture(2);
    EXPECT_LT(without.diff(plain, 2), 20) << "the aids are in the picture without the controls";
    EXPECT_LT(with.diff(aids, 2), 20) << "the aids are missing from the picture with the controls";
    app.key("F10");
    EXPECT_EQ(app.grab_settled().diff(plain, 0), 0) << "F10 again does not hide them";
}

// A program that binds F8, F9 and F10 has them: its actions run, the
// viewer's do not, and the help says what the program took.
TEST(TakenKeys, ProgramsF8F9F10WinAndTheHelpSaysSo) {
    Probe app({"scale=2", "take"});
    ASSERT_TRUE(app.wait_window());
    Cam start = app.camera();
    Image before = app.grab_settled();
    for (const char *k : {"F8", "F9", "F10"}) {
        app.key(k);
        std::string line = std::string("program ") + k;
        for (double end = xh::now_s() + 30;
             (app.out().find(line) == std::string::npos) && xh::now_s() < end;)
            xh::pause_ms(20);
        EXPECT_NE(app.out().find(line), std::string::npos) << k;
    }
    xh::pause_ms(kFlightWaitMs);
    EXPECT_EQ(app.camera().line, start.line) << "the viewer framed the scene";
    EXPECT_EQ(app.grab_settled().diff(before, 0), 0) << "the viewer's F9 or F10 acted";
    // f still frames.
    app.key("f");
    xh::pause_ms(kFlightWaitMs);
    EXPECT_LT(app.camera().d, start.d * 0.8) << "f no longer frames";
    app.key("F1");
    Image help = app.grab_settled();
    save(help, "help-taken");
    for (const char *text : {"F8 (instead of frame all)", "θέα αλλιώς",
                             "F9 (instead of orthographic)", "F10 (instead of axes and grid)",
                             "f (F8 is taken by the program)", "none (F9 is taken by the program)"})
        EXPECT_GT(text_score(help, text), 0.8) << text;
}

// A program that takes the arrows and the paging keys: no part of the help
// still offers them for the camera.
TEST(TakenKeys, ArrowsAndPagingTakenAreSaidSoInTheMouseRowsToo) {
    Probe app({"arrows"});
    ASSERT_TRUE(app.wait_window());
    Cam start = app.camera();
    app.key("Left");
    app.key("Prior");
    for (int i = 0; i < 100 && app.out().find("program key\nprogram key") == std::string::npos; ++i)
        xh::pause_ms(20);
    EXPECT_NE(app.out().find("program key\nprogram key"), std::string::npos) << app.out();
    EXPECT_EQ(app.camera().line, start.line) << "the viewer moved the camera";
    app.key("F1");
    app.wheel(kWidth / 2, kHeight / 2, -30);  // down to the mouse's rows
    Image help = app.grab_settled();
    save(help, "help-arrows-taken");
    for (const char *text :
         {"zoom (PageUp and PageDown are taken by the program)", "taken by the program"})
        EXPECT_GT(text_score(help, text), 0.8) << text;
    EXPECT_LT(text_score(help, "orbit; over a scrollbar, step it"), 0.6);
}

TEST(Help, ListsTheNewKeys) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    app.key("F1");
    Image help = app.grab_settled();
    save(help, "help");
    for (const char *text : {"fly to a view of the whole scene", "F8 or f",
                             "orthographic view of the same framing, or back to perspective",
                             "show or hide the axes at the target and a ground grid",
                             "store the current view (kept until the program ends)"})
        EXPECT_GT(text_score(help, text), 0.8) << text;
}

// ---------------------------------------------------------------- views

TEST(Views, CtrlThreeThenAltThreeComesBackExactly) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    app.drag(300, 300, 380, 260);
    app.wheel(400, 250, 3);
    Cam stored = app.camera();
    app.key("3", false, true);  // Ctrl+3: X gives it as ESC
    ASSERT_TRUE(app.running()) << "Ctrl+3 quit";
    app.drag(400, 300, 250, 350);
    app.key("F8");
    xh::pause_ms(kFlightWaitMs);
    Cam moved = app.camera();
    ASSERT_NE(moved.line, stored.line);
    app.key_down("Alt_L");
    app.key("3");
    app.key_up("Alt_L");
    xh::pause_ms(kFlightWaitMs);
    EXPECT_EQ(app.camera().line, stored.line);
    // The program's own 3 is still its own, and only plain 3 reaches it.
    EXPECT_EQ(app.out().find("digit 3"), std::string::npos) << app.out();
    app.key("3");
    xh::pause_ms(200);
    EXPECT_NE(app.out().find("digit 3"), std::string::npos);
    EXPECT_EQ(app.camera().line, stored.line);
}

// A camera pasted with Ctrl+V is flown to, as Home flies: a key right
// after the paste finds it on its way, and it lands exactly on the line.
TEST(Views, PastedCameraFlies) {
    Probe app;
    ASSERT_TRUE(app.wait_window());
    app.drag(300, 300, 380, 260);
    Cam copied = app.camera();
    app.key("c", false, true);  // Ctrl+C
    app.drag(400, 300, 250, 350);
    Cam moved = app.camera();
    ASSERT_NE(moved.line, copied.line);
    app.focus();
    {
        Raw raw;
        raw.key(XK_v, true);  // Ctrl+V, then F4 in the same burst
        raw.key(XK_F4);
    }
    for (double end = xh::now_s() + 30; (app.lines_with_camera() < 3) && xh::now_s() < end;)
        xh::pause_ms(20);
    Cam early;
    for (const std::string &l : xh::lines(app.err()))
        if (l.find("camera target=") != std::string::npos) early.line = l.substr(l.find("camera"));
    EXPECT_NE(early.line, copied.line) << "the pasted camera was placed at once";
    // The F4 ended that flight: paste again and let it land.
    app.key("v", false, true);
    xh::pause_ms(kFlightWaitMs);
    app.wait_idle(3);
    EXPECT_EQ(app.camera().line, copied.line);
}

}  // namespace
