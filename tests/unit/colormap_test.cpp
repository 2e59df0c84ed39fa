/*
 * Checks two colour scales: hue_color, which spreads n hues round the colour circle, and
 * ramp_color, which runs from dark to light over 0 to 1. Each result is measured by a formula
 * written out here, hue_of for the circle and luminance for the ramp, so the tests judge the
 * colours without a table of expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "colormap.h"

using q4v::hue_color;

namespace {
// The hue of a fully saturated colour, in turns (0 to 1).
double hue_of(const Color &c) {
    // The channels must differ, since a grey makes d zero. Pure green gives (0 - 0) / 1 + 2 = 2
    // sixths, a third of a turn.
    double r = c.r, g = c.g, b = c.b;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    double h;
    if (mx == r)
        h = std::fmod((g - b) / d, 6.0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5, which becomes 5.5
    // sixths.
    if (h < 0) h += 6;
    return h / 6;
}
}  // namespace

TEST(ColorMap, EvenlySpacedDistinctHues) {
    for (int n : {1, 2, 3, 6, 7, 25, 256}) {
        std::set<std::tuple<float, float, float>> seen;
        for (int i = 0; i < n; ++i) {
            Color c = hue_color(i, n);
            EXPECT_FLOAT_EQ(c.a, 1.0f);
            EXPECT_FLOAT_EQ(std::max({c.r, c.g, c.b}), 1.0f) << "full value";
            EXPECT_FLOAT_EQ(std::min({c.r, c.g, c.b}), 0.0f) << "full saturation";
            // Dividing by n, not n - 1, keeps the last hue from coming back to red: the last of 6
            // is at 5/6.
            EXPECT_NEAR(hue_of(c), static_cast<double>(i) / n, 1e-6) << i << " of " << n;
            seen.insert({c.r, c.g, c.b});
        }
        // The set drops exact duplicates, so a full count means that no two colours are equal.
        EXPECT_EQ(static_cast<int>(seen.size()), n);
    }
}

TEST(ColorMap, StartsAtRedAndPassesThePrimaries) {
    Color red = hue_color(0, 6), green = hue_color(2, 6), blue = hue_color(4, 6);
    EXPECT_EQ(std::make_tuple(red.r, red.g, red.b), std::make_tuple(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(std::make_tuple(green.r, green.g, green.b), std::make_tuple(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(std::make_tuple(blue.r, blue.g, blue.b), std::make_tuple(0.0f, 0.0f, 1.0f));
}

namespace {
// Relative luminance of an sRGB colour.
double luminance(const Color &c) {
    // The weights apply to linear light, so the sRGB curve is undone first: 0.5 becomes about
    // 0.214.
    auto lin = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
}  // namespace

// The sequential ramp: dark to light, luminance strictly rising however
// finely it is sampled, every colour a displayable one with alpha 1.
TEST(ColorRamp, LuminanceRisesStrictlyFromDarkToLight) {
    using q4v::ramp_color;
    EXPECT_LT(luminance(ramp_color(0)), 0.03);
    EXPECT_GT(luminance(ramp_color(1)), 0.7);
    for (int n : {2, 3, 9, 64, 1000, 100000}) {
        SCOPED_TRACE(n);
        double last = -1;
        for (int i = 0; i < n; ++i) {
            // Both ends are sampled, so n must be at least 2.
            Color c = ramp_color(static_cast<double>(i) / (n - 1));
            for (float v : {c.r, c.g, c.b}) {
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
            EXPECT_EQ(c.a, 1.0f);
            double l = luminance(c);
            ASSERT_GT(l, last) << "colour " << i;
            last = l;
        }
    }
}
