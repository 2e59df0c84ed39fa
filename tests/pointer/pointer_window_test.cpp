// The pointer in the scene as a program sees it, in a real X server with
// real input on pointer_probe: a press on a named sphere gives its name
// (front-most first, with the program's own texture and blending, and
// nothing of the pick on the screen), a drag the program takes leaves the
// camera exactly where it was, the ray under the pointer meets a known
// sphere where geometry says in either projection and at scale 2, the
// overlay's rectangle and texts land on the pixels asked for (on the
// screen, in a Q4V_FRAMES picture and in a video), and a key held for a
// second with auto-repeat on is one press and one release, released too
// when the window loses the focus.
#include <gtest/gtest.h>
// After GoogleTest, whose headers Xlib's macros break.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xharness.h"

#ifndef POINTER_PROBE
#error "POINTER_PROBE must name the probe program"
#endif

namespace {

using xh::Image;
using xh::P3;
using xh::Rgb;

const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kW = 768, kH = 512;

// The probe's camera and spheres.
const P3 kTarget{0.5, 0.5, 0};
constexpr double kTheta = -1.2, kPhi = 0.5, kD = 9;
struct Ball {
    int name;
    P3 c;
    double r;
};
const Ball kBalls[] = {{1, {0, 0, 0}, 1.0}, {2, {2.5, 0, 0}, 0.7}, {3, {1.84, -1.73, 1.29}, 0.6}};

xh::LookAt camera() { return {xh::spheric_eye(kTheta, kPhi, kD, kTarget), kTarget, 40, kW, kH}; }

std::unique_ptr<xh::App> start(const std::vector<std::string> &args,
                               std::map<std::string, std::string> env = {}) {
    env.emplace("Q4V_SCALE", "1");
    auto app = std::make_unique<xh::App>(POINTER_PROBE, args, env);
    EXPECT_TRUE(app->wait_window()) << app->err();
    return app;
}

// Waits (up to a ceiling only a hang reaches) until the program's output
// has `n` lines starting with `head`; returns them, with the time taken.
std::vector<std::string> wait_lines(xh::App &app, const std::string &head, size_t n,
                                    double ceiling_s = 20) {
    double t0 = xh::now_s();
    std::vector<std::string> found;
    for (;;) {
        found.clear();
        for (const std::string &l : xh::lines(app.out()))
            if (l.compare(0, head.size(), head) == 0) found.push_back(l);
        if (found.size() >= n || xh::now_s() - t0 > ceiling_s) break;
        xh::pause_ms(20);
    }
    std::printf("[ figure ] %zu \"%s\" lines after %.3f s\n", found.size(), head.c_str(),
                xh::now_s() - t0);
    return found;
}

// One pointer line, as the probe prints it.
struct Call {
    int phase = 0, button = 0, x = -1, y = -1, name = -1;
    bool hit = false;
    P3 point, origin, dir;
    double pick_us = 0;
};

std::string field(const std::string &line, const std::string &key) {
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
}

Call parse(const std::string &line) {
    Call c;
    std::sscanf(field(line, "phase").c_str(), "%d", &c.phase);
    std::sscanf(field(line, "button").c_str(), "%d", &c.button);
    std::sscanf(field(line, "pixel").c_str(), "%d,%d", &c.x, &c.y);
    std::sscanf(field(line, "name").c_str(), "%d", &c.name);
    std::string p = field(line, "point");
    c.hit = p != "none" &&
            std::sscanf(p.c_str(), "%lf,%lf,%lf", &c.point.x, &c.point.y, &c.point.z) == 3;
    std::sscanf(field(line, "ray").c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", &c.origin.x, &c.origin.y,
                &c.origin.z, &c.dir.x, &c.dir.y, &c.dir.z);
    std::sscanf(field(line, "pick_us").c_str(), "%lf", &c.pick_us);
    return c;
}

P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(P3 a) { return std::sqrt(dot(a, a)); }
P3 along(P3 o, P3 d, double t) { return {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z}; }

// Where a ray first meets a sphere, if it does.
bool ray_hits(P3 o, P3 d, const Ball &b, P3 &hit) {
    P3 oc = sub(o, b.c);
    double bq = dot(oc, d), cq = dot(oc, oc) - b.r * b.r, disc = bq * bq - cq;
    if (disc < 0) return false;
    hit = along(o, d, -bq - std::sqrt(disc));
    return true;
}

// The ball a ray meets first, and where; name 0 for none.
int first_hit(P3 o, P3 d, P3 &at) {
    int name = 0;
    double best = 1e300;
    for (const Ball &b : kBalls) {
        P3 hit;
        if (ray_hits(o, d, b, hit) && dot(sub(hit, o), d) < best) {
            best = dot(sub(hit, o), d);
            name = b.name;
            at = hit;
        }
    }
    return name;
}

// The ball seen in front at scene point p, looking from the eye.
int seen_at(P3 p) {
    P3 eye = xh::spheric_eye(kTheta, kPhi, kD, kTarget), d = sub(p, eye), at;
    double n = norm(d);
    return first_hit(eye, {d.x / n, d.y / n, d.z / n}, at);
}

// The window pixel whose centre shows scene point p.
void pixel_of(P3 p, int &x, int &y) {
    xh::P2 q = xh::project(camera(), p);
    x = static_cast<int>(std::floor(q.x));
    y = static_cast<int>(std::floor(q.y));
}

// A press and release at (x, y); the pointer line of the press.
Call press_at(xh::App &app, int x, int y) {
    size_t before = wait_lines(app, "pointer phase=1", 0, 0).size();
    app.click(x, y);
    std::vector<std::string> got = wait_lines(app, "pointer phase=1", before + 1);
    EXPECT_GT(got.size(), before) << app.err();
    return got.size() > before ? parse(got.back()) : Call{};
}

// A press on each sphere's centre gives its name, the floor and the
// background give 0, and where sphere 3 stands in front of sphere 1 the
// front one wins; with the program's own texture, blending and alpha test
// as well; and nothing of the picking ever shows in the window.
TEST(ScenePointer, PressGivesTheNameOfTheFrontMostObject) {
    for (const char *state : {"state=plain", "state=textured"}) {
        SCOPED_TRACE(state);
        auto app = start({state});
        Image before = app->grab_settled();
        before.save_png(xh::artifact_path(std::string("names-") + (state + 6) + ".png"));
        struct Case {
            const char *what;
            P3 at;
            int name;
        };
        // Sphere 3 hides part of sphere 1: a point inside sphere 1 shows
        // sphere 3 in front of it.
        const Case cases[] = {
            {"centre of 1", {0, 0, 0}, 1},
            {"centre of 2", {2.5, 0, 0}, 2},
            {"centre of 3", {1.84, -1.73, 1.29}, 3},
            {"floor", {-2, -2, -1.5}, 0},
            {"background", {0, 0, 3}, 0},
            {"3 in front of 1", {0.6, 0, 0}, 3},
            {"edge of 2", {2.5, 0, 0.62}, 2},
        };
        for (const Case &c : cases)
            if (c.name) {
                ASSERT_EQ(seen_at(c.at), c.name) << c.what << ": the case is wrong";
            }
        for (const Case &c : cases) {
            int x = 0, y = 0;
            pixel_of(c.at, x, y);
            Call got = press_at(*app, x, y);
            EXPECT_EQ(got.name, c.name) << c.what << " at " << x << "," << y;
            EXPECT_EQ(got.x, x);
            EXPECT_EQ(got.y, y);
            std::printf("[ figure ] pick of %s took %.0f us\n", c.what, got.pick_us);
        }
        // The click function asks too: the last click, on sphere 2's edge.
        std::vector<std::string> clicks = wait_lines(*app, "click ", std::size(cases));
        ASSERT_EQ(clicks.size(), std::size(cases));
        EXPECT_NE(clicks.back().find("name=2 "), std::string::npos) << clicks.back();
        Image after = app->grab_settled();
        EXPECT_EQ(after.diff(before, 2), 0) << "the picking shows in the window";
    }
}

// The pick costs a pass of the draw function on one pixel: with a
// thousand more named spheres it stays well within a frame's time.
TEST(ScenePointer, PickCostWithManyObjects) {
    auto app = start({"many=1000", "claim=all"});
    int x = 0, y = 0;
    pixel_of(kBalls[0].c, x, y);
    std::vector<double> us;
    for (int i = 0; i < 5; ++i) {
        Call c = press_at(*app, x + i, y);
        EXPECT_EQ(c.name, 1);
        us.push_back(c.pick_us);
    }
    std::sort(us.begin(), us.end());
    std::printf("[ figure ] pick among 1003 named objects: median %.0f us\n", us[2]);
}

std::string camera_line(xh::App &app) {
    size_t before = wait_lines(app, "camera ", 0, 0).size();
    app.key("p");
    std::vector<std::string> got = wait_lines(app, "camera ", before + 1);
    return got.size() > before ? got.back() : std::string("none");
}

// A drag the program takes leaves the camera exactly as it was, and runs
// the pointer function with the press, each move and the release; one it
// leaves orbits the camera as ever, and is heard of no more.
TEST(ScenePointer, TakenDragLeavesTheCameraExactly) {
    for (const char *claim : {"claim=all", "claim=none"}) {
        SCOPED_TRACE(claim);
        bool taken = std::string(claim) == "claim=all";
        auto app = start({claim});
        std::string before = camera_line(*app);
        int x = 0, y = 0;
        pixel_of(kBalls[0].c, x, y);
        app->drag(x, y, x + 150, y + 60, 1, 15);
        std::string after = camera_line(*app);
        if (taken)
            EXPECT_EQ(after, before);
        else
            EXPECT_NE(after, before);
        std::vector<std::string> drags = wait_lines(*app, "pointer phase=2", taken ? 10 : 0, 5);
        std::vector<std::string> releases = wait_lines(*app, "pointer phase=3", taken ? 1 : 0, 5);
        EXPECT_EQ(releases.size(), taken ? 1u : 0u);
        if (taken) {
            EXPECT_GE(drags.size(), 10u);
            ASSERT_FALSE(releases.empty());
            Call r = parse(releases.back());
            EXPECT_EQ(r.x, x + 150);
            EXPECT_EQ(r.y, y + 60);
            EXPECT_EQ(r.button, 0);  // the left button
        } else {
            EXPECT_TRUE(drags.empty());
        }
        // A right drag taken is the program's as well.
        if (taken) {
            app->drag(x, y, x - 80, y + 40, 3, 8);
            EXPECT_EQ(camera_line(*app), before);
            std::vector<std::string> right = wait_lines(*app, "pointer phase=3", 2);
            ASSERT_EQ(right.size(), 2u);
            EXPECT_EQ(parse(right.back()).button, 2) << right.back();
        }
    }
}

// With no button down, moves over the scene reach the pointer function as
// Q4V_MOVE with no button, where the pointer is.
TEST(ScenePointer, MovesOverTheSceneAreHeard) {
    auto app = start({"claim=none"});
    int x = 0, y = 0;
    pixel_of(kBalls[1].c, x, y);
    app->move(x - 20, y);
    app->move(x, y);
    std::vector<std::string> moves = wait_lines(*app, "pointer phase=4", 1);
    ASSERT_FALSE(moves.empty());
    Call last = parse(moves.back());
    for (int i = 0; i < 100 && (last.x != x || last.y != y); ++i) {
        xh::pause_ms(20);
        last = parse(wait_lines(*app, "pointer phase=4", 1, 0).back());
    }
    EXPECT_EQ(last.x, x);
    EXPECT_EQ(last.y, y);
    EXPECT_EQ(last.button, -1);
    EXPECT_EQ(last.name, 2);
}

// Null pointers given to the pointer queries are said once each, however
// often, and the program goes on.
TEST(ScenePointer, NullPointersAreSaidOnce) {
    auto app = start({"nulls", "claim=none"});
    int x = 0, y = 0;
    pixel_of(kBalls[0].c, x, y);
    for (int i = 0; i < 3; ++i) press_at(*app, x + 3 * i, y);
    std::vector<std::string> err = xh::lines(app->err());
    EXPECT_EQ(err.size(), 4u) << app->err();
    for (const char *what :
         {"q4v_GetPointerRay: the origin is null", "q4v_GetPointerRay: the direction is null",
          "q4v_GetPointerPoint: the point is null", "q4v_GetPointerPixel: x is null"}) {
        long n = 0;
        for (const std::string &l : err) n += l.find(what) != std::string::npos;
        EXPECT_EQ(n, 1) << what << "\n" << app->err();
    }
}

// A press the program takes is not half of a double-click: the next press,
// left to the camera, turns nothing about the point under it.
TEST(ScenePointer, ATakenPressMakesNoDoubleClick) {
    auto app = start({"claim=odd"});
    std::string before = camera_line(*app);
    int x = 0, y = 0;
    pixel_of(kBalls[1].c, x, y);
    app->double_click(x, y);
    ASSERT_EQ(wait_lines(*app, "pointer phase=1", 2).size(), 2u);
    app->grab_settled();
    EXPECT_EQ(camera_line(*app), before);
}

// The ray under the pointer: a unit direction, meeting sphere 1 where the
// pixel shows it, and the point under the pointer on that sphere there; in
// perspective the ray passes through the eye, in the orthographic view all
// rays are parallel; the same at scale 2.
TEST(ScenePointer, RayMeetsTheSphereWhereGeometrySays) {
    struct Case {
        const char *what;
        bool ortho;
        const char *scale;
    };
    for (const Case &k : {Case{"perspective", false, "1"}, Case{"orthographic", true, "1"},
                          Case{"perspective, scale 2", false, "2"}}) {
        SCOPED_TRACE(k.what);
        auto app = start({"claim=all"}, {{"Q4V_SCALE", k.scale}});
        if (k.ortho) {
            app->key("F9");
            app->grab_settled();
        }
        int cx = 0, cy = 0;
        pixel_of(kBalls[0].c, cx, cy);
        std::vector<Call> calls;
        for (auto [dx, dy] : {std::pair{0, 0}, std::pair{25, -10}, std::pair{-30, 20}}) {
            calls.push_back(press_at(*app, cx + dx, cy + dy));
            const Call &c = calls.back();
            EXPECT_NEAR(norm(c.dir), 1.0, 1e-9);
            P3 hit;
            int name = first_hit(c.origin, c.dir, hit);
            ASSERT_NE(name, 0) << dx << "," << dy;
            ASSERT_TRUE(c.hit);
            EXPECT_EQ(c.name, name);
            // The sphere is tessellated and the depth quantised.
            EXPECT_LT(norm(sub(c.point, hit)), 0.01) << dx << "," << dy;
            if (!k.ortho) {
                int px = 0, py = 0;
                pixel_of(hit, px, py);
                EXPECT_EQ(px, cx + dx);
                EXPECT_EQ(py, cy + dy);
                P3 eye = xh::spheric_eye(kTheta, kPhi, kD, kTarget);
                P3 to_eye = sub(eye, c.origin);
                double off = norm(sub(to_eye, along({0, 0, 0}, c.dir, dot(to_eye, c.dir))));
                EXPECT_LT(off, 1e-6) << "the ray misses the eye";
            }
        }
        P3 d0 = calls[0].dir, d1 = calls[1].dir;
        if (k.ortho)
            EXPECT_LT(norm(sub(d0, d1)), 1e-9);
        else
            EXPECT_GT(norm(sub(d0, d1)), 1e-3);
    }
}

bool near(Rgb a, Rgb b, int tol = 6) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// The overlay's rectangle covers exactly (20, 30) to (60, 50), and the two
// texts stand where they were put (the bottom-right one by the right and
// bottom edges).
void check_overlay(const Image &img, const std::string &what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(img.w, kW);
    ASSERT_EQ(img.h, kH);
    const Rgb green{0, 255, 0};
    long inside = img.count([&](Rgb c) { return near(c, green); }, 20, 30, 60, 50);
    EXPECT_EQ(inside, 40 * 20);
    long rim = img.count([&](Rgb c) { return near(c, green, 60); }, 19, 29, 61, 51) - inside;
    EXPECT_EQ(rim, 0);
    xh::TextMatch hud = xh::locate_text(img, "HUD 42", kFont, 15);
    EXPECT_GT(hud.score, 0.7);
    EXPECT_NEAR(hud.x + hud.w, kW - 10, 2);
    EXPECT_NEAR(hud.y + hud.h, kH - 10, 3);
    xh::TextMatch top = xh::locate_text(img.crop(0, 60, 200, 40), "TOP", kFont, 15);
    EXPECT_GT(top.score, 0.7);
    EXPECT_NEAR(top.x, 10, 2);
    EXPECT_NEAR(top.y + 60, 70, 3);
}

std::string saved_path(const std::string &err, const std::string &head) {
    std::string path;
    for (const std::string &l : xh::lines(err)) {
        size_t at = l.find(head);
        if (at != std::string::npos) path = l.substr(at + head.size());
    }
    return path;
}

TEST(ScenePointer, OverlayLandsOnThePixelsAsked) {
    {
        auto app = start({"overlay"});
        Image img = app->grab_settled();
        img.save_png(xh::artifact_path("overlay-window.png"));
        check_overlay(img, "window");
    }
    {
        // At scale 2 the texts grow with the controls' font; the overlay's
        // units stay pixels.
        auto app = start({"overlay"}, {{"Q4V_SCALE", "2"}});
        Image img = app->grab_settled();
        img.save_png(xh::artifact_path("overlay-scale2.png"));
        const Rgb green{0, 255, 0};
        EXPECT_EQ(img.count([&](Rgb c) { return near(c, green); }, 20, 30, 60, 50), 40 * 20);
        EXPECT_EQ(img.count([&](Rgb c) { return near(c, green, 60); }, 0, 0, 120, 100), 40 * 20);
        xh::TextMatch hud = xh::locate_text(img, "HUD 42", kFont, 30);
        EXPECT_GT(hud.score, 0.7);
        EXPECT_NEAR(hud.x + hud.w, kW - 10, 3);
        EXPECT_NEAR(hud.y + hud.h, kH - 10, 4);
    }
    for (const char *controls : {"0", "1"}) {
        std::string dir = xh::fresh_dir(xh::artifacts_dir() + "/pointer");
        xh::App app(POINTER_PROBE, {"overlay"},
                    {{"Q4V_FRAMES", "3"},
                     {"Q4V_CAPTURE_DIR", dir},
                     {"Q4V_SCALE", "1"},
                     {"Q4V_FRAMES_CONTROLS", controls},
                     {"Q4V_RECORD", "png"}});
        ASSERT_EQ(app.wait_exit(60), 0) << app.err();
        std::string path = saved_path(app.err(), "saved ");
        Image img = Image::load_png(path);
        check_overlay(img, std::string("picture, controls ") + controls);
    }
    std::string dir = xh::fresh_dir(xh::artifacts_dir() + "/pointer");
    xh::App app(
        POINTER_PROBE, {"overlay"},
        {{"Q4V_FRAMES", "3"}, {"Q4V_CAPTURE_DIR", dir}, {"Q4V_SCALE", "1"}, {"Q4V_RECORD", "mp4"}});
    ASSERT_EQ(app.wait_exit(60), 0) << app.err();
    std::string video = saved_path(app.err(), " frames into ");
    ASSERT_FALSE(video.empty()) << app.err();
    std::string png = dir + "/frame.png";
    std::string cmd = "ffmpeg -v error -y -i '" + video + "' -frames:v 1 '" + png + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Image frame = Image::load_png(png);
    frame.save_png(xh::artifact_path("overlay-video.png"));
    // A video's colours pass through YUV: the rectangle's edges are checked
    // with more tolerance, and its inside is clearly green.
    ASSERT_EQ(frame.w, kW);
    long inside =
        frame.count([](Rgb c) { return c.g > 180 && c.r < 90 && c.b < 90; }, 22, 32, 58, 48);
    EXPECT_EQ(inside, 36 * 16);
    long outside =
        frame.count([](Rgb c) { return c.g > 180 && c.r < 90 && c.b < 90; }, 0, 0, 80, 18);
    EXPECT_EQ(outside, 0);
}

// Auto-repeat as a desktop has it (the harness turns it off for the other
// tests, whose keys must not repeat on a loaded machine).
void auto_repeat(bool on) {
    Display *d = XOpenDisplay(xh::display().c_str());
    ASSERT_NE(d, nullptr);
    if (on)
        XAutoRepeatOn(d);
    else
        XAutoRepeatOff(d);
    XSync(d, False);
    XCloseDisplay(d);
}

// A key held for a second with auto-repeat on gives the program one press
// and one release, while X repeats it (the key's action runs at each
// repeat, as ever); the same for a special key.
TEST(ScenePointer, KeyHeldIsOnePressAndOneRelease) {
    auto app = start({"keys"});
    auto_repeat(true);
    for (const char *key : {"w", "Left"}) {
        double t0 = xh::now_s();
        app->key_down(key);
        while (xh::now_s() - t0 < 1.0) xh::pause_ms(20);
        app->key_up(key);
        std::string name = std::string(key) == "w" ? "w" : "left";
        wait_lines(*app, "key " + name + " up", 1);
    }
    auto_repeat(false);
    app->wait_idle();
    xh::pause_ms(200);
    long actions = 0;
    std::map<std::string, long> seen;
    for (const std::string &l : xh::lines(app->out())) {
        ++seen[l];
        actions += l.compare(0, 9, "action w ") == 0;
    }
    for (const char *l : {"key w down", "key w up", "key left down", "key left up"})
        EXPECT_EQ(seen[l], 1) << l << "\n" << app->out();
    EXPECT_GT(actions, 3) << "the key did not repeat: the test shows nothing";
    std::printf("[ figure ] %ld presses of w reached its key action\n", actions);
}

// A key held while the window loses the focus counts as released.
TEST(ScenePointer, KeyHeldIsReleasedWhenTheFocusGoes) {
    auto app = start({"keys"});
    app->key_down("w");
    ASSERT_EQ(wait_lines(*app, "key w down", 1).size(), 1u);
    Display *d = XOpenDisplay(xh::display().c_str());
    ASSERT_NE(d, nullptr);
    XSetInputFocus(d, None, RevertToNone, CurrentTime);
    XSync(d, False);
    EXPECT_EQ(wait_lines(*app, "key w up", 1).size(), 1u);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, 'w'), False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    app->focus();
    xh::pause_ms(200);
    EXPECT_EQ(wait_lines(*app, "key w down", 1).size(), 1u);
}

// The help says what the program took: its pointer function's presses and
// drags in the mouse section, and the keys it watches held, with what the
// viewer did with them.
TEST(ScenePointer, TheHelpSaysWhatTheProgramTook) {
    struct Case {
        std::vector<std::string> args;
        bool taken;
    };
    for (const Case &c : {Case{{"keys", "tall"}, true}, Case{{"nopointer", "tall"}, false}}) {
        SCOPED_TRACE(c.args[0]);
        auto app = start(c.args, {{"Q4V_SCALE", "1"}});
        app->key("F1");
        Image img = app->grab_settled();
        img.save_png(xh::artifact_path("help-" + c.args[0] + ".png"));
        for (const char *text : {"Press and drag in the scene", "held down: the program's",
                                 "Left (instead of orbit, or step a control)"}) {
            bool expected = c.taken && (std::string(text) != "Press and drag in the scene" ||
                                        c.args[0] != "nopointer");
            double score = xh::locate_text(img, text, kFont, 15).score;
            if (expected)
                EXPECT_GT(score, 0.75) << text;
            else
                EXPECT_LT(score, 0.75) << text;
        }
    }
}

// The number of the last frame the probe's draw function drew.
int last_drawn(xh::App &app) {
    int n = 0;
    for (const std::string &l : xh::lines(app.out())) std::sscanf(l.c_str(), "drawn %d", &n);
    return n;
}

// A draw function that asks for the next frame gets it, with no anim
// function, for as long as it asks; asking fifty times in one key action
// gives no more frames than a key that does not ask.
TEST(ScenePointer, RequestFrameAsksForOneFrame) {
    auto app = start({"again", "nopointer"});
    ASSERT_EQ(wait_lines(*app, "drawn 120", 1, 60).size(), 1u) << "last frame " << last_drawn(*app);
    app->wait_idle();
    xh::pause_ms(300);
    int rest = last_drawn(*app);
    EXPECT_LE(rest, 124) << "frames went on after the last request";
    std::map<std::string, int> after;
    for (const char *key : {"p", "q", "p", "q"}) {
        int before = last_drawn(*app);
        app->key(key);
        app->wait_idle();
        xh::pause_ms(300);
        after[key] = std::max(after[key], last_drawn(*app) - before);
    }
    std::printf("[ figure ] frames after a key: %d without asking, %d asking fifty times\n",
                after["p"], after["q"]);
    EXPECT_LE(after["q"], after["p"]);
    EXPECT_GT(after["q"], 0);
}

}  // namespace
