// The scrollbar's position along its track, over every finite range, and
// the cut of over-long texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "scroll.h"
#include "text.h"

using namespace q4v;

namespace {

Control bar(double min, double max, bool is_int = false) {
    Control c;
    c.kind = ControlKind::ScrollH;
    c.min = min;
    c.max = max;
    c.is_int = is_int;
    return c;
}

}  // namespace

// The ends are min and max exactly, the middle is half way, and a value
// maps to its position and back, even where max - min overflows.
TEST(ScrollPosition, EveryFiniteRangeMapsBothWays) {
    struct Case {
        double min, max;
    } cases[] = {{0, 1},           {-1, 3},         {0, 0.0004},
                 {0, 1e300},       {-1e308, 1e308}, {-DBL_MAX, DBL_MAX},
                 {1e-300, 2e-300}, {-5, -4}};
    for (const Case &r : cases) {
        Control c = bar(r.min, r.max);
        SCOPED_TRACE(std::to_string(r.min) + " .. " + std::to_string(r.max));
        EXPECT_EQ(value_at(c, 0.0), r.min);
        EXPECT_EQ(value_at(c, 1.0), r.max);
        EXPECT_EQ(value_at(c, -0.5), r.min);
        EXPECT_EQ(value_at(c, 7.0), r.max);
        EXPECT_EQ(position_of(c, r.min), 0.0);
        EXPECT_EQ(position_of(c, r.max), 1.0);
        for (double t : {0.1, 0.25, 0.5, 0.9}) {
            double v = value_at(c, t);
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, r.min);
            EXPECT_LE(v, r.max);
            EXPECT_NEAR(position_of(c, v), t, 1e-12) << t;
        }
    }
}

// Values outside the range, and NaN, sit at an end.
TEST(ScrollPosition, ValuesOutsideTheRangeSitAtAnEnd) {
    Control c = bar(-1e308, 1e308);
    EXPECT_EQ(position_of(c, INFINITY), 1.0);
    EXPECT_EQ(position_of(c, -INFINITY), 0.0);
    EXPECT_EQ(position_of(c, NAN), 0.0);
    EXPECT_EQ(position_of(bar(0, 1), 2.0), 1.0);
}

// A quarter of 0..0.0004 is 0.0001, not the 0 that three decimals show.
TEST(ScrollPosition, TinyRangesAreNotRoundedAway) {
    Control c = bar(0, 0.0004);
    EXPECT_DOUBLE_EQ(value_at(c, 0.25), 0.0001);
    EXPECT_EQ(value_text(c, 0.0001), "0.0001");
}

// Arrow steps over a range whose span overflows are still a hundredth.
TEST(ScrollPosition, StepsOverTheWidestRangeStayFinite) {
    Control c = bar(-1e308, 1e308);
    double v = step_value(c, 0.0, 1, StepSize::Normal);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_DOUBLE_EQ(v, 2e306);
}

// The shown text keeps the usual decimals for usual ranges, and stays
// short for huge or tiny ones.
TEST(ScrollText, ShowsAReadableNumber) {
    struct Case {
        double min, max, v;
        bool is_int;
        const char *text;
    } cases[] = {
        {0, 1, 0.5, false, "0.500"},    {-1, 3, 0.25, false, "0.250"},
        {-1, 9, 0.25, false, "0.25"},   {0, 360, 90, false, "90.0"},
        {3, 100, 50, true, "50"},       {0, 1e300, 1e300, false, "1e+300"},
        {-1e308, 1e308, 0, false, "0"}, {0, 0.0004, 0.0002, false, "0.0002"},
    };
    for (const Case &c : cases) {
        Control ctl = bar(c.min, c.max, c.is_int);
        EXPECT_EQ(value_text(ctl, c.v), c.text) << c.min << " .. " << c.max;
    }
}

TEST(CutText, CutsLongTextsAtACharacterBoundary) {
    EXPECT_EQ(cut_text("short", 10), "short");
    EXPECT_EQ(cut_text("0123456789", 10), "0123456789");
    EXPECT_EQ(cut_text("0123456789a", 10), "0123456...");
    // "é" is two bytes: never split.
    std::string accents;
    for (int i = 0; i < 10; ++i) accents += "\xc3\xa9";
    std::string cut = cut_text(accents, 10);
    EXPECT_LE(cut.size(), 10u);
    EXPECT_EQ(cut, "\xc3\xa9\xc3\xa9\xc3\xa9...");
    EXPECT_EQ(cut_text(std::string(5000, 'x')).size(), kMaxShownText);
}
