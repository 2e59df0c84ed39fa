// Framing scenes drawn the way programs from elsewhere draw them, tried in a
// real X server with real keys on framing_scenes: F8 brings each into view
// whole and centred, with the numbers the scene's true bounds give, whatever
// the draw function does for itself (display lists, polygon offsets, a
// light's pass, picking, occlusion queries, near and far planes), under
// llvmpipe and under softpipe; what cannot be measured is said once and left
// alone, never answered with a wrong camera or a false line; a large surface
// frames without holding on to memory; a sphere the program gives is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef FRAMING_SCENES
#error "FRAMING_SCENES must name the scenes program"
#endif

namespace {

using xh::Image;
using xh::Rgb;

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kTextPx = 15;
constexpr int kWidth = 768, kHeight = 512;
const char *const kOutOfView = "nothing of the scene is in view: F8 shows all of it";
const char *const kNothingDrawn = "the draw function drew nothing";
// Only a hang takes this long.
constexpr double kCeilingS = 60.0;

bool orange(Rgb c) { return c.r > 60 && c.r > c.b + 35 && c.g > c.b; }

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long n = 0;
    bool empty() const { return n == 0; }
};

Box orange_box(const Image &img) {
    Box b;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (orange(img.at(x, y))) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                ++b.n;
            }
    return b;
}

struct Cam {
    double tx = NAN, ty = NAN, tz = NAN, d = NAN;
    std::string line;
};

size_t count_of(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

long status_kib(pid_t pid, const std::string &field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

struct Scenes : xh::App {
    explicit Scenes(const std::vector<std::string> &args,
                    const std::map<std::string, std::string> &env = {})
        : App(FRAMING_SCENES, args, env) {}

    // The camera as F4 prints it.
    Cam camera() {
        size_t before = count_of(err(), "camera target=");
        key("F4");
        double t0 = xh::now_s();
        while (count_of(err(), "camera target=") <= before && xh::now_s() - t0 < kCeilingS)
            xh::pause_ms(20);
        Cam c;
        for (const std::string &l : xh::lines(err())) {
            size_t at = l.find("camera target=");
            if (at == std::string::npos) continue;
            c.line = l.substr(at);
            std::sscanf(c.line.c_str(), "camera target=%lf,%lf,%lf theta=%*f phi=%*f d=%lf", &c.tx,
                        &c.ty, &c.tz, &c.d);
        }
        return c;
    }

    // Presses F8 and waits until the flight is over (any key would end it
    // where it is): until the picture has changed, then stayed the same for
    // 0.6 s. The time it took is printed as a figure.
    Cam frame() {
        Image start = grab();
        double t0 = xh::now_s();
        key("F8");
        Image last = grab();
        while (last.diff(start) == 0 && xh::now_s() - t0 < kCeilingS) {
            xh::pause_ms(50);
            last = grab();
        }
        for (int same = 0; same < 3 && xh::now_s() - t0 < kCeilingS;) {
            xh::pause_ms(200);
            Image now = grab();
            same = now.diff(last) == 0 ? same + 1 : 0;
            last = now;
        }
        std::printf("[ figure ] F8 to a still camera: %.2f s\n", xh::now_s() - t0);
        return camera();
    }
};

double text_score(const Image &img, const std::string &text) {
    return xh::locate_text(img, text, kFont, kTextPx).score;
}

void save(const Image &img, const std::string &name) {
    EXPECT_TRUE(img.save_png(xh::artifact_path("framing-scenes-" + name + ".png"))) << name;
}

// ---------------------------------------------------------------- framed

struct FramedCase {
    const char *name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool exact;  // the camera below is what the scene's true bounds give
    double tx, ty, tz, d;
};
void PrintTo(const FramedCase &c, std::ostream *os) { *os << c.name; }

class Framed : public ::testing::TestWithParam<FramedCase> {};

// A cube of side 2 at (0, 40, 0): a sphere of radius sqrt(3), framed with
// the margin 1.15 at the narrower half angle (20 degrees of 40, aspect 1.5).
constexpr double kCubeD = 1.7320508075688772 * 1.15 / 0.34202014332566871;

TEST_P(Framed, F8ShowsTheWholeSceneAtItsTrueBounds) {
    const FramedCase &c = GetParam();
    Scenes app(c.args, c.env);
    ASSERT_TRUE(app.wait_window());
    // A light's pass drawn into the window makes fragments there, so that
    // frame's count cannot tell the scene is out of view.
    bool notice = std::string(c.name) != "light_pass";
    Image before = app.grab_settled();
    double t0 = xh::now_s();
    while (notice && text_score(before, kOutOfView) <= 0.8 && xh::now_s() - t0 < 10.0) {
        xh::pause_ms(100);
        before = app.grab();
    }
    save(before, std::string(c.name) + "-before");
    EXPECT_EQ(orange_box(before).n, 0) << "the scene stands off the view";
    if (notice) {
        EXPECT_GT(text_score(before, kOutOfView), 0.8) << "the scene is drawn, out of view";
    }
    EXPECT_LT(text_score(before, kNothingDrawn), 0.5) << "a false line";

    Cam cam = app.frame();
    if (c.exact) {
        EXPECT_NEAR(cam.tx, c.tx, 1e-4 * c.d) << cam.line;
        EXPECT_NEAR(cam.ty, c.ty, 1e-4 * c.d) << cam.line;
        EXPECT_NEAR(cam.tz, c.tz, 1e-4 * c.d) << cam.line;
        EXPECT_NEAR(cam.d, c.d, 1e-4 * c.d) << cam.line;
    }
    ASSERT_TRUE(app.running()) << "F8 ended the program: status " << app.wait_exit(1.0);
    Image after = app.grab_settled();
    save(after, std::string(c.name) + "-after");
    Box b = orange_box(after);
    ASSERT_FALSE(b.empty()) << "nothing shows after F8";
    // Whole (inside the window and not cut by a clipping plane: large
    // enough), and about the middle.
    EXPECT_GT(b.x0, 0);
    EXPECT_GT(b.y0, 0);
    EXPECT_LT(b.x1, kWidth - 1);
    EXPECT_LT(b.y1, kHeight - 1);
    EXPECT_GE(std::max(b.x1 - b.x0, b.y1 - b.y0), kHeight / 4) << "too small, or cut";
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, kWidth / 2.0, kWidth / 8.0);
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, kHeight / 2.0, kHeight / 8.0);
    EXPECT_EQ(count_of(app.err(), "Mesa: User error"), 0u) << app.err();
    EXPECT_EQ(count_of(app.err(), "F8:"), 0u) << app.err();
}

// The two cubes of the far scene: one at 40, one at 216.
const double kFarR = std::sqrt(89.0 * 89.0 + 2.0);
// fovy 45 from the program's q4v_SetPerspective.
const double kSin225 = 0.38268343236508978;

INSTANTIATE_TEST_SUITE_P(
    Scenes, Framed,
    ::testing::Values(
        FramedCase{"display_lists", {"gears"}, {}, false, 0, 0, 0, 0},
        FramedCase{"display_lists_softpipe",
                   {"gears"},
                   {{"GALLIUM_DRIVER", "softpipe"}},
                   false,
                   0,
                   0,
                   0,
                   0},
        FramedCase{"polygon_offset", {"offset", "1,1"}, {}, true, 0, 40, 0, kCubeD},
        FramedCase{"polygon_offset_steep", {"offset", "50,1"}, {}, true, 0, 40, 0, kCubeD},
        FramedCase{"light_pass", {"shadow"}, {}, true, 0, 40, 0, kCubeD},
        FramedCase{"own_select", {"select"}, {}, true, 0, 40, 0, kCubeD},
        FramedCase{"own_query", {"query"}, {}, true, 0, 40, 0, kCubeD},
        FramedCase{"own_shaders", {"shaders"}, {}, true, 0, 40, 0, kCubeD},
        FramedCase{"shaders_unbound", {"unbind"}, {}, true, 0, 40, 0, kCubeD},
        FramedCase{
            "near_set_once", {"near"}, {}, true, 0, 40, 0, 0.43301270189221935 * 1.15 / kSin225},
        FramedCase{"far_set_once", {"far"}, {}, true, 0, 128, 0, kFarR * 1.15 / kSin225}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- said

struct SaidCase {
    const char *name;
    const char *scene;
    const char *line;  // what F8 says, once
};
void PrintTo(const SaidCase &c, std::ostream *os) { *os << c.name; }

class Said : public ::testing::TestWithParam<SaidCase> {};

TEST_P(Said, F8SaysOnceWhyItFramedNothingAndTheCameraStays) {
    const SaidCase &c = GetParam();
    Scenes app({c.scene});
    ASSERT_TRUE(app.wait_window());
    Image before = app.grab_settled();
    save(before, std::string(c.name) + "-before");
    EXPECT_LT(text_score(before, kNothingDrawn), 0.5) << "a false line";
    Cam start = app.camera();
    for (int i = 0; i < 3; ++i) app.key("F8");
    Cam after = app.camera();
    EXPECT_EQ(after.line, start.line) << "F8 acted on what it could not measure";
    EXPECT_EQ(count_of(app.err(), c.line), 1u) << app.err();
    EXPECT_EQ(count_of(app.err(), "F8:"), 1u) << "one line: " << app.err();
    Image shown = app.grab_settled();
    EXPECT_LT(text_score(shown, kNothingDrawn), 0.5) << "a false line";
    EXPECT_LT(text_score(shown, kOutOfView), 0.5) << "a line the toolkit cannot know";
    EXPECT_EQ(count_of(app.err(), "Mesa: User error"), 0u) << app.err();
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, Said,
    ::testing::Values(
        SaidCase{"own_projection", "ownproj",
                 "F8: the draw function draws everything under a projection of its own, which "
                 "the toolkit cannot measure; nothing framed (q4v_SetSceneBounds tells it the "
                 "scene)"},
        SaidCase{"own_shaders_too_large", "smesh=1000",
                 "F8: the draw function's own shaders send 2000000 primitives, more than framing "
                 "can measure in feedback mode (500000 at most); nothing framed "
                 "(q4v_SetSceneBounds tells it the scene)"},
        SaidCase{"own_shaders_and_render_mode", "shaders_select",
                 "F8: the draw function calls glRenderMode itself, which ends the toolkit's "
                 "measuring pass; nothing framed (q4v_SetSceneBounds tells it the scene)"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- cost

// A 1000 x 1000 surface (2M triangles, one glBegin): F8 takes less than
// 256 MiB above the frame's own peak and gives back what it took.
TEST(Cost, LargeSurfaceFramesWithinBoundedMemory) {
    Scenes app({"mesh=1000"}, {{"Q4V_CAMERA", "camera target=0,40,0 theta=0.6 phi=0.45 d=25"}});
    ASSERT_TRUE(app.wait_window(kCeilingS));
    app.grab_settled(kCeilingS);
    // The frames the start asked for are all drawn before the figures.
    app.wait_idle(kCeilingS);
    long peak0 = status_kib(app.pid(), "VmHWM"), rss0 = status_kib(app.pid(), "VmRSS");
    Cam cam = app.frame();
    app.wait_idle(kCeilingS);
    long peak1 = status_kib(app.pid(), "VmHWM"), rss1 = status_kib(app.pid(), "VmRSS");
    std::printf("[ figure ] peak %ld -> %ld MiB, resident %ld -> %ld MiB\n", peak0 >> 10,
                peak1 >> 10, rss0 >> 10, rss1 >> 10);
    EXPECT_NEAR(cam.ty, 40.0, 0.01) << cam.line;
    EXPECT_LT(cam.d, 25.0) << cam.line;
    if (xh::kMemoryBounds) {
        EXPECT_LT(peak1 - peak0, 256L << 10) << "framing's peak";
        EXPECT_LT(rss1 - rss0, 64L << 10) << "memory kept after framing";
    }
}

// The program's sphere frames with no measure; radius 0 forgets it.
TEST(Cost, GivenBoundsFrameAndForgottenOnesAreMeasured) {
    Scenes app({"bounds"});
    ASSERT_TRUE(app.wait_window());
    Cam given = app.frame();
    EXPECT_NEAR(given.ty, 40.0, 1e-9) << given.line;
    EXPECT_NEAR(given.d, 10.0 * 1.15 / 0.34202014332566871, 1e-6) << given.line;
    app.key("0");
    Cam measured = app.frame();
    EXPECT_NEAR(measured.ty, 40.0, 1e-4) << measured.line;
    EXPECT_NEAR(measured.d, kCubeD, 1e-3) << measured.line;
}

}  // namespace
