// The toolkit used wrongly while its window is open: misuse_probe makes one
// wrong call per run (null pointers, empty labels, bad ranges, NaN, calls
// after the loop, a second q4v_MainStart, bad colour-map counts, a key bound
// twice, far too many controls) and then runs normally. Each wrong call must
// give its one clear line on stderr, starting with the program's name, and
// nothing else may go wrong: the window works, keys work, Escape ends it
// with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef MISUSE_PROBE
#error "MISUSE_PROBE must name the probe program"
#endif

namespace {

const char *const kPrefix = "misuse_probe: ";

struct Case {
    const char *name;
    // Every one of these must be in the case's line.
    std::vector<std::string> says;
    // Keys typed once the window is up, before the variables are printed.
    const char *keys = "";
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

using xh::lines;

bool contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

// The line that `p` printed last, and whether there was one.
std::string last_report(const std::string &out) {
    std::string found;
    for (const std::string &l : lines(out))
        if (l.rfind("probe flag=", 0) == 0) found = l;
    return found;
}

// Reads "name=value" out of the probe's line.
std::string field(const std::string &report, const std::string &name) {
    size_t at = report.find(" " + name + "=");
    if (at == std::string::npos) return "";
    at += name.size() + 2;
    return report.substr(at, report.find(' ', at) - at);
}

// Runs the probe with `name`, waits for its window, types `keys` and p,
// then Escape. Returns false (with a failure) if any step does not happen.
struct ProbeRun {
    std::string out, err, report;
    int status = -1;
    int width = 0, height = 0;
    std::string title;
};

ProbeRun run_probe(const std::string &name, const std::string &keys, int wait_ms = 0) {
    ProbeRun r;
    xh::App app(MISUSE_PROBE, {name});
    bool shown = app.wait_window();
    EXPECT_TRUE(shown) << name << ": no window; stderr:\n" << app.err();
    if (!shown) {
        r.err = app.err();
        return r;
    }
    r.title = app.title();
    r.width = app.width();
    r.height = app.height();
    xh::pause_ms(wait_ms);
    for (char k : keys) app.key(std::string(1, k));
    app.key("p");
    for (double end = xh::now_s() + 30; (last_report(app.out()).empty()) && xh::now_s() < end;)
        xh::pause_ms(20);
    r.report = last_report(app.out());
    app.grab_after(100).save_png(xh::artifact_path("misuse-" + name + ".png"));
    app.key("Escape");
    r.status = app.wait_exit(10.0);
    r.out = app.out();
    r.err = app.err();
    return r;
}

class Misuse : public ::testing::TestWithParam<Case> {};

TEST_P(Misuse, OneClearLineAndTheProgramGoesOn) {
    const Case &c = GetParam();
    ProbeRun r = run_probe(c.name, c.keys);
    ASSERT_FALSE(r.report.empty()) << "p printed nothing; stderr:\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.title, "misuse_probe");

    std::vector<std::string> err = lines(r.err);
    ASSERT_EQ(err.size(), 1u) << "stderr:\n" << r.err;
    const std::string &line = err[0];
    EXPECT_EQ(line.rfind(kPrefix, 0), 0u) << line;
    EXPECT_EQ(r.err.back(), '\n');
    for (const std::string &part : c.says)
        EXPECT_TRUE(contains(line, part)) << line << "\nlacks: " << part;

    // The exit function ran once, and nothing that the wrong call named
    // changed what the program holds.
    std::vector<std::string> out = lines(r.out);
    EXPECT_EQ(std::count(out.begin(), out.end(), "probe exit"), 1) << r.out;
    EXPECT_EQ(field(r.report, "flag"), "1") << r.report;
    EXPECT_EQ(field(r.report, "value"), "0.5") << r.report;
    EXPECT_EQ(field(r.report, "count"), "7") << r.report;
    EXPECT_EQ(field(r.report, "map0"), "0.25,0.25,0.25,0.25") << r.report;
}

const Case kCases[] = {
    // Null pointers and empty labels, for every kind of control.
    {"switch-null-label", {"q4v_CreateSwitch", "label is null", "ignored"}},
    {"switch-null-variable", {"q4v_CreateSwitch", "variable pointer is null", "ignored"}},
    {"switch-empty-label", {"q4v_CreateSwitch", "label is empty", "ignored"}},
    {"scrollv_d-null-label", {"q4v_CreateScrollv_d", "label is null", "ignored"}},
    {"scrollv_d-null-variable", {"q4v_CreateScrollv_d", "variable pointer is null", "ignored"}},
    {"scrollv_d-empty-label", {"q4v_CreateScrollv_d", "label is empty", "ignored"}},
    {"scrollh_d-null-label", {"q4v_CreateScrollh_d", "label is null", "ignored"}},
    {"scrollh_d-null-variable", {"q4v_CreateScrollh_d", "variable pointer is null", "ignored"}},
    {"scrollh_d-empty-label", {"q4v_CreateScrollh_d", "label is empty", "ignored"}},
    {"scrollv_i-null-label", {"q4v_CreateScrollv_i", "label is null", "ignored"}},
    {"scrollv_i-null-variable", {"q4v_CreateScrollv_i", "variable pointer is null", "ignored"}},
    {"scrollv_i-empty-label", {"q4v_CreateScrollv_i", "label is empty", "ignored"}},
    {"scrollh_i-null-label", {"q4v_CreateScrollh_i", "label is null", "ignored"}},
    {"scrollh_i-null-variable", {"q4v_CreateScrollh_i", "variable pointer is null", "ignored"}},
    {"scrollh_i-empty-label", {"q4v_CreateScrollh_i", "label is empty", "ignored"}},
    {"colormap-null", {"q4v_FillColorMap", "null", "ignored"}},
    {"material-null-first-frame", {"q4v_Material", "colour is null", "ignored"}},
    // Ranges whose min is not below their max.
    {"scrollv_d-min-equals-max", {"q4v_CreateScrollv_d: \"bad\"", "min (1) is not below max (1)"}},
    {"scrollh_d-min-above-max", {"q4v_CreateScrollh_d: \"bad\"", "min (2) is not below max (1)"}},
    {"scrollv_i-min-equals-max", {"q4v_CreateScrollv_i: \"bad\"", "min (5) is not below max (5)"}},
    {"scrollh_i-min-above-max", {"q4v_CreateScrollh_i: \"bad\"", "min (9) is not below max (-9)"}},
    // NaN and infinite arguments.
    {"scrollv_d-nan-min", {"q4v_CreateScrollv_d", "not a finite number", "ignored"}},
    {"scrollh_d-nan-max", {"q4v_CreateScrollh_d", "not a finite number", "ignored"}},
    {"scrollv_d-infinite-max", {"q4v_CreateScrollv_d", "not a finite number", "ignored"}},
    {"scrollh_d-nan-factor", {"q4v_CreateScrollh_d: \"bad\"", "factor nan", "using 1"}},
    {"scrollv_i-negative-factor", {"q4v_CreateScrollv_i: \"bad\"", "factor -2", "using 1"}},
    {"perspective-nan-fovy", {"q4v_SetPerspective", "fovy nan", "ignored"}},
    {"perspective-near-beyond-far", {"q4v_SetPerspective", "far 1, near 10", "ignored"}},
    {"perspective-fovy-180", {"q4v_SetPerspective", "fovy 180", "ignored"}},
    {"bounds-negative-radius", {"q4v_SetSceneBounds", "radius -1 is negative", "ignored"}},
    {"bounds-nan-radius", {"q4v_SetSceneBounds", "radius is not a finite number", "ignored"}},
    {"bounds-null-centre", {"q4v_SetSceneBounds", "centre is null", "ignored"}},
    {"bounds-nan-centre", {"q4v_SetSceneBounds", "centre is not a finite number", "ignored"}},
    {"camera-nan-angle", {"q4v_SetCameraSpheric", "angle", "not a finite number"}},
    {"camera-nan-distance", {"q4v_SetCameraSpheric", "distance", "not a finite number"}},
    {"camera-nan-target", {"q4v_SetCameraSpheric", "target", "not a finite number"}},
    {"light-nan-position", {"q4v_SetLightPosition", "not a finite number", "ignored"}},
    {"light-nan-colour", {"q4v_SetLightAmbient", "not a finite number", "ignored"}},
    {"light-nan-direction", {"q4v_SetLightDirection", "not a finite number", "ignored"}},
    // Colour maps of no colours.
    {"colormap-count-zero", {"q4v_FillColorMap", "count 0", "ignored"}},
    {"colormap-count-negative", {"q4v_FillColorMap", "count -3", "ignored"}},
    // The window and the loop, opened or started twice.
    {"init-window-again", {"q4v_InitWindow: called again", "ignored"}},
    {"init-window-null-name", {"q4v_InitWindow", "name is null"}},
    {"init-window-bad-size", {"q4v_InitWindow", "0 x -1", "768 x 512"}},
    {"main-start-in-init", {"q4v_MainStart: called again", "ignored"}},
    {"main-start-from-key", {"q4v_MainStart: called again", "ignored"}, "m"},
    {"main-start-again", {"q4v_MainStart: called again", "ignored"}},
    // Calls once the loop is over: from the exit function and after
    // q4v_MainStart has returned.
    {"switch-in-exit", {"q4v_CreateSwitch: called after the main loop ended", "ignored"}},
    {"key-after-loop", {"q4v_SetKeyAction: called after the main loop ended", "ignored"}},
    {"material-after-loop", {"q4v_Material: called after the main loop ended", "ignored"}},
    {"perspective-after-loop", {"q4v_SetPerspective: called after the main loop ended", "ignored"}},
    // A key bound twice: the last binding wins.
    {"key-bound-twice", {"q4v_SetKeyAction: key k was already bound", "last binding wins"}, "k"},
    // The newer operations: null labels, pointers and names, bad counts, a
    // choice outside its names, an unknown special key, a label outside the
    // draw function.
    {"button-null-label", {"q4v_CreateButton:", "label is null", "ignored"}},
    {"button-null-action", {"q4v_CreateButton:", "action is null", "ignored"}},
    {"colour-null-label", {"q4v_CreateColor:", "label is null", "ignored"}},
    {"colour-null-variable", {"q4v_CreateColor:", "colour pointer is null", "ignored"}},
    {"choice-null-variable", {"q4v_CreateChoice:", "variable pointer is null", "ignored"}},
    {"choice-null-names", {"q4v_CreateChoice:", "names is null", "ignored"}},
    {"choice-null-name", {"q4v_CreateChoice:", "a name is null", "ignored"}},
    {"choice-count-zero", {"q4v_CreateChoice:", "count 0 is not positive", "ignored"}},
    {"choice-out-of-range",
     {"q4v_CreateChoice: \"shape\"", "value 5 is outside 0..1", "shows as 1"}},
    {"value_d-null-variable", {"q4v_CreateValue_d:", "variable pointer is null", "ignored"}},
    {"value_i-empty-label", {"q4v_CreateValue_i:", "label is empty", "ignored"}},
    {"change-null-variable", {"q4v_SetChangeFunction:", "variable pointer is null", "ignored"}},
    {"background-nan", {"q4v_SetBackground:", "not a finite number", "ignored"}},
    {"special-key-unknown", {"q4v_SetSpecialKeyAction:", "key 97", "Q4V_KEY_", "ignored"}},
    {"click-point-null", {"q4v_GetClickPoint:", "point is null", "ignored"}},
    {"text-null-point", {"q4v_DrawText:", "point is null", "ignored"}},
    {"text-null-text", {"q4v_DrawText:", "text is null", "ignored"}},
    {"text-outside-draw", {"q4v_DrawText: called outside the draw function", "ignored"}},
    {"ramp-null", {"q4v_FillColorRamp:", "colour array is null", "ignored"}},
    {"ramp-count-zero", {"q4v_FillColorRamp:", "count 0 is not positive", "ignored"}},
    // Said once, though made at every frame or silent before: labels past
    // the limit, values no control can show, a change function no control
    // runs, two controls of one label.
    {"text-too-many", {"q4v_DrawText: more than 10000 labels in one frame", "not drawn"}},
    {"colour-nan", {"the colour \"shade\" holds a G that is not a number", "shows 0"}},
    {"scroll-nan", {"scrollbar \"level\" is not a number", "shows 0"}},
    {"change-unbound", {"q4v_SetChangeFunction: no control is bound", "never runs"}},
    {"same-label", {"two controls are labelled \"size\"", "names the later one size#2"}},
    {"ray-outside-pointer",
     {"q4v_GetPointerRay: called outside the pointer and click functions", "ignored"}},
    {"point-outside-pointer",
     {"q4v_GetPointerPoint: called outside the pointer and click functions", "ignored"}},
    {"pixel-outside-pointer",
     {"q4v_GetPointerPixel: called outside the pointer and click functions", "ignored"}},
    {"pick-name-outside-pointer",
     {"q4v_GetPickName: called outside the pointer and click functions", "ignored"}},
    {"set-pick-name-outside-draw",
     {"q4v_SetPickName: called outside the draw function", "ignored"}},
    {"text-at-outside-overlay",
     {"q4v_DrawTextAt: called outside the overlay and draw functions", "ignored"}},
    {"text-at-null-text", {"q4v_DrawTextAt:", "text is null", "ignored"}},
    {"key-down-unknown", {"q4v_IsKeyDown:", "key 300", "Q4V_SPECIAL", "ignored"}},
    {"key-down-negative", {"q4v_IsKeyDown:", "key -5", "ignored"}},
    {"request-frame-after-loop", {"q4v_RequestFrame: called after the main loop ended", "ignored"}},
    {"pointer-after-loop", {"q4v_SetPointerFunction: called after the main loop ended", "ignored"}},
    {"overlay-after-loop", {"q4v_SetOverlayFunction: called after the main loop ended", "ignored"}},
};

INSTANTIATE_TEST_SUITE_P(WithTheWindowOpen, Misuse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// What the cases above cannot tell from the line alone.
TEST(MisuseEffects, TheLastBindingOfAKeyIsTheOneThatRuns) {
    ProbeRun r = run_probe("key-bound-twice", "k");
    EXPECT_EQ(field(r.report, "k"), "2") << r.report;
    ProbeRun plain = run_probe("none", "k");
    EXPECT_EQ(field(plain.report, "k"), "0") << plain.report;
    EXPECT_EQ(plain.err, "");
}

TEST(MisuseEffects, ASecondMainStartReturnsOneAndTheFirstGoesOn) {
    ProbeRun nested = run_probe("main-start-from-key", "m");
    EXPECT_EQ(field(nested.report, "nested"), "1") << nested.report;
    EXPECT_EQ(nested.status, 0);
    ProbeRun again = run_probe("main-start-again", "");
    EXPECT_NE(again.out.find("probe again=1\n"), std::string::npos) << again.out;
    EXPECT_EQ(again.status, 0);
}

TEST(MisuseEffects, ABadWindowSizeOpensTheDefaultSize) {
    ProbeRun r = run_probe("init-window-bad-size", "");
    EXPECT_EQ(r.width, 768);
    EXPECT_EQ(r.height, 512);
}

// Far more controls than the toolkit takes: the first refused creation says
// so, the same line is not repeated for the thousands after it, the ones it
// took all work, and the program stays usable.
TEST(MisuseEffects, FarTooManyControlsAreRefusedBeyondTheLimit) {
    for (const char *name : {"many-switches", "many-scrollbars"}) {
        SCOPED_TRACE(name);
        ProbeRun r = run_probe(name, "");
        ASSERT_FALSE(r.report.empty()) << r.err;
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> err = lines(r.err);
        // Controls of one label are said first, once.
        if (!err.empty() && err[0].find("two controls are labelled") != std::string::npos)
            err.erase(err.begin());
        ASSERT_FALSE(err.empty());
        // "... more than N controls; call ignored": N is the limit.
        int limit = 0;
        size_t at = err[0].find("more than ");
        ASSERT_NE(at, std::string::npos) << err[0];
        limit = std::atoi(err[0].c_str() + at + 10);
        ASSERT_GT(limit, 3);
        ASSERT_LT(limit, 5000 + 3);  // the probe's own three controls count too
        EXPECT_EQ(err[0].rfind(kPrefix, 0), 0u) << err[0];
        EXPECT_EQ(err.size(), 1u) << r.err.substr(0, 2000);
    }
}

// A wrong call made in every frame is refused every time, says so once
// rather than at every frame, and nothing else goes wrong.
TEST(MisuseEffects, AWrongCallInEveryFrameSaysSoOnce) {
    ProbeRun r = run_probe("material-null-every-frame", "", 1000);
    ASSERT_FALSE(r.report.empty()) << r.err;
    EXPECT_EQ(r.status, 0);
    long frames = 0;
    for (const std::string &l : lines(r.out))
        if (l.rfind("probe frames=", 0) == 0) frames = std::atol(l.c_str() + 13);
    EXPECT_GT(frames, 30) << r.out;
    std::vector<std::string> err = lines(r.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], std::string(kPrefix) + "q4v_Material: the colour is null; call ignored");
    EXPECT_EQ(err.size(), 1u) << r.err.substr(0, 2000);
}

}  // namespace
