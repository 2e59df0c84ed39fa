// The controls kept in a texture: a picture of cached controls against the
// same picture drawn directly (Q4V_UI_DIRECT=1), for still scenes, the help
// and a tooltip; and a value the program writes, with no input (from the
// anim function) or from a key action, shown in the very next frame.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef CACHE_PROBE
#error "CACHE_PROBE must name the probe program"
#endif

namespace {

using xh::Image;
using Env = std::map<std::string, std::string>;

// Where translucent layers stack (a track on its panel, a border, a glyph's
// soft edge on a track) the texture's one blend and the layers' blends one
// by one round to 8 bits at different steps.
constexpr int kStackedLayersTolerance = 2;

std::string fresh_dir() { return xh::fresh_dir(CACHE_SCRATCH); }

// The last of `frames` frames, with its controls, as the program saves it.
Image counted_picture(const std::string &exe, const std::string &name, int frames, Env env) {
    std::string dir = fresh_dir();
    env["Q4V_FRAMES"] = std::to_string(frames);
    env["Q4V_FRAMES_CONTROLS"] = "1";
    env["Q4V_CAPTURE_DIR"] = dir;
    xh::App app(exe, {}, env);
    EXPECT_EQ(app.wait_exit(30.0), 0) << app.err();
    Image img = Image::load_png(dir + "/" + name + "-0001.png", true);
    EXPECT_FALSE(img.empty()) << name << ": no picture in " << dir;
    img.save_png(xh::artifact_path(xh::test_name() + "-" + name + "-" +
                                   (env.count("Q4V_UI_DIRECT") ? "direct" : "cached") + ".png"));
    return img;
}

struct Box {
    int x, y, w, h;
};

struct Still {
    const char *name;
    std::string exe;
    const char *state;
    Box scene;
};

}  // namespace

// Frames 4 on are blended from the texture filled at the first frames: they
// match the frames drawn directly within the stacked layers' rounding, and
// exactly where no control is.
TEST(CachedControls, StillFramesMatchTheDirectOnes) {
    const Still cases[] = {
        {"primer", xh::program_path("primer"), "", {100, 60, 500, 400}},
        {"showcase", xh::program_path("showcase"), "paused=1", {100, 50, 520, 350}},
        {"cache_probe", CACHE_PROBE, "", {100, 50, 200, 250}},
    };
    for (const Still &c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        if (*c.state) env["Q4V_STATE"] = c.state;
        Image cached = counted_picture(c.exe, c.name, 8, env);
        env["Q4V_UI_DIRECT"] = "1";
        Image direct = counted_picture(c.exe, c.name, 8, env);
        ASSERT_FALSE(cached.empty() || direct.empty());
        EXPECT_EQ(cached.diff(direct, kStackedLayersTolerance), 0);
        Image a = cached.crop(c.scene.x, c.scene.y, c.scene.w, c.scene.h);
        Image b = direct.crop(c.scene.x, c.scene.y, c.scene.w, c.scene.h);
        EXPECT_EQ(a.diff(b), 0) << "the scene differs where no control is";
        // The controls are there at all: the cached picture is not the scene alone.
        env.erase("Q4V_UI_DIRECT");
        env["Q4V_HIDE_CONTROLS"] = "1";
        EXPECT_GT(cached.diff(counted_picture(c.exe, c.name, 8, env)), 1000);
    }
}

// The first frame on screen draws the controls directly (no texture is
// made yet), but a first picture saved with them is made the cached way:
// it equals, to the bit, the same picture saved frames later.
TEST(CachedControls, FirstSavedPictureMatchesTheLaterOnes) {
    const Still cases[] = {
        {"primer", xh::program_path("primer"), "", {}},
        {"showcase", xh::program_path("showcase"), "paused=1", {}},
    };
    for (const Still &c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        if (*c.state) env["Q4V_STATE"] = c.state;
        Image first = counted_picture(c.exe, c.name, 1, env);
        Image later = counted_picture(c.exe, c.name, 8, env);
        ASSERT_FALSE(first.empty() || later.empty());
        EXPECT_EQ(first.diff(later), 0);
    }
}

namespace {

// A live program's window after F1 (the help) and a pointer resting on a
// scrollbar (its tooltip over the help's panel).
Image help_and_tooltip(bool direct) {
    Env env{{"Q4V_STATE", "paused=1"}};
    if (direct) env["Q4V_UI_DIRECT"] = "1";
    xh::App app(xh::program_path("showcase"), {}, env);
    EXPECT_TRUE(app.wait_window());
    app.move(300, 250);
    app.key("F1");
    app.move(727, 300);  // on the "alf" scrollbar, beside the help
    Image img = app.grab_settled();
    img.save_png(xh::artifact_path(xh::test_name() + (direct ? "-direct.png" : "-cached.png")));
    return img;
}

}  // namespace

TEST(CachedControls, HelpAndTooltipMatchTheDirectOnes) {
    Image cached = help_and_tooltip(false);
    Image direct = help_and_tooltip(true);
    ASSERT_FALSE(cached.empty() || direct.empty());
    EXPECT_EQ(cached.diff(direct, kStackedLayersTolerance), 0);
}

// The anim function sets the switch and the scrollbar after frame 6, long
// after the controls settled, with no input: frame 7 shows them as a
// program that started with those values does.
TEST(CachedControls, ValueWrittenWithoutInputShowsInTheNextFrame) {
    Image changed =
        counted_picture(CACHE_PROBE, "cache_probe", 7, {{"CACHE_PROBE_CHANGE_AT", "6"}});
    Image unchanged =
        counted_picture(CACHE_PROBE, "cache_probe", 7, {{"CACHE_PROBE_CHANGE_AT", "100"}});
    Image set =
        counted_picture(CACHE_PROBE, "cache_probe", 7,
                        {{"CACHE_PROBE_CHANGE_AT", "100"}, {"Q4V_STATE", "flag=1 level=90"}});
    ASSERT_FALSE(changed.empty() || unchanged.empty() || set.empty());
    EXPECT_GT(changed.diff(unchanged), 100) << "frame 7 still shows the old values";
    EXPECT_EQ(changed.diff(set), 0);
}

// A colour, a choice and a read-only value: each kind's value alone,
// written with no input, shows in the next frame as the controls drawn
// directly show it.
TEST(CachedControls, EveryKindWrittenWithoutInputShowsInTheNextFrame) {
    for (const char *kind : {"colour", "choice", "value"}) {
        SCOPED_TRACE(kind);
        Env env{{"CACHE_PROBE_KINDS", kind}, {"CACHE_PROBE_CHANGE_AT", "6"}};
        Image cached = counted_picture(CACHE_PROBE, "cache_probe", 7, env);
        env["Q4V_UI_DIRECT"] = "1";
        Image direct = counted_picture(CACHE_PROBE, "cache_probe", 7, env);
        Image unchanged =
            counted_picture(CACHE_PROBE, "cache_probe", 7,
                            {{"CACHE_PROBE_KINDS", kind}, {"CACHE_PROBE_CHANGE_AT", "100"}});
        ASSERT_FALSE(cached.empty() || direct.empty() || unchanged.empty());
        EXPECT_GT(direct.diff(unchanged), 20) << "the value did not change the picture";
        EXPECT_EQ(cached.diff(direct, kStackedLayersTolerance), 0);
    }
}

// A key action that sets both, and the picture with the controls asked for
// right behind it in one burst: the picture's frame is the one that ran
// the action, or one after it, and shows the new values.
TEST(CachedControls, KeyActionShowsInThePictureRightAfterIt) {
    std::string dir = fresh_dir();
    xh::App app(CACHE_PROBE, {}, {{"Q4V_CAPTURE_DIR", dir}});
    ASSERT_TRUE(app.wait_window());
    app.move(200, 150);
    Image before = app.grab_settled();
    Display *dpy = XOpenDisplay(xh::display().c_str());
    ASSERT_NE(dpy, nullptr);
    auto tap = [dpy](KeySym sym) {
        KeyCode code = XKeysymToKeycode(dpy, sym);
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    };
    tap(XK_k);
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Shift_L), True, CurrentTime);
    tap(XK_F12);
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Shift_L), False, CurrentTime);
    XFlush(dpy);
    XCloseDisplay(dpy);
    app.wait_idle();
    std::string file = dir + "/cache_probe-0001.png";
    Image picture;
    for (double end = xh::now_s() + 10; picture.empty() && xh::now_s() < end; xh::pause_ms(50))
        picture = Image::load_png(file, true);
    ASSERT_FALSE(picture.empty()) << app.err();
    Image after = app.grab_settled();
    EXPECT_GT(picture.diff(before), 100) << "the picture shows the old values";
    EXPECT_EQ(picture.diff(after), 0);
}

namespace {

// What the statistics file says the controls cost over a run.
struct BuildCounts {
    long builds = -1;
    double pixels = -1;  // texture pixels drawn again
};

BuildCounts read_counts(const std::string &path) {
    std::ifstream in(path);
    BuildCounts c;
    std::string word;
    while (in >> word) {
        if (word == "controls_built") in >> c.builds;
        if (word == "controls_pixels") in >> c.pixels;
    }
    return c;
}

// The probe's window, settled with the pointer over the scene, the input
// asked for, then Escape: the builds and pixels the run cost.
BuildCounts counts_after(void (*input)(xh::App &)) {
    std::string dir = fresh_dir();
    std::string path = dir + "/stats.txt";
    xh::App app(CACHE_PROBE, {}, {{"Q4V_STATS_FILE", path}, {"Q4V_CAPTURE_DIR", dir}});
    EXPECT_TRUE(app.wait_window());
    app.move(200, 170);
    app.grab_settled();
    double t0 = xh::now_s();
    input(app);
    app.grab_settled();
    std::printf("input and settling took %.2f s\n", xh::now_s() - t0);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(15), 0) << app.err();
    BuildCounts c = read_counts(path);
    EXPECT_GE(c.builds, 1) << "no count in " << path;
    return c;
}

struct SceneInput {
    const char *name;
    void (*input)(xh::App &);
    long extra_builds;  // at most, over a run with no input at all
};

}  // namespace

// Moves, drags and wheel turns over the scene, and keys that turn the
// camera, change nothing the controls show: they build them no more often
// than a run without them, but for the press and the release of a drag
// (each seen by Dear ImGui in its own frame, and settled).
TEST(CachedControls, InputOverTheSceneBuildsNothing) {
    const SceneInput cases[] = {
        {"moves",
         [](xh::App &a) {
             for (int i = 0; i < 30; ++i) a.move(140 + 4 * i, 150 + (i % 3));
         },
         0},
        {"drag", [](xh::App &a) { a.drag(150, 150, 280, 200, 1, 30); }, 6},
        {"wheel", [](xh::App &a) { a.wheel(200, 170, 4), a.wheel(200, 170, -4); }, 0},
        {"arrow keys",
         [](xh::App &a) {
             for (int i = 0; i < 10; ++i) a.key("Left");
         },
         0},
    };
    BuildCounts still = counts_after([](xh::App &) {});
    std::printf("no input: %ld builds, %.0f pixels\n", still.builds, still.pixels);
    for (const SceneInput &c : cases) {
        SCOPED_TRACE(c.name);
        BuildCounts n = counts_after(c.input);
        std::printf("%s: %ld builds, %.0f pixels\n", c.name, n.builds, n.pixels);
        EXPECT_LE(n.builds, still.builds + c.extra_builds);
    }
}

// Resting on the switch and leaving it changes that panel alone: what is
// drawn again is a small part of the window per build, not the texture.
TEST(CachedControls, HoverDrawsAgainOnlyThePanelItChanges) {
    BuildCounts still = counts_after([](xh::App &) {});
    BuildCounts hover = counts_after([](xh::App &a) {
        a.move(30, 25);
        a.grab_settled();
        a.move(200, 170);
    });
    std::printf("no input: %ld builds, %.0f pixels; hover: %ld builds, %.0f pixels\n", still.builds,
                still.pixels, hover.builds, hover.pixels);
    long builds = hover.builds - still.builds;
    double pixels = hover.pixels - still.pixels;
    ASSERT_GT(builds, 0) << "hovering the switch built nothing";
    EXPECT_GT(pixels, 0) << "hovering the switch drew nothing again";
    EXPECT_LT(pixels / builds, 400.0 * 300.0 / 8) << "a build drew much more than the panel";
}
