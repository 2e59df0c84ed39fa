// The GL state that a program's callbacks leave behind, tried on
// glstate_probe in a real X server: the controls look the same whatever the
// draw function left on, every frame clears the whole window, pictures come
// out right whatever pack or read state the program set, unbalanced stacks
// are popped and named once, light 0 keeps what the program gave it in init,
// and a setter called at every frame with the same values costs no frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef GLSTATE_PROBE
#error "GLSTATE_PROBE must name the probe program"
#endif
#ifndef GLSTATE_SCRATCH
#error "GLSTATE_SCRATCH must name a scratch folder"
#endif

namespace {

using xh::test_name;

namespace fs = std::filesystem;
using xh::Image;
using xh::Rgb;

const std::string kPrefix = "glstate_probe: ";
constexpr int kWidth = 640, kHeight = 480;
// A spot of the scene away from every control, where the pointer waits.
constexpr int kParkX = 320, kParkY = 100;
// Where the sphere shows in the probe's view.
constexpr int kSphereX0 = 300, kSphereY0 = 185, kSphereX1 = 340, kSphereY1 = 215;

std::string fresh_dir() { return xh::fresh_dir(GLSTATE_SCRATCH); }

void save(const Image &img, const std::string &what) {
    img.save_png(xh::artifact_path("glstate-" + test_name() + "-" + what + ".png"));
}

std::vector<std::string> lines_starting(const std::string &text, const std::string &start) {
    std::vector<std::string> found;
    for (const std::string &l : xh::lines(text))
        if (l.rfind(start, 0) == 0) found.push_back(l);
    return found;
}

// The probe running one case, at scale 1, saving pictures in its own folder.
struct Probe : xh::App {
    std::string dir;
    Probe(const std::string &name, std::map<std::string, std::string> env = {},
          const std::string &folder = fresh_dir())
        : xh::App(GLSTATE_PROBE, {name}, with_defaults(env, folder)), dir(folder) {}

    static std::map<std::string, std::string> with_defaults(std::map<std::string, std::string> env,
                                                            const std::string &dir) {
        env.emplace("Q4V_SCALE", "1");
        env.emplace("Q4V_CAPTURE_DIR", dir);
        // Recorded frames are compared as numbered pictures.
        env.emplace("Q4V_RECORD", "png");
        return env;
    }

    // Opens the window with the pointer parked on the scene; false, with
    // the reason reported, if the window never shows.
    bool open() {
        bool shown = wait_window();
        EXPECT_TRUE(shown) << "no window; stderr:\n" << err();
        if (!shown) return false;
        move(kParkX, kParkY);
        return true;
    }

    // The first line that starts with `start` on stderr, waited for.
    std::string wait_err(const std::string &start, double timeout_s = 30.0) {
        for (double end = xh::now_s() + timeout_s; xh::now_s() < end; xh::pause_ms(20)) {
            std::vector<std::string> found = lines_starting(err(), start);
            if (!found.empty()) return found[0];
        }
        return "";
    }

    // Quits with Escape and returns the frames the probe drew.
    long quit() {
        key("Escape");
        EXPECT_EQ(wait_exit(10.0), 0) << err();
        std::vector<std::string> said = lines_starting(out(), "probe frames=");
        return said.empty() ? -1 : std::stol(said[0].substr(13));
    }
};

// What the window shows of case `name` once it has settled, after `wait_ms`.
Image settled_picture(Probe &app, int wait_ms = 0) {
    xh::pause_ms(wait_ms);
    return app.grab_settled();
}

Image reference_picture() {
    Probe app("none");
    if (!app.open()) return Image{};
    return settled_picture(app);
}

// Mean colour over the sphere's middle.
Rgb sphere_colour(const Image &img) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = kSphereY0; y < kSphereY1; ++y)
        for (int x = kSphereX0; x < kSphereX1; ++x, ++n) {
            Rgb c = img.at(x, y);
            r += c.r, g += c.g, b += c.b;
        }
    return Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// ---------------------------------------------------------------- the controls

struct LeftBehind {
    const char *name;
    // The one line the toolkit says about it, if any (after the prefix).
    std::string says;
    bool checked_builds_only = false;  // said only where GL errors are reported
    int wait_ms = 0;                   // time for the stacks to overflow, if they could
    bool mesa_debug = true;            // false: the case raises GL errors by its nature
};

void PrintTo(const LeftBehind &c, std::ostream *os) { *os << c.name; }

const std::string kPopsRest = "; the toolkit pops what is left after each callback";
const std::string kDraw = "the draw function left the ";

const LeftBehind kLeftBehind[] = {
    {"texgen", ""},
    {"texture-3d", ""},
    {"cube-map", ""},
    {"texture-matrix", ""},
    {"texture-unit", ""},
    {"clip-plane", ""},
    {"alpha-test", ""},
    {"logic-op", ""},
    {"blend-equation", ""},
    {"fog", ""},
    {"polygon-stipple", ""},
    {"colour-sum", ""},
    {"framebuffer", ""},
    // Textures 1 to 8 made and bound by hand: none of them is the toolkit's.
    {"hand-named-textures", ""},
    {"colour-mask",
     "the draw function left the colour mask partly off; each frame and the controls start "
     "with it all on",
     true},
    {"polygon-mode",
     "the draw function left the polygon mode at GL_LINE; the controls are drawn filled "
     "regardless",
     true},
    {"begin-open", "the draw function left a glBegin open; the toolkit ends it with glEnd", false,
     0, false},
    {"list-open", "the draw function left a glNewList open; the toolkit ends it with glEndList"},
    {"select-mode",
     "the draw function left the render mode at GL_SELECT; the toolkit sets GL_RENDER again"},
    // Unbalanced stacks, pushed at every frame long enough to overflow each.
    {"push-modelview",
     kDraw +
         "modelview matrix stack deeper than it found it (a glPushMatrix without its "
         "glPopMatrix)" +
         kPopsRest,
     false, 1000},
    {"push-projection",
     kDraw +
         "projection matrix stack deeper than it found it (a glPushMatrix without its "
         "glPopMatrix)" +
         kPopsRest,
     false, 1000},
    {"push-texture",
     kDraw +
         "texture matrix stack of unit 0 deeper than it found it (a glPushMatrix without "
         "its glPopMatrix)" +
         kPopsRest,
     false, 1000},
    {"push-attrib",
     kDraw + "attribute stack deeper than it found it (a glPushAttrib without its glPopAttrib)" +
         kPopsRest,
     false, 1000},
    {"push-client-attrib",
     kDraw +
         "client attribute stack deeper than it found it (a glPushClientAttrib without its "
         "glPopClientAttrib)" +
         kPopsRest,
     false, 1000},
    {"push-projection-in-anim",
     "a callback run between frames (init, anim or a key action) left the projection matrix "
     "stack deeper than it found it (a glPushMatrix without its glPopMatrix)" +
         kPopsRest,
     false, 1000},
};

class GlStateControls : public ::testing::TestWithParam<LeftBehind> {};

// The scene is the same in every case (the probe undoes at the start of a
// frame what it left at the end of the last), so the whole window must be.
TEST_P(GlStateControls, LookTheSameWhateverTheDrawFunctionLeft) {
    const LeftBehind &c = GetParam();
    Image reference = reference_picture();
    ASSERT_FALSE(reference.empty());
    std::map<std::string, std::string> env;
    if (!c.mesa_debug) env["MESA_DEBUG"] = xh::kUnset;
    Probe app(c.name, env);
    ASSERT_TRUE(app.open());
    Image shown = settled_picture(app, c.wait_ms);
    save(reference, "reference");
    save(shown, "shown");
    EXPECT_EQ(shown.diff(reference), 0) << "the controls or the scene changed";
    EXPECT_GT(app.quit(), 0);

    std::vector<std::string> err = xh::lines(app.err());
#ifdef GLSTATE_CHECKED_BUILD
    bool said = !c.says.empty();
#else
    bool said = !c.says.empty() && !c.checked_builds_only;
#endif
    if (said) {
        ASSERT_EQ(err.size(), 1u) << app.err();
        EXPECT_EQ(err[0], kPrefix + c.says);
    } else {
        EXPECT_TRUE(err.empty()) << app.err();
    }
}

INSTANTIATE_TEST_SUITE_P(LeftOn, GlStateControls, ::testing::ValuesIn(kLeftBehind),
                         [](const ::testing::TestParamInfo<LeftBehind> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// ---------------------------------------------------------------- the clear

class GlStateClear : public ::testing::TestWithParam<const char *> {};

// Depth masked off or a scissor box left on at the end of a frame: the
// next frame still clears the whole window, so the scene shows and what
// leaves it is gone.
TEST_P(GlStateClear, ReachesTheWholeWindow) {
    Image reference, reference_hidden;
    {
        Probe none("none");
        ASSERT_TRUE(none.open());
        reference = settled_picture(none);
        none.key("h");
        reference_hidden = settled_picture(none);
    }
    ASSERT_GT(reference.diff(reference_hidden), 2000) << "h hides the sphere";

    Probe app(GetParam());
    ASSERT_TRUE(app.open());
    Image shown = settled_picture(app);
    save(shown, "shown");
    EXPECT_EQ(shown.diff(reference), 0) << "the scene shows";
    app.key("h");
    Image hidden = settled_picture(app);
    save(hidden, "hidden");
    EXPECT_EQ(hidden.diff(reference_hidden), 0) << "the hidden sphere is cleared away";
    EXPECT_GT(app.quit(), 0);
    // Only the note on the colour mask, which the controls' test checks.
    for (const std::string &l : xh::lines(app.err()))
        EXPECT_EQ(l.rfind(kPrefix + "the draw function left the colour mask", 0), 0u) << l;
}

INSTANTIATE_TEST_SUITE_P(LeftOn, GlStateClear,
                         ::testing::Values("depth-mask", "scissor", "colour-mask"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string n = info.param;
                             for (char &ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// ---------------------------------------------------------------- pictures

// Counted frames, F12, Shift+F12 and F7, the recordings both as numbered
// pictures and as a video.
enum class Way { Frames, F12, ShiftF12, F7, FramesVideo, F7Video };

bool is_video(Way way) { return way == Way::FramesVideo || way == Way::F7Video; }

// The first frame of a video, decoded by ffmpeg; empty if there is none.
Image first_video_frame(const std::string &path) {
    std::string command =
        "ffmpeg -v error -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    Image img;
    FILE *f = popen(command.c_str(), "r");
    if (!f) return img;
    std::vector<std::uint8_t> raw(static_cast<size_t>(kWidth) * kHeight * 3);
    size_t n = std::fread(raw.data(), 1, raw.size(), f);
    pclose(f);
    if (n != raw.size()) return img;
    img.w = kWidth;
    img.h = kHeight;
    img.rgb = std::move(raw);
    return img;
}

struct Capture {
    const char *name;
    Way way;
};

void PrintTo(const Capture &c, std::ostream *os) { *os << c.name; }

// Takes one picture of case `name` the way given; empty if none was saved.
Image take_picture(const std::string &name, Way way, std::string *err) {
    if (way == Way::Frames || way == Way::FramesVideo) {
        std::map<std::string, std::string> env{{"Q4V_FRAMES", "3"}, {"Q4V_FRAMES_CONTROLS", "1"}};
        if (way == Way::FramesVideo) env["Q4V_RECORD"] = "mp4";
        Probe app(name, env);
        int status = app.wait_exit(30.0);
        *err = app.err();
        EXPECT_EQ(status, 0) << name << ": " << app.err();
        if (way == Way::FramesVideo) return first_video_frame(app.dir + "/glstate_probe-rec01.mp4");
        return xh::Image::load_png(app.dir + "/glstate_probe-0001.png", true);
    }
    Probe app(name, way == Way::F7Video ? std::map<std::string, std::string>{{"Q4V_RECORD", "mp4"}}
                                        : std::map<std::string, std::string>{});
    if (!app.open()) return Image{};
    app.grab_settled();
    std::string file;
    if (way == Way::F7 || way == Way::F7Video) {
        app.key("F7");
        app.wait_err(kPrefix + "recording ");
        xh::pause_ms(300);
        app.key("F7");
        app.wait_err(kPrefix + "recorded ", 30.0);
        if (way == Way::F7Video) {
            app.quit();
            *err = app.err();
            return first_video_frame(app.dir + "/glstate_probe-rec01.mp4");
        }
        file = app.dir + "/glstate_probe-rec01-000000.png";
    } else {
        app.key("F12", way == Way::ShiftF12);
        app.wait_err(kPrefix + "saved ");
        file = app.dir + "/glstate_probe-0001.png";
    }
    app.quit();
    *err = app.err();
    return xh::Image::load_png(file, true);
}

class GlStatePictures : public ::testing::TestWithParam<Capture> {};

// Pack parameters, a bound pack buffer, the front buffer as the read buffer
// or a pixel transfer scale: the picture is still the window's, whole, and
// the same as without them.
TEST_P(GlStatePictures, AreTheWindowsWhateverPackStateTheProgramLeft) {
    const Capture &c = GetParam();
    std::string err;
    Image reference = take_picture("none", c.way, &err);
    ASSERT_EQ(reference.w, kWidth) << err;
    ASSERT_EQ(reference.h, kHeight);
    std::string name = c.name;
    name = name.substr(0, name.find(':'));
    Image picture = take_picture(name, c.way, &err);
    save(reference, "reference");
    save(picture, "picture");
    ASSERT_EQ(picture.w, kWidth) << err;
    ASSERT_EQ(picture.h, kHeight);
    if (is_video(c.way)) {
        // The same frames through the same encoder; a picture that lost a
        // channel or its rows differs nearly everywhere.
        EXPECT_LT(picture.diff(reference, 12), kWidth * kHeight / 200);
        Rgb sphere = sphere_colour(picture), expected = sphere_colour(reference);
        EXPECT_NEAR(sphere.r, expected.r, 12);
        EXPECT_NEAR(sphere.g, expected.g, 12);
    } else {
        EXPECT_EQ(picture.diff(reference), 0);
    }
    EXPECT_EQ(err.find("OpenGL error"), std::string::npos) << err;
}

const Capture kCaptures[] = {
    {"pack-rows:frames", Way::Frames},
    {"pack-rows:f12", Way::F12},
    {"pack-rows:shift-f12", Way::ShiftF12},
    {"pack-rows:f7", Way::F7},
    {"pack-buffer:frames", Way::Frames},
    {"pack-buffer:f12", Way::F12},
    {"pack-buffer:shift-f12", Way::ShiftF12},
    {"pack-buffer:f7", Way::F7},
    {"read-front:frames", Way::Frames},
    {"read-front:f12", Way::F12},
    {"read-front:shift-f12", Way::ShiftF12},
    {"read-front:f7", Way::F7},
    {"pixel-transfer:frames", Way::Frames},
    {"pixel-transfer:shift-f12", Way::ShiftF12},
    {"pixel-transfer:f7", Way::F7},
    // The same as a video.
    {"pack-rows:frames-video", Way::FramesVideo},
    {"pack-rows:f7-video", Way::F7Video},
    {"pack-buffer:frames-video", Way::FramesVideo},
    {"pack-buffer:f7-video", Way::F7Video},
    {"read-front:frames-video", Way::FramesVideo},
    {"read-front:f7-video", Way::F7Video},
    {"pixel-transfer:frames-video", Way::FramesVideo},
    {"pixel-transfer:f7-video", Way::F7Video},
};

INSTANTIATE_TEST_SUITE_P(LeftOn, GlStatePictures, ::testing::ValuesIn(kCaptures),
                         [](const ::testing::TestParamInfo<Capture> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (ch == '-' || ch == ':') ch = '_';
                             return n;
                         });

// ---------------------------------------------------------------- light 0

// The headless picture of `name` after a few frames.
Image frames_picture(const std::string &name, int frames = 3) {
    Probe app(name, {{"Q4V_FRAMES", std::to_string(frames)}});
    EXPECT_EQ(app.wait_exit(20.0), 0) << name << ": " << app.err();
    EXPECT_EQ(app.err().find("OpenGL error"), std::string::npos) << app.err();
    return xh::Image::load_png(app.dir + "/glstate_probe-0001.png", true);
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

// What the init function sets on light 0 stays: its colour, its being off,
// its spot cutoff.
TEST(GlStateLight0, KeepsWhatTheInitFunctionSet) {
    Image reference = frames_picture("none");
    ASSERT_EQ(reference.w, kWidth);
    save(reference, "reference");
    Rgb white = sphere_colour(reference);
    ASSERT_GT(white.g, 120) << "the sphere is lit white";
    ASSERT_LT(std::abs(white.r - white.g), 30);

    Image red = frames_picture("light0-red");
    save(red, "red");
    Rgb r = sphere_colour(red);
    EXPECT_GT(r.r, 120);
    EXPECT_LT(r.g * 2, r.r) << "lit by the program's red light";

    Image off = frames_picture("light0-off");
    save(off, "off");
    EXPECT_LT(brightness(sphere_colour(off)) * 2, brightness(white)) << "the light stays off";

    Image spot = frames_picture("light0-spot");
    save(spot, "spot");
    EXPECT_GT(spot.diff(reference, 16), 5000) << "the spot cutoff stays";
    EXPECT_GT(spot.diff(off, 16), 5000) << "the spot lights part of the scene";
}

// The program's own q4v_SetLightDiffuse at run time still changes the light
// and shows at once.
TEST(GlStateLight0, SettersStillApplyWhileRunning) {
    Probe app("none");
    ASSERT_TRUE(app.open());
    Rgb before = sphere_colour(settled_picture(app));
    ASSERT_LT(std::abs(before.r - before.g), 30);
    app.key("l");
    Image after = settled_picture(app);
    save(after, "red");
    Rgb now = sphere_colour(after);
    EXPECT_GT(now.r, 120);
    EXPECT_LT(now.g * 2, now.r);
    EXPECT_GT(app.quit(), 0);
}

// ---------------------------------------------------------------- setters

class GlStateSetterInDraw : public ::testing::TestWithParam<const char *> {};

// The draw function calls the setter at every frame with the same values:
// the first frame already shows them, as if main had set them, and an idle
// program then draws no more frames than one that calls nothing.
TEST_P(GlStateSetterInDraw, AppliesToItsFrameAndAsksForNoOther) {
    std::string what = GetParam();
    Image in_main = frames_picture(what + "-in-main", 1);
    Image in_draw = frames_picture(what + "-in-draw", 1);
    Image none = frames_picture("none", 1);
    ASSERT_EQ(in_main.w, kWidth);
    save(in_main, "in-main");
    save(in_draw, "in-draw");
    EXPECT_GT(in_main.diff(none, 8), 500) << "the setter changes the picture";
    EXPECT_EQ(in_draw.diff(in_main), 0) << "the first frame has the value set while drawing";

    long idle = -1;
    {
        Probe none_app("none");
        ASSERT_TRUE(none_app.open());
        xh::pause_ms(2000);
        idle = none_app.quit();
    }
    Probe app(what + "-in-draw");
    ASSERT_TRUE(app.open());
    xh::pause_ms(2000);
    long frames = app.quit();
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, idle + 5) << "an idle program calling nothing drew " << idle;
    EXPECT_EQ(app.err(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryFrame, GlStateSetterInDraw,
                         ::testing::Values("ambient", "diffuse", "specular", "position",
                                           "direction", "perspective"));

}  // namespace

// Buffers 1 to 8 made by hand while a take runs, as a program that picks
// its buffer names itself does: none of them is where the take's frames
// are read back, so the video goes on, whole, with no GL error.
TEST(GlStateVideo, BuffersNamedByHandDuringATakeLeaveItsFrames) {
    Probe app("none", {{"Q4V_RECORD", "mp4"}});
    ASSERT_TRUE(app.open());
    Image shown = app.grab_settled();
    app.key("F7");
    ASSERT_FALSE(app.wait_err(kPrefix + "recording a video").empty()) << app.err();
    xh::pause_ms(300);
    app.key("b");
    xh::pause_ms(300);
    app.key("F7");
    std::string said = app.wait_err(kPrefix + "recorded ", 30.0);
    app.quit();
    ASSERT_NE(said, "") << app.err();
    std::string path = app.dir + "/glstate_probe-rec01.mp4";
    EXPECT_NE(said.find(path), std::string::npos) << app.err();
    Image first = first_video_frame(path);
    ASSERT_FALSE(first.empty()) << app.err();
    // The last frame, after the buffers were made.
    std::string last_png = app.dir + "/last.png";
    ASSERT_EQ(xh::run_on_display({"ffmpeg", "-v", "error", "-sseof", "-0.1", "-i", path, "-update",
                                  "1", "-frames:v", "1", last_png}),
              0);
    Image last = xh::Image::load_png(last_png);
    save(last, "last");
    ASSERT_EQ(last.w, kWidth);
    EXPECT_LT(last.diff(first, 12), kWidth * kHeight / 200);
    EXPECT_EQ(app.err().find("GL_INVALID"), std::string::npos) << app.err();
}

// ---------------------------------------------------------------- window buffers

namespace {

struct BuffersRun {
    int status = -1;
    std::string out, err;
    Image picture;  // the last of the counted frames
};

// buffers_probe in `mode`, counting `frames` frames.
BuffersRun run_buffers_probe(const std::string &mode, int frames) {
    std::string dir = fresh_dir();
    xh::App app(BUFFERS_PROBE, {mode},
                {{"Q4V_SCALE", "1"},
                 {"Q4V_CAPTURE_DIR", dir},
                 {"Q4V_FRAMES", std::to_string(frames)},
                 {"Q4V_HIDE_CONTROLS", "1"}});
    BuffersRun run;
    run.status = app.wait_exit(30.0);
    run.out = app.out();
    run.err = app.err();
    run.picture = xh::Image::load_png(dir + "/buffers_probe-0001.png", true);
    return run;
}

int bits(const std::string &out, const std::string &name) {
    size_t at = out.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size() + 1);
}

}  // namespace

// The draw function counts on the buffer it asked for starting each frame
// cleared: the picture is the same after one frame and after five.
TEST(WindowBuffers, WhatWasAskedForIsClearedAtEveryFrame) {
    for (const char *mode : {"stencil", "accum"}) {
        SCOPED_TRACE(mode);
        BuffersRun first = run_buffers_probe(mode, 1), fifth = run_buffers_probe(mode, 5);
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_EQ(fifth.status, 0) << fifth.err;
        ASSERT_FALSE(fifth.picture.empty()) << fifth.err;
        save(fifth.picture, std::string(mode) + "-fifth");
        EXPECT_GT(bits(fifth.out, std::string(mode)), 0) << fifth.out;
        EXPECT_EQ(lines_starting(fifth.err, "buffers_probe: ").size(), 1u) << "only: saved ...\n"
                                                                           << fifth.err;
        EXPECT_EQ(fifth.picture.diff(first.picture), 0);
        Rgb inside = fifth.picture.at(100, 120), outside = fifth.picture.at(250, 120);
        if (std::string(mode) == "stencil") {
            // Red where the mark is, on the left half only.
            EXPECT_GT(inside.r, 240) << inside.r << "," << inside.g << "," << inside.b;
            EXPECT_LT(inside.g, 20);
            EXPECT_LT(outside.r, 60);
        } else {
            // A dim grey, as after the one frame: uncleared, five frames
            // of accumulation would have made it far brighter.
            Rgb middle = fifth.picture.at(160, 120), corner = fifth.picture.at(10, 10);
            EXPECT_GT(middle.r, 30);
            EXPECT_LT(middle.r, 110);
            EXPECT_LT(corner.r, middle.r);
        }
    }
}

// Misuse and refusals: one line each, and the program goes on.
TEST(WindowBuffers, MisuseAndRefusalsAreSaidInOneLine) {
    BuffersRun late = run_buffers_probe("late", 2);
    EXPECT_EQ(late.status, 0) << late.err;
    EXPECT_EQ(lines_starting(late.err,
                             "buffers_probe: q4v_SetWindowBuffers: called after "
                             "q4v_InitWindow; the window keeps the buffers it has")
                  .size(),
              1u)
        << late.err;

    BuffersRun unknown = run_buffers_probe("unknown", 2);
    EXPECT_EQ(unknown.status, 0) << unknown.err;
    EXPECT_EQ(lines_starting(unknown.err,
                             "buffers_probe: q4v_SetWindowBuffers: bits 0x30 are "
                             "none of Q4V_STENCIL, Q4V_ACCUM, Q4V_MULTISAMPLE; "
                             "ignored")
                  .size(),
              1u)
        << unknown.err;
    EXPECT_GT(bits(unknown.out, "stencil"), 0) << "the known bits still count";

    // Multisampling where the display offers it, else one line that says so.
    BuffersRun multi = run_buffers_probe("multisample", 2);
    EXPECT_EQ(multi.status, 0) << multi.err;
    std::vector<std::string> refused = lines_starting(multi.err, "buffers_probe: the display");
    if (bits(multi.out, "samples") > 0) {
        EXPECT_TRUE(refused.empty()) << multi.err;
    } else {
        ASSERT_EQ(refused.size(), 1u) << multi.err;
        EXPECT_EQ(refused[0],
                  "buffers_probe: the display offers no window with multisampling "
                  "(Q4V_MULTISAMPLE); the window has none");
    }
}
