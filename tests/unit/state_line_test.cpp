// The state line without a window: what it writes, that it reads back to
// the same values, and what each malformed part gives.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "change.h"
#include "state.h"
#include "state_line.h"

namespace q4v {
namespace {

// A program's controls over variables of the test's own.
struct Program {
    int on = 1, off = 0, n = 50;
    // third has no finite binary form and tiny is far below 1, so both need the line to carry
    // enough digits or an exponent.
    double ray = 0.66, third = 1.0 / 3, tiny = 1e-300, first = 0.25, second = 0.75, dee = 2.5;
    // The components are floats and are written as such: 0.1f appears as 0.1, not as the longer
    // digits it has when widened to a double.
    Color tint{0.1f, 0.5f, 1.0f, 0.25f};
    int shape = 1;
    double shown = 7;
    // These hold pointers to the members above, so a copied Program would have controls that still
    // change the first one's variables.
    std::vector<Control> controls;

    // Pass iv for a whole number, dv for a real one, or null for both when the control keeps its
    // value elsewhere; is_int follows from iv. The control is copied into the list, so a colour,
    // names or an action are set afterwards through controls.back().
    void add(ControlKind kind, const std::string &label, int *iv, double *dv, double min,
             double max) {
        Control c;
        c.kind = kind;
        c.label = label;
        c.ivar = iv;
        c.dvar = dv;
        c.is_int = iv != nullptr;
        c.min = min;
        c.max = max;
        controls.push_back(c);
    }
    // The order of these calls is the order of the values in the line, and it numbers equal
    // labels: the second "dup" is written dup#2.
    Program() {
        add(ControlKind::Switch, "teapot", &on, nullptr, 0, 1);
        add(ControlKind::Switch, "torus ", &off, nullptr, 0, 1);
        add(ControlKind::ScrollV, "n", &n, nullptr, 3, 100);
        add(ControlKind::ScrollV, "ray", nullptr, &ray, 0.1, 2);
        add(ControlKind::ScrollH, "r\xc3\xa9solution", nullptr, &third, 0, 1);
        add(ControlKind::ScrollH, "say \"hi\" \\ now", nullptr, &tiny, 0, 1);
        add(ControlKind::ScrollH, "dup", nullptr, &first, 0, 1);
        add(ControlKind::ScrollH, "dup", nullptr, &second, 0, 1);
        add(ControlKind::ScrollV, "d", nullptr, &dee, 0, 10);  // a toolkit field's name
        add(ControlKind::Colour, "tint", nullptr, nullptr, 0, 1);
        controls.back().colour = &tint;
        add(ControlKind::Choice, "shape", &shape, nullptr, 0, 2);
        controls.back().names = {"cube", "ball", "cone ahead"};
        // A button and a read-only value hold nothing the line keeps.
        add(ControlKind::Button, "reset", nullptr, nullptr, 0, 1);
        controls.back().action = [] {};
        add(ControlKind::Value, "frame time", nullptr, nullptr, 0, 1);
        controls.back().shown_d = &shown;
    }
};

// A view with d=6, the value later tests look for to see that a line left the camera alone.
ToolkitState camera() {
    ToolkitState t;
    t.view = View{{1, -2, 0.5}, 0.1, 0.7853981633974483, 6, 40};
    return t;
}

TEST(StateLine, WritesCameraTogglesAndEveryValue) {
    Program p;
    ToolkitState t = camera();
    t.paused = true;
    // The camera and the two toolkit flags come first, then the controls in order. A label is
    // quoted when it holds blanks, quotes or bytes outside ASCII, and also when it is a toolkit
    // field's name: "d" in quotes is the control, bare d the camera's distance.
    EXPECT_EQ(format_state(t, p.controls),
              "state camera target=1,-2,0.5 theta=0.1 phi=0.7853981633974483 d=6 fovy=40 "
              "hidden=0 paused=1 teapot=1 \"torus \"=0 n=50 ray=0.66 "
              "\"r\xc3\xa9solution\"=0.3333333333333333 \"say \\\"hi\\\" \\\\ now\"=1e-300 "
              "dup=0.25 dup#2=0.75 \"d\"=2.5 tint=0.1,0.5,1,0.25 shape=1");
}

TEST(StateLine, ReadsBackToTheSameValues) {
    Program written;
    written.on = 0;
    written.n = 97;
    written.ray = 1.2345678901234567;
    // This sum is 0.30000000000000004, not 0.3, so a line that rounds would be caught below.
    written.third = 0.1 + 0.2;
    written.second = 0.5;
    written.dee = 9.75;
    written.tint = Color{0.3f, 0.0f, 0.123456789f, 1.0f};
    written.shape = 2;
    ToolkitState t = camera();
    t.controls_hidden = true;
    std::string line = "showcase: " + format_state(t, written.controls);

    Program read;  // starts from other values
    // The starting toolkit state is a default one, so the view and the hidden flag found
    // afterwards must have come from the line.
    ParsedState parsed = parse_state(line, read.controls, ToolkitState{});
    EXPECT_TRUE(parsed.recognised);
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front().name;
    EXPECT_TRUE(parsed.camera_set);
    // Parsing yields a list of assignments, and apply_assignment carries each one out on the
    // controls; the camera and flags come back in parsed.toolkit instead.
    for (const Assignment &a : parsed.assignments) apply_assignment(read.controls, a);
    // Of 13 controls, 11 are assigned.
    EXPECT_EQ(parsed.assignments.size(), read.controls.size() - 2);  // not the button, the value
    // Writing both sides again compares all the kept values at once, camera included; the checks
    // that follow look at the variables themselves.
    EXPECT_EQ(format_state(parsed.toolkit, read.controls), format_state(t, written.controls));
    EXPECT_EQ(read.ray, written.ray);
    EXPECT_EQ(read.third, 0.1 + 0.2);
    EXPECT_EQ(read.first, 0.25);
    EXPECT_EQ(read.second, 0.5);
    EXPECT_EQ(read.dee, 9.75);
    EXPECT_EQ(read.tint.r, 0.3f);
    EXPECT_EQ(read.tint.g, 0.0f);
    EXPECT_EQ(read.tint.b, 0.123456789f);
    EXPECT_EQ(read.tint.a, 1.0f);
    EXPECT_EQ(read.shape, 2);
    EXPECT_TRUE(parsed.toolkit.controls_hidden);
}

TEST(StateLine, CameraLineAndPartsOfALineApply) {
    Program p;
    ToolkitState now = camera();
    ParsedState c =
        parse_state("bistro: camera target=0,0,0 theta=0 phi=0.785 d=15 fovy=40", p.controls, now);
    EXPECT_TRUE(c.recognised && c.camera_set && c.errors.empty());
    EXPECT_EQ(c.toolkit.view.d, 15);
    EXPECT_EQ(c.toolkit.view.target.x, 0);

    // Without "state", bare names find labels padded with blanks.
    ParsedState s = parse_state("torus=1 ray=2 paused=1", p.controls, now);
    EXPECT_TRUE(s.recognised);
    EXPECT_FALSE(s.camera_set);
    // paused belongs to the toolkit, so it is not among the assignments: three parts give only
    // two.
    EXPECT_TRUE(s.toolkit.paused);
    EXPECT_EQ(s.toolkit.view.d, 6);  // left as it was
    ASSERT_EQ(s.assignments.size(), 2u);
    for (const Assignment &a : s.assignments) apply_assignment(p.controls, a);
    EXPECT_EQ(p.off, 1);
    // 2 is the control's maximum, so the upper end of the range is allowed.
    EXPECT_EQ(p.ray, 2);
}

// One malformed part per row: what is said of it, and the rest still applies.
TEST(StateLine, EachBadPartGivesOneErrorAndTheRestApplies) {
    // Some results are easy to mistake. A quoted name must match the label exactly, so "teapot "
    // in quotes is unknown though a bare name may lack the padding. A switch set to 2 is the wrong
    // kind, not out of range, and so is -1e400, which no finite double can hold. Bare d is the
    // camera's, so d=0 never reaches the control of that name.
    const struct {
        const char *part;
        StateProblem problem;
        const char *name;  // as the error names it
    } rows[] = {
        {"nosuch=1", StateProblem::Unknown, "nosuch"},
        {"\"teapot \"=1", StateProblem::Unknown, "\"teapot \""},
        {"dup#3=0.5", StateProblem::Unknown, "dup#3"},
        {"teapot=2", StateProblem::WrongKind, "teapot"},
        {"teapot=\"1\"", StateProblem::WrongKind, "teapot"},
        {"n=3.5", StateProblem::WrongKind, "n"},
        {"ray=big", StateProblem::WrongKind, "ray"},
        {"ray=nan", StateProblem::WrongKind, "ray"},
        {"ray=inf", StateProblem::WrongKind, "ray"},
        {"ray=", StateProblem::WrongKind, "ray"},
        {"ray=7", StateProblem::OutOfRange, "ray"},
        {"n=101", StateProblem::OutOfRange, "n"},
        {"ray=-1e400", StateProblem::WrongKind, "ray"},
        {"d=0", StateProblem::WrongKind, "d"},
        {"fovy=180", StateProblem::WrongKind, "fovy"},
        {"target=1,2", StateProblem::WrongKind, "target"},
        {"hidden=yes", StateProblem::WrongKind, "hidden"},
        {"ray", StateProblem::Unreadable, "ray"},
        {"=1", StateProblem::Unreadable, "=1"},
        {"\"open=1", StateProblem::Unreadable, "\"open=1"},
        {"\"a\\q\"=1", StateProblem::Unreadable, "\"a\\q\"=1"},
        {"ray#0=1", StateProblem::Unreadable, "ray#0=1"},
        {"ray#=1", StateProblem::Unreadable, "ray#=1"},
        {"ra\"y=1", StateProblem::Unreadable, "ra\"y=1"},
        {"ray=1\"", StateProblem::Unreadable, "ray=1\""},
        {"\"ray\"x=1", StateProblem::Unreadable, "\"ray\"x=1"},
        {"tint=1,1,1", StateProblem::WrongKind, "tint"},
        {"tint=1,1,1,1,1", StateProblem::WrongKind, "tint"},
        {"tint=0,0,red,1", StateProblem::WrongKind, "tint"},
        {"tint=\"0,0,0,1\"", StateProblem::WrongKind, "tint"},
        {"tint=0,0,1.5,1", StateProblem::OutOfRange, "tint"},
        {"tint=0,-0.1,0,1", StateProblem::OutOfRange, "tint"},
        {"shape=3", StateProblem::OutOfRange, "shape"},
        {"shape=1.5", StateProblem::WrongKind, "shape"},
        {"shape=sphere", StateProblem::WrongKind, "shape"},
        {"shape=\"1\"", StateProblem::WrongKind, "shape"},
        {"reset=1", StateProblem::Button, "reset"},
        {"\"frame time\"=3", StateProblem::ReadOnly, "\"frame time\""},
        {"\"frame time \"=3", StateProblem::Unknown, "\"frame time \""},
    };
    for (const auto &row : rows) {
        Program p;
        // Good parts stand on both sides of the bad one, so an open quote that swallowed the rest
        // of the line would lose alf and dup#2.
        std::string line = std::string("state teapot=0 ") + row.part + " alf=1 dup#2=0.5 ";
        ParsedState s = parse_state(line, p.controls, camera());
        ASSERT_EQ(s.errors.size(), 2u) << row.part;
        // alf is not one of this program's labels: always the second error.
        EXPECT_EQ(s.errors[0].problem, row.problem) << row.part;
        EXPECT_EQ(s.errors[0].name, row.name) << row.part;
        EXPECT_EQ(s.errors[1].name, "alf") << row.part;
        for (const Assignment &a : s.assignments) apply_assignment(p.controls, a);
        // on starts at 1 and second at 0.75, so these two values show that the parts before and
        // after the bad one were applied.
        EXPECT_EQ(p.on, 0) << row.part;
        EXPECT_EQ(p.second, 0.5) << row.part;
        // A value out of range is dropped, not moved to the nearest limit: ray=7 leaves 0.66, not
        // 2.
        EXPECT_EQ(p.ray, 0.66) << row.part;
        EXPECT_EQ(p.n, 50) << row.part;
        EXPECT_EQ(s.toolkit.view.d, 6) << row.part;
        // A colour is refused as a whole: in tint=0,-0.1,0,1 only green is wrong, yet blue stays 1
        // and does not become 0.
        EXPECT_EQ(p.tint.b, 1.0f) << row.part;
        EXPECT_EQ(p.shape, 1) << row.part;
    }
}

// A choice reads its index or one of its names, quoted when the name must
// be; a colour is four components. What they write is a change made
// through a control: the program's change functions run for it.
TEST(StateLine, ChoicesByNameAndColoursAreChangesOfTheirControls) {
    const struct {
        const char *part;
        int shape;
    } rows[] = {{"shape=0", 0},
                {"shape=cube", 0},
                {"shape=\"cube\"", 0},
                {"shape=2", 2},
                {"shape=\"cone ahead\"", 2}};
    for (const auto &row : rows) {
        Program p;
        // Clears the change left by the row before, whose variable no longer exists. shape starts
        // at 1 and no row asks for 1, so every row is a real change.
        reset_state();
        ParsedState s = parse_state(row.part, p.controls, camera());
        ASSERT_TRUE(s.errors.empty()) << row.part << ": " << s.errors.front().expected;
        for (const Assignment &a : s.assignments) apply_assignment(p.controls, a);
        EXPECT_EQ(p.shape, row.shape) << row.part;
        // A change is recorded by the address of the control's variable.
        EXPECT_EQ(changes_pending(), (std::vector<const void *>{&p.shape})) << row.part;
    }
    Program p;
    reset_state();
    ParsedState s = parse_state("tint=0.1,0.5,1,0.25 shape=1", p.controls, camera());
    for (const Assignment &a : s.assignments) apply_assignment(p.controls, a);
    // Assigning the value a variable already has records no change, so change functions have
    // nothing to run for.
    EXPECT_TRUE(changes_pending().empty()) << "nothing moved, nothing changed";
    s = parse_state("tint=0.1,0.5,0,0.25", p.controls, camera());
    for (const Assignment &a : s.assignments) apply_assignment(p.controls, a);
    EXPECT_EQ(p.tint.b, 0.0f);
    // Only blue moved, but the change is recorded once, for the whole colour.
    EXPECT_EQ(changes_pending(), (std::vector<const void *>{&p.tint}));
    // Drops the recorded address of p.tint before p goes out of scope.
    reset_state();
}

// Lines of many quotes, as a paste of anything may hold, read in time
// proportional to their length: each is read in a small part of a second
// here, where a reading that went back over the line at each quote took
// tens of seconds.
TEST(StateLine, LinesOfManyQuotesReadInLinearTime) {
    Program p;
    // Each unit leaves quotes open, escaped or in the middle of a name. The first gives 200000
    // quotes in 400000 bytes, and going on to the end of the line from each would take some 40
    // billion steps.
    const std::string units[] = {"\"\\", "a\"", "\"\\\"", "x=\"\\", "\"a\"b \"", "=\"\\\"\\"};
    for (const std::string &unit : units) {
        std::string line;
        while (line.size() < 400000) line += unit;
        auto start = std::chrono::steady_clock::now();
        ParsedState s = parse_state(line, p.controls, camera());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu bytes of \"%s\": %.4f s, %zu errors\n", line.size(), unit.c_str(), seconds,
                    s.errors.size());
        EXPECT_LT(seconds, 5.0) << unit;
        // Errors must be reported, so a parser that is quick because it gives up in silence fails
        // here.
        EXPECT_FALSE(s.errors.empty()) << unit;
    }
}

TEST(StateLine, TextThatIsNoStateLineIsNotRecognised) {
    Program p;
    // An equals sign is not enough: without the word state or camera, at least one name has to be
    // known, as torus was above.
    for (const char *text : {"hello world", "", "nosuch=1", "http://example.org/?a=b"}) {
        ParsedState s = parse_state(text, p.controls, camera());
        EXPECT_FALSE(s.recognised) << text;
        EXPECT_TRUE(s.assignments.empty()) << text;
    }
}

}  // namespace
}  // namespace q4v
