// Controls laid out like a handout, tried in a real X server with real
// input on layout_probe: a section folds and unfolds by a click on its
// title and by the arrow keys, its state comes back from Q4V_STATE, and its
// vertical bars stand in a row; a hidden control frees its room and a
// disabled one ignores a drag and the arrows; a format is checked when set;
// arrow steps land on their grid; 200 controls leave two thirds of the
// window to the scene, and scroll. And the surface plotter shows only the
// parameters of its function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef LAYOUT_PROBE
#error "LAYOUT_PROBE must name the probe program"
#endif

namespace {

using xh::Image;
using xh::Rgb;

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kProgram = "layout_probe";
constexpr float kTextPx = 15;

int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
bool grab_colour(Rgb c) { return distance(c, xh::imgui::kGrab) <= 6; }

bool contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

std::vector<std::string> lines_with(const std::string &text, const std::string &part) {
    std::vector<std::string> out;
    for (const std::string &l : xh::lines(text))
        if (contains(l, part)) out.push_back(l);
    return out;
}

// Each run of columns that hold a scrollbar's handle in the rectangle,
// left to right: {first column, last column, middle row}.
struct Handle {
    int x0, x1, y;
};
std::vector<Handle> handles(const Image &img, int x0, int y0, int x1, int y1) {
    std::vector<Handle> out;
    for (int x = x0; x < x1; ++x) {
        int top = -1, bottom = -1;
        for (int y = y0; y < y1; ++y)
            if (grab_colour(img.at(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
        if (top < 0) continue;
        if (out.empty() || x > out.back().x1 + 1) out.push_back(Handle{x, x, (top + bottom) / 2});
        out.back().x1 = x;
    }
    return out;
}

struct Probe : xh::App {
    explicit Probe(const std::vector<std::string> &args,
                   std::map<std::string, std::string> env = {},
                   const std::string &exe = LAYOUT_PROBE)
        : xh::App(exe, args, with_scale(std::move(env))) {}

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
        move(384, 300);
        wait_idle();
    }

    // Shift+F4's line, waited for with a ceiling only a hang reaches.
    std::string state_line() {
        size_t before = lines_with(err(), ": state camera ").size();
        key("F4", true);
        double t0 = xh::now_s();
        std::vector<std::string> l;
        while (xh::now_s() - t0 < 10) {
            l = lines_with(err(), ": state camera ");
            if (l.size() > before) break;
            xh::pause_ms(20);
        }
        EXPECT_GT(l.size(), before) << err();
        std::printf("state line after %.3f s\n", xh::now_s() - t0);
        return l.size() > before ? l.back() + " " : "";
    }

    std::string vars() {
        size_t before = lines_with(out(), "vars ").size();
        key("p");
        double t0 = xh::now_s();
        std::vector<std::string> l;
        while (xh::now_s() - t0 < 10) {
            l = lines_with(out(), "vars ");
            if (l.size() > before) break;
            xh::pause_ms(20);
        }
        EXPECT_GT(l.size(), before) << out();
        return l.size() > before ? l.back() + " " : "";
    }

    xh::TextMatch text(const std::string &what) {
        return xh::locate_text(grab_settled(), what, kFont, kTextPx);
    }
};

TEST(Sections, FoldByClickAndByKeyAndComeBackFromTheState) {
    Probe app({"sections"});
    ASSERT_TRUE(app.open());
    Image open = app.grab_settled();
    open.save_png(xh::artifact_path("sections-open.png"));
    // The four joints of "Arm" stand in one row of the left column.
    std::vector<Handle> row = handles(open, 0, 0, open.w / 2, open.h);
    ASSERT_EQ(row.size(), 4u);
    for (const Handle &h : row) EXPECT_NEAR(h.y, row[0].y, 2);
    std::string line = app.state_line();
    EXPECT_TRUE(contains(line, " section:Arm=1 section:Look=0 ")) << line;

    // A click on the folded title unfolds it.
    xh::TextMatch look = xh::locate_text(open, "Look", kFont, kTextPx);
    ASSERT_GT(look.score, 0.6);
    app.click(look.x + look.w / 2, look.y + look.h / 2);
    app.park();
    EXPECT_TRUE(contains(app.state_line(), " section:Look=1 "));
    xh::TextMatch shade = app.text("shade");
    EXPECT_GT(shade.score, 0.6) << "the unfolded section shows its switch";

    // Left over a title folds it, Right unfolds it.
    xh::TextMatch arm = xh::locate_text(open, "Arm", kFont, kTextPx);
    ASSERT_GT(arm.score, 0.6);
    app.move(arm.x + arm.w / 2, arm.y + arm.h / 2);
    app.key("Left");
    line = app.state_line();
    EXPECT_TRUE(contains(line, " section:Arm=0 ")) << line;
    // The help lists each section with its state.
    app.key("F1");
    // The controls come last in the help: scrolled to its end.
    for (int i = 0; i < 15; ++i) app.wheel(384, 300, -1);
    Image help = app.grab_settled();
    help.save_png(xh::artifact_path("sections-help.png"));
    EXPECT_GT(xh::locate_text(help, "Arm (section, folded)", kFont, kTextPx).score, 0.7);
    EXPECT_GT(xh::locate_text(help, "Look (section, open)", kFont, kTextPx).score, 0.7);
    app.key("F1");
    app.park();
    Image folded = app.grab_settled();
    folded.save_png(xh::artifact_path("sections-folded.png"));
    EXPECT_TRUE(handles(folded, 0, 0, folded.w / 2, folded.h).empty())
        << "a folded section shows none of its bars";
    app.move(arm.x + arm.w / 2, arm.y + arm.h / 2);
    app.key("Right");
    EXPECT_TRUE(contains(app.state_line(), " section:Arm=1 "));

    // The state comes back at the next start.
    Probe again({"sections"}, {{"Q4V_STATE", "section:Arm=0 section:Look=1"}});
    ASSERT_TRUE(again.open());
    line = again.state_line();
    EXPECT_TRUE(contains(line, " section:Arm=0 section:Look=1 ")) << line;
    Image restored = again.grab_settled();
    EXPECT_TRUE(handles(restored, 0, 0, restored.w / 2, restored.h).empty());
    EXPECT_GT(xh::locate_text(restored, "shade", kFont, kTextPx).score, 0.6);
}

TEST(ShownAndEnabled, HiddenFreesItsRoomDisabledIgnoresDragAndArrows) {
    Probe app({"dynamic"});
    ASSERT_TRUE(app.open());
    Image hidden = app.grab_settled();
    hidden.save_png(xh::artifact_path("dynamic-hidden.png"));
    xh::TextMatch locked = xh::locate_text(hidden, "locked", kFont, kTextPx);
    ASSERT_GT(locked.score, 0.6);
    EXPECT_LT(xh::locate_text(hidden, "extra", kFont, kTextPx).score, 0.5);
    // The hidden bar's value is still in the state line.
    EXPECT_TRUE(contains(app.state_line(), " extra=0.25 "));
    // The help lists both, and says how they stand.
    app.key("F1");
    // The controls come last in the help: scrolled to its end.
    for (int i = 0; i < 15; ++i) app.wheel(384, 300, -1);
    Image help = app.grab_settled();
    help.save_png(xh::artifact_path("dynamic-help.png"));
    EXPECT_GT(xh::locate_text(help, "extra (horizontal scrollbar, hidden)", kFont, kTextPx).score,
              0.7);
    EXPECT_GT(
        xh::locate_text(help, "locked (horizontal scrollbar, disabled)", kFont, kTextPx).score,
        0.7);
    app.key("F1");

    // Showing it makes room above the disabled bar.
    xh::TextMatch more = xh::locate_text(hidden, "more", kFont, kTextPx);
    ASSERT_GT(more.score, 0.5);
    app.click(more.x + more.w / 2, more.y + more.h / 2);
    app.park();
    Image shown = app.grab_settled();
    shown.save_png(xh::artifact_path("dynamic-shown.png"));
    xh::TextMatch extra = xh::locate_text(shown, "extra", kFont, kTextPx);
    xh::TextMatch locked2 = xh::locate_text(shown, "locked", kFont, kTextPx);
    EXPECT_GT(extra.score, 0.6);
    EXPECT_NEAR(locked2.y, locked.y, 2) << "the bottom row stays where it was";
    EXPECT_LT(extra.y, locked2.y - 10) << "the shown bar takes a row above it";

    // A drag along the disabled bar and arrows over it change nothing.
    int y = locked2.y + locked2.h / 2;
    app.drag(40, y, 300, y);
    app.move(200, y);
    app.key("Right");
    app.key("Right");
    std::string v = app.vars();
    EXPECT_TRUE(contains(v, " locked=0.5 ")) << v;
    // The shown bar next to it takes the same drag.
    int ey = extra.y + extra.h / 2;
    app.drag(40, ey, 300, ey);
    EXPECT_FALSE(contains(app.vars(), " extra=0.25 "));
}

struct FormatCase {
    const char *format;
    const char *shown;  // what the bar shows
    const char *why;    // in the refusal; null when accepted
};

const FormatCase kFormats[] = {
    {"%.2f °", "45.25 °", nullptr},
    {"%.1f%%", "45.2%", nullptr},
    {"%e", "4.525000e+01", nullptr},
    {"%d", "45.2", "does not suit a double"},
    {"%.1f %.1f", "45.2", "more than one conversion"},
    {"%s", "45.2", "does not suit a double"},
    {"%n", "45.2", "does not suit a double"},
    {"%lf", "45.2", "does not suit a double"},
    {"%*f", "45.2", "does not suit a double"},
    {"%999f", "45.2", "width has more than two digits"},
    {"degrees", "45.2", "no conversion"},
    {"%.1f %", "45.2", "lone %"},
};

class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, CheckedWhenSetAndShownAsAsked) {
    const FormatCase &c = GetParam();
    Probe app({"format", c.format});
    ASSERT_TRUE(app.open());
    Image img = app.grab_settled();
    std::vector<std::string> refused = lines_with(app.err(), "q4v_SetControlFormat:");
    if (c.why) {
        ASSERT_EQ(refused.size(), 1u) << app.err();
        EXPECT_TRUE(contains(refused[0], "\"angle\"")) << refused[0];
        EXPECT_TRUE(contains(refused[0], c.why)) << refused[0];
        EXPECT_TRUE(contains(refused[0], "the default format stays")) << refused[0];
    } else {
        EXPECT_TRUE(refused.empty()) << app.err();
    }
    EXPECT_GT(xh::locate_text(img, c.shown, kFont, kTextPx).score, 0.7) << c.shown;
    EXPECT_GT(xh::locate_text(img, "12 px", kFont, kTextPx).score, 0.7);
    // The line writes the number itself.
    std::string line = app.state_line();
    EXPECT_TRUE(contains(line, " angle=45.25 width=12 ")) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, Format, testing::ValuesIn(kFormats));

TEST(Steps, TenStepsOfATenthFromZeroReadBackAsOne) {
    Probe app({"steps"});
    ASSERT_TRUE(app.open());
    Image img = app.grab_settled();
    xh::TextMatch x = xh::locate_text(img, "x", kFont, kTextPx);
    ASSERT_GT(x.score, 0.5);
    // Over the bar, left of its label.
    app.move(x.x - 60, x.y + x.h / 2);
    for (int i = 0; i < 10; ++i) app.key("Right");
    std::string line = app.state_line();
    EXPECT_TRUE(contains(line, " x=1 ")) << line;
    EXPECT_TRUE(contains(app.vars(), " x=1 "));
    for (int i = 0; i < 3; ++i) app.key("Left");
    line = app.state_line();
    EXPECT_TRUE(contains(line, " x=0.7 ")) << line;
}

class Many : public testing::TestWithParam<const char *> {};

TEST_P(Many, LeaveTwoThirdsOfTheSceneAndScroll) {
    Probe app({"many"}, {{"Q4V_SCALE", GetParam()}});
    ASSERT_TRUE(app.open());
    app.move(384, 256);
    app.wait_idle();
    Image with = app.grab_settled();
    with.save_png(xh::artifact_path(std::string("many-scale") + GetParam() + ".png"));
    app.key("Tab");
    app.move(384, 256);
    Image without = app.grab_settled();
    ASSERT_EQ(with.w, 768);
    ASSERT_EQ(with.h, 512);
    double covered = static_cast<double>(with.diff(without, 4)) / (with.w * with.h);
    std::printf("the controls cover %.1f%% of the window\n", 100 * covered);
    EXPECT_LE(covered, 1.0 / 3.0);
    std::vector<std::string> said = lines_with(app.err(), "more than a third of the window");
    ASSERT_EQ(said.size(), 1u) << app.err();
    EXPECT_TRUE(contains(said[0], "Tab hides")) << said[0];

    // The switches' panel scrolls: the wheel over it brings other switches.
    app.key("Tab");
    app.move(40, 40);
    Image top = app.grab_settled();
    for (int i = 0; i < 30; ++i) app.wheel(40, 40, -1);
    Image bottom = app.grab_settled();
    bottom.save_png(xh::artifact_path(std::string("many-scrolled-scale") + GetParam() + ".png"));
    int s = std::atoi(GetParam());
    Image before = top.crop(0, 0, 260 * s / 2 + 60, 60 * s);
    Image after = bottom.crop(0, 0, 260 * s / 2 + 60, 60 * s);
    EXPECT_GT(before.diff(after, 16), 100) << "the wheel scrolls the switches";
}

INSTANTIATE_TEST_SUITE_P(Scales, Many, testing::Values("1", "2"));

// At scale 2 in its 768 x 512 window, showcase's panels leave two thirds of
// its scene in view.
TEST(Showcase, AtScaleTwoTheSceneStaysInView) {
    Probe app({}, {{"Q4V_SCALE", "2"}}, xh::program_path("showcase"));
    ASSERT_TRUE(app.open());
    app.key("F5");  // the same frame with and without the controls
    app.move(384, 256);
    Image with = app.grab_settled();
    with.save_png(xh::artifact_path("showcase-scale2.png"));
    app.key("Tab");
    app.move(384, 256);
    Image without = app.grab_settled();
    double covered = static_cast<double>(with.diff(without, 4)) / (with.w * with.h);
    std::printf("showcase's controls cover %.1f%% of the window\n", 100 * covered);
    EXPECT_LE(covered, 1.0 / 3.0);
}

TEST(Surface, ShowsOnlyTheChosenFunctionsParameters) {
    Probe app({}, {}, SURFACE);
    ASSERT_TRUE(app.open());
    Image ripple = app.grab_settled();
    ripple.save_png(xh::artifact_path("surface-ripple.png"));
    app.key("f");
    app.park();
    Image saddle = app.grab_settled();
    saddle.save_png(xh::artifact_path("surface-saddle.png"));
    // Each name reads far better where it is shown than where it is hidden.
    for (const char *name : {"wavelength", "amplitude"}) {
        double shown = xh::locate_text(ripple, name, kFont, kTextPx).score;
        double hidden = xh::locate_text(saddle, name, kFont, kTextPx).score;
        EXPECT_GT(shown, 0.7) << name;
        EXPECT_LT(hidden, shown - 0.2) << name;
    }
    double shown = xh::locate_text(saddle, "curvature", kFont, kTextPx).score;
    EXPECT_GT(shown, 0.7);
    EXPECT_LT(xh::locate_text(ripple, "curvature", kFont, kTextPx).score, shown - 0.2);
    std::string line = app.state_line();
    EXPECT_TRUE(contains(line, " section:Function=1 section:Grid=1 section:Look=0 ")) << line;
    EXPECT_TRUE(contains(line, " wavelength=1.5 ")) << "hidden, still in the line: " << line;
}

}  // namespace
