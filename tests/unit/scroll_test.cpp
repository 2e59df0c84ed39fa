/*
 * Checks the arithmetic behind a scrollbar, with no window. A Control describes the range, the
 * kind of number and the program's variable. A new value passes through admit, which fits it to
 * the range, before write_value stores it; read_value fetches it back, and step_value works out
 * where a step leads. The last test covers the number formats that check_format accepts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scroll.h"

using namespace q4v;

namespace {
Control make(bool is_int, double min, double max, double factor = 1.0) {
    Control c;
    c.kind = ControlKind::ScrollV;
    c.is_int = is_int;
    c.min = min;
    c.max = max;
    c.factor = factor;
    return c;
}
}  // namespace

TEST(Scroll, WritesStayWithinTheRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool is_int;
        double min, max, in, out;
    } cases[] = {
        {false, 0.1, 2.0, 0.66, 0.66}, {false, 0.1, 2.0, -5, 0.1}, {false, 0.1, 2.0, 7, 2.0},
        {false, 0, 360, nan, 0},       {true, 3, 100, 50.4, 50},   {true, 3, 100, 50.5, 51},
        {true, 3, 100, 2.2, 3},        {true, 3, 100, 1e9, 100},   {true, 3, 100, -1e9, 3},
    };
    // NaN lands on the minimum, and an int is rounded with halves going up, so 50.5 becomes 51.
    // The int result also stays in range: 2.2 gives 3, not 2.
    for (const Case &c : cases) {
        Control ctl = make(c.is_int, c.min, c.max);
        EXPECT_DOUBLE_EQ(admit(ctl, c.in), c.out) << c.in;
    }
}

TEST(Scroll, StepsAreAHundredthOfTheRangeAndIntsStayWhole) {
    Control d = make(false, 0, 1);
    const StepSize fine = StepSize::Fine, normal = StepSize::Normal, coarse = StepSize::Coarse;
    // A normal step here is 0.01, a coarse one ten times that and a fine one a tenth of it.
    EXPECT_NEAR(step_value(d, 0.5, 1, normal), 0.51, 1e-12);
    EXPECT_NEAR(step_value(d, 0.5, -1, coarse), 0.4, 1e-12);
    EXPECT_NEAR(step_value(d, 0.5, 1, fine), 0.501, 1e-12);
    EXPECT_DOUBLE_EQ(step_value(d, 0.995, 1, normal), 1.0);
    EXPECT_DOUBLE_EQ(step_value(d, 0.0, -3, coarse), 0.0);

    // A hundredth of 97 is 0.97, so a normal step reaches 50.97, shown as 51, and a coarse one
    // 59.7, so 60. A fine step of 0.097 would round back to 50, yet an int must still move by one.
    Control i = make(true, 3, 100);
    EXPECT_DOUBLE_EQ(step_value(i, 50, 1, normal), 51);
    EXPECT_DOUBLE_EQ(step_value(i, 50, 1, fine), 51);
    EXPECT_DOUBLE_EQ(step_value(i, 50, 1, coarse), 60);
    EXPECT_DOUBLE_EQ(step_value(i, 99, 1, coarse), 100);

    Control slow = make(false, 0, 360, 0.1);
    // The factor scales the step: 360 / 100 * 0.1 = 0.36.
    EXPECT_NEAR(step_value(slow, 10, 1, normal), 10.36, 1e-12);
}

TEST(Scroll, ReadsAndWritesTheProgramsVariable) {
    int n = 50;
    double r = 0.66;
    Control ci = make(true, 3, 100);
    // The control points at the test's own variable, through ivar for an int and dvar for a
    // double, so writes show up in n and r.
    ci.ivar = &n;
    Control cd = make(false, 0.1, 2.0);
    cd.dvar = &r;
    EXPECT_DOUBLE_EQ(read_value(ci), 50);
    EXPECT_DOUBLE_EQ(read_value(cd), 0.66);
    write_value(ci, admit(ci, 99.7));
    write_value(cd, admit(cd, 1.25));
    EXPECT_EQ(n, 100);
    EXPECT_DOUBLE_EQ(r, 1.25);
    // Out-of-range values the program set itself are shown clamped, not rewritten.
    r = 5.0;
    EXPECT_DOUBLE_EQ(clamp_value(cd, read_value(cd)), 2.0);
    EXPECT_DOUBLE_EQ(r, 5.0);
}

// A number format is taken, or refused with the reason the message shows.
TEST(Scroll, AFormatIsTakenOrRefusedWithItsReason) {
    struct {
        const char *format;
        bool integer;
        const char *reason;  // empty: taken
    } rows[] = {
        {"%.2f m", false, ""},
        {"%+05d%%", true, ""},
        {"%g", true, "%g does not suit an int (use %d or %i)"},
        {"%d", false, "%d does not suit a double (use %f, %e, %g or %a)"},
        {"50%", false, "it ends with a lone %"},
        {"%123f", false, "its width has more than two digits"},
        {"%.123f", false, "its precision has more than two digits"},
        {"%5.", false, "its conversion is cut short"},
        {"metres", false, "it has no conversion"},
        {"%f of %f", false, "it has more than one conversion"},
    };
    for (const auto &row : rows) {
        // "%%" is literal text, not a second conversion. "50%" ends right at its percent sign,
        // whereas "%5." has begun a conversion but lacks its letter, so their reasons differ.
        Outcome taken = check_format(row.format, row.integer);
        EXPECT_EQ(taken.ok(), !*row.reason) << row.format;
        EXPECT_EQ(taken.reason(), row.reason) << row.format;
    }
}
