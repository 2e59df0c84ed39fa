// Labels and help texts as a user sees them, in a real X server with real
// input on labels_probe: labels in Greek, Cyrillic, signs and arrows show
// as themselves, a character the font lacks shows a mark and is said once,
// a long label is cut with an ellipsis and whole in its tooltip, which
// stays inside the window, the help fits the window, sixty controls share
// any window without two panels overlapping, and a scrollbar that took the
// arrow keys shows it and gives them back when the pointer leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef LABELS_PROBE
#error "LABELS_PROBE must name the probe program"
#endif

namespace {

using xh::Image;
using xh::Rgb;

const std::string kFont = FONT_FILE;
constexpr float kTextPx = 15;

// Texts of the scripts a course labels its controls with.
struct Script {
    const char *name, *text;
};
const Script kScripts[] = {
    {"greek", "\u03b8 \u03c6 \u03b1 \u0394 \u03bb"},
    {"cyrillic", "\u0416\u0443\u043a \u0449\u0438\u0442"},
    {"signs", "\u20ac \u221a \u2211 \u221e \u2014"},
    {"arrows", "\u2190 \u2192 \u2191 \u2193 \u21d2"},
};

// As many "?" as the text has characters: what the labels showed when the
// font held ISO-8859-1 only.
std::string question_marks(const std::string &utf8) {
    std::string out;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) out += c == ' ' ? ' ' : '?';
    return out;
}

std::unique_ptr<xh::App> start(const std::vector<std::string> &args) {
    auto app = std::make_unique<xh::App>(LABELS_PROBE, args);
    EXPECT_TRUE(app->wait_window()) << app->err();
    return app;
}

bool neutral(Rgb c, int lo, int hi) {
    return std::abs(c.r - c.g) <= 3 && std::abs(c.g - c.b) <= 3 && c.r >= lo && c.r <= hi;
}

// The label rows of the switch panel, top to bottom: a row for each
// switch's box (Dear ImGui's frame colour) down the panel's left side,
// from the box's right edge to the middle of the window.
std::vector<Image> switch_rows(const Image &img, int below = -1) {
    if (below < 0) below = img.h;
    auto is_box = [&img](int y) {
        Rgb c = img.at(24, y);
        Rgb f = xh::imgui::kFrame;
        return std::abs(c.r - f.r) <= 8 && std::abs(c.g - f.g) <= 8 && std::abs(c.b - f.b) <= 8;
    };
    std::vector<Image> rows;
    for (int y = 0; y < below; ++y) {
        if (!is_box(y)) continue;
        int y0 = y;
        while (y < img.h && is_box(y)) ++y;
        rows.push_back(img.crop(40, y0 - 3, img.w / 2 - 40, y - y0 + 6));
    }
    return rows;
}

// Labels in each script show as that script: the text the label holds
// matches its row better than the same number of "?" and better than the
// other scripts, and its row differs from the row of "?" beside it.
TEST(Labels, ScriptsShowAsThemselves) {
    std::vector<std::string> args = {"bare"};
    for (const Script &s : kScripts) args.push_back(std::string("switch=") + s.text);
    for (const Script &s : kScripts) args.push_back("switch=" + question_marks(s.text));
    auto app = start(args);
    Image img = app->grab_settled();
    img.save_png(xh::artifact_path("scripts.png"));
    const int n = static_cast<int>(std::size(kScripts));
    std::vector<Image> rows = switch_rows(img);
    ASSERT_EQ(rows.size(), 2u * n);
    for (int i = 0; i < n; ++i) {
        const Script &s = kScripts[i];
        const Image &row = rows[i];
        double own = xh::locate_text(row, s.text, kFont, kTextPx).score;
        double marks = xh::locate_text(row, question_marks(s.text), kFont, kTextPx).score;
        EXPECT_GT(own, 0.7) << s.name;
        EXPECT_GT(own, marks + 0.15) << s.name << ": reads as \"?\"";
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            double other = xh::locate_text(row, kScripts[j].text, kFont, kTextPx).score;
            EXPECT_GT(own, other + 0.15) << s.name << " reads as " << kScripts[j].name;
            EXPECT_GT(row.diff(rows[j], 40), 40) << s.name << " looks like " << kScripts[j].name;
        }
        EXPECT_GT(row.diff(rows[n + i], 40), 40) << s.name << " looks like its \"?\"";
    }
}

// A character the font lacks shows as the replacement mark, and the one
// line that says so names its code point, however often it comes.
TEST(Labels, MissingCharacterShowsAMarkAndIsSaidOnce) {
    auto app = start({"bare", "help=\u4e2d too", "switch=\u4e2d x", "switch=\u4e2d\u4e2d y",
                      "scrollh=\U0001F600 z"});
    Image img = app->grab_settled();
    img.save_png(xh::artifact_path("missing.png"));
    std::vector<Image> rows = switch_rows(img, img.h / 2);  // the bar is at the bottom
    ASSERT_EQ(rows.size(), 2u);
    const Image &row = rows[0];
    double mark = xh::locate_text(row, "\ufffd x", kFont, kTextPx).score;
    EXPECT_GT(mark, 0.7);
    for (const char *alike : {"? x", "  x", "o x"})
        EXPECT_GT(mark, xh::locate_text(row, alike, kFont, kTextPx).score + 0.1) << alike;
    std::string err = app->err();
    std::regex cjk("U\\+4E2D"), face("U\\+1F600");
    auto said = [&err](const std::regex &r) {
        return std::distance(std::sregex_iterator(err.begin(), err.end(), r),
                             std::sregex_iterator());
    };
    EXPECT_EQ(said(cjk), 1) << err;
    EXPECT_EQ(said(face), 1) << err;
    EXPECT_EQ(err.find("U+0078"), std::string::npos) << err;
}

// Words "w00 w01 ..." up to about `length` characters, ending in `last`.
std::string words(size_t length, const std::string &last) {
    std::string out;
    for (int i = 0; out.size() + last.size() < length; ++i) {
        char w[8];
        std::snprintf(w, sizeof w, "w%02d ", i % 100);
        out += w;
    }
    return out + last;
}

// The box of pixels for which pred holds, inclusive; empty: x1 < x0.
template <class Pred>
std::array<int, 4> box(const Image &img, Pred pred) {
    std::array<int, 4> b{img.w, img.h, -1, -1};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (pred(img.at(x, y))) {
                b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
            }
    return b;
}

// A 300-character label of every kind of control is cut to its panel and
// ends with an ellipsis (a value's before its number, which shows whole);
// its tooltip shows it whole, wrapped inside the window, with the help.
TEST(Labels, LongLabelIsCutAndWholeInItsTooltip) {
    const std::string label = words(300, "zenith");
    const std::string help = words(300, "omega");
    for (const char *kind :
         {"switch", "scrollh", "scrollv", "colour", "choice", "value", "button"}) {
        SCOPED_TRACE(kind);
        auto app = start({"white", "help=" + help, std::string(kind) + "=" + label});
        Image img = app->grab_settled();
        img.save_png(xh::artifact_path(std::string(kind) + "-cut.png"));
        // Colours, choices, values and buttons stand in the switches'
        // panel; a colour's and a choice's label after their widgets, a
        // value's before its number, a button's on it.
        const std::string k = kind;
        bool is_widget = k == "colour" || k == "choice" || k == "value" || k == "button";
        bool is_switch = std::string(kind) == "switch" || is_widget;
        bool vertical = std::string(kind) == "scrollv";
        // The panel: the scene's white seen through the panels' grey.
        auto panel = [](Rgb c) { return neutral(c, 150, 190); };
        Image area = is_switch || vertical ? img.crop(0, 0, img.w, img.h / 2)
                                           : img.crop(0, img.h / 2, img.w, img.h / 2);
        std::array<int, 4> p = box(area, panel);
        ASSERT_LE(p[0], p[2]);
        EXPECT_LT(p[2], img.w - 4) << "the panel reaches the window's edge";
        if (vertical) {
            // A bar's column stays a sensible share of the window.
            EXPECT_LT(p[2] - p[0], img.w / 4) << "the label widens the bar's column";
            // Only the label's row: the bar below it has no white.
            area = img.crop(p[0], p[1], p[2] - p[0] + 1, 22);
            p = {0, 0, area.w - 1, area.h - 1};
        }
        // Its text ends with an ellipsis: the last glyph on the label's row.
        Image row = area.crop(p[0], p[1], p[2] - p[0] + 1, p[3] - p[1] + 1);
        // On a button's colour the dots' soft edges are less white.
        int light = k == "button" ? 195 : 235;
        auto white = [light](Rgb c) { return c.r > light && c.g > light && c.b > light; };
        std::array<int, 4> t = box(row, white);
        ASSERT_LE(t[0], t[2]);
        if (k == "value") {
            // The number, "5", is the last glyph: a run of columns with
            // white after a gap; the label's ellipsis ends before the gap.
            auto column_white = [&](int x) {
                for (int y = 0; y < row.h; ++y)
                    if (white(row.at(x, y))) return true;
                return false;
            };
            int v0 = t[2];
            while (v0 > t[0] && column_white(v0 - 1)) --v0;
            Image number = row.crop(v0 - 6, 0, t[2] - v0 + 13, row.h);
            EXPECT_GT(xh::locate_text(number, "5", kFont, kTextPx).score, 0.8)
                << "the value's number does not show";
            int e = v0 - 1;
            while (e > t[0] && !column_white(e)) --e;
            EXPECT_GE(v0 - e, 4) << "no gap between the label and the number";
            t[2] = e;
        }
        // An ellipsis: dots on the baseline, two or three rows of pixels
        // high where cut letters would stand a whole x-height.
        Image end = row.crop(t[2] - 7, 0, 8, row.h);
        std::array<int, 4> dots = box(end, white);
        EXPECT_LE(dots[3] - dots[1] + 1, 3) << "the label does not end with an ellipsis";
        EXPECT_GE(dots[2] - dots[0] + 1, 5) << "the label does not end with an ellipsis";
        if (is_widget)  // on the label, just before its ellipsis
            app->move(p[0] + t[2] - 20, p[1] + (p[3] - p[1]) / 2);
        else if (vertical)
            app->move(img.w - 8 - 40, 8 + 8 + 8);
        else
            app->move(is_switch ? 80 : img.w / 2, is_switch ? 8 + 8 + 10 : img.h - 8 - 8 - 10);
        Image tip = app->grab_settled();
        tip.save_png(xh::artifact_path(std::string(kind) + "-tooltip.png"));
        // The tooltip: Dear ImGui's nearly opaque dark popup over the white.
        std::array<int, 4> b = box(tip, [](Rgb c) { return neutral(c, 15, 40); });
        ASSERT_LE(b[0], b[2]) << "no tooltip";
        EXPECT_GT(b[0], 0);
        EXPECT_GT(b[1], 0);
        EXPECT_LT(b[2], tip.w - 1);
        EXPECT_LT(b[3], tip.h - 1);
        Image inside = tip.crop(b[0], b[1], b[2] - b[0] + 1, b[3] - b[1] + 1);
        EXPECT_GT(xh::locate_text(inside, "zenith", kFont, kTextPx).score, 0.8);
        EXPECT_GT(xh::locate_text(inside, "omega", kFont, kTextPx).score, 0.8);
    }
}

// At the programs' own 768 x 512 the help fits the window: a long help text
// wraps in its column and its last word shows, inside the help's panel.
TEST(Labels, HelpFitsTheWindow) {
    auto app = start({"white", "help=" + words(300, "zenith"), "switch=a"});
    app->key("F1");
    Image img = app->grab_settled();
    // The controls come last in the help: scroll it to its end.
    for (int i = 0; i < 15; ++i) app->wheel(img.w / 2, img.h / 2, -1);
    img = app->grab_settled();
    img.save_png(xh::artifact_path("help.png"));
    std::array<int, 4> b = box(img, [](Rgb c) { return neutral(c, 25, 55); });
    ASSERT_LE(b[0], b[2]) << "no help";
    EXPECT_GT(b[0], 0);
    EXPECT_LT(b[2], img.w - 1);
    Image inside = img.crop(b[0], b[1], b[2] - b[0] + 1, b[3] - b[1] + 1);
    EXPECT_GT(xh::locate_text(inside, "zenith", kFont, kTextPx).score, 0.8);
}

struct Size {
    int w, h;
};

// Whether `label` shows in `img`: its best place matches it better than
// any other of the `others` matches that place.
bool shows(const Image &img, const std::string &label, const std::vector<std::string> &others) {
    xh::TextMatch m = xh::locate_text(img, label, kFont, kTextPx);
    if (m.score < 0.8) return false;
    Image at = img.crop(m.x - 2, m.y - 2, m.w + 4, m.h + 4);
    for (const std::string &o : others) {
        if (o == label) continue;
        if (xh::find_text(at, o, kFont, kTextPx, kTextPx).score >= m.score) return false;
    }
    return true;
}

// The boxes of the panels' outlines on a white scene: the pixels of
// Dear ImGui's border colour, grouped by touch, groups of fewer than 100
// pixels left out.
std::vector<std::array<int, 4>> outlines(const Image &img) {
    auto border = [](Rgb c) {
        return std::abs(c.r - c.g) <= 3 && c.b - c.r >= 5 && c.b - c.r <= 14 && c.r >= 100 &&
               c.r <= 200;
    };
    std::vector<char> seen(static_cast<size_t>(img.w) * img.h, 0);
    std::vector<std::array<int, 4>> out;
    for (int y0 = 0; y0 < img.h; ++y0)
        for (int x0 = 0; x0 < img.w; ++x0) {
            if (seen[y0 * img.w + x0] || !border(img.at(x0, y0))) continue;
            std::array<int, 4> b{x0, y0, x0, y0};
            long n = 0;
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            seen[y0 * img.w + x0] = 1;
            while (!todo.empty()) {
                auto [x, y] = todo.back();
                todo.pop_back();
                ++n;
                b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int u = x + dx, v = y + dy;
                        if (u < 0 || v < 0 || u >= img.w || v >= img.h) continue;
                        if (seen[v * img.w + u] || !border(img.at(u, v))) continue;
                        seen[v * img.w + u] = 1;
                        todo.push_back({u, v});
                    }
            }
            if (n >= 100) out.push_back(b);
        }
    return out;
}

// Whether the box's top and left sides are border all along (its
// scrollbars may stand on the other two): a panel partly under another has
// a side covered, or no side where its box starts.
bool whole_outline(const Image &img, const std::array<int, 4> &b) {
    auto border = [&img](int x, int y) {
        Rgb c = img.at(x, y);
        return std::abs(c.r - c.g) <= 3 && c.b - c.r >= 5 && c.b - c.r <= 14;
    };
    long top = 0, left = 0;
    for (int x = b[0]; x <= b[2]; ++x) top += border(x, b[1]);
    for (int y = b[1]; y <= b[3]; ++y) left += border(b[0], y);
    return top >= 0.9 * (b[2] - b[0] + 1) && left >= 0.9 * (b[3] - b[1] + 1);
}

// Sixty controls share any window from 320 x 200 up: no two panels
// overlap (on a white scene each panel's border is an outline of its own)
// and every control shows in its panel once that is scrolled far enough.

class ManyControls : public ::testing::TestWithParam<Size> {};

TEST_P(ManyControls, ShareTheWindowAndScroll) {
    Size size = GetParam();
    std::string geometry = "size=" + std::to_string(size.w) + "x" + std::to_string(size.h);
    {
        // Long labels too: each panel wants more than its share.
        auto app = start({geometry, "white", "many=60", "switch=" + words(300, "end"),
                          "scrollv=" + words(300, "end"), "scrollh=" + words(300, "end")});
        app->move(size.w / 2, size.h / 2);
        Image img = app->grab_settled();
        img.save_png(xh::artifact_path("many-white-" + geometry + ".png"));
        // Each panel's border, Dear ImGui's bluish grey on the white scene,
        // is one closed outline; two panels that overlap cross outlines.
        std::vector<std::array<int, 4>> panels = outlines(img);
        EXPECT_EQ(panels.size(), 3u) << "the panels' outlines cross";
        for (size_t i = 0; i < panels.size(); ++i)
            for (size_t j = i + 1; j < panels.size(); ++j) {
                const auto &a = panels[i], &b = panels[j];
                bool apart = a[2] < b[0] || b[2] < a[0] || a[3] < b[1] || b[3] < a[1];
                EXPECT_TRUE(apart) << "panels " << i << " and " << j << " overlap";
            }
        for (const auto &r : panels) {
            EXPECT_TRUE(whole_outline(img, r))
                << "a panel at " << r[0] << "," << r[1] << " lies partly under another";
            EXPECT_GE(r[0], 0);
            EXPECT_LT(r[2], size.w);
            EXPECT_LT(r[3], size.h);
        }
    }
    auto app = start({geometry, "bare", "many=60"});
    std::map<char, std::vector<std::string>> labels;
    for (int i = 0; i < 60; ++i) {
        char l[16];
        std::snprintf(l, sizeof l, "%c%02d", "svh"[i % 3], i);
        labels[l[0]].push_back(l);
    }
    // A point inside each panel, and how its wheel scrolls it.
    struct Pane {
        char kind;
        int x, y;
        bool sideways;
    } panes[] = {{'s', 14, 14, false}, {'v', size.w - 14, 14, true}, {'h', 14, size.h - 14, false}};
    for (const Pane &pane : panes) {
        std::set<std::string> seen;
        const std::vector<std::string> &all = labels[pane.kind];
        app->move(pane.x, pane.y);
        Image last;
        for (int step = 0; step < 60 && seen.size() < all.size(); ++step) {
            Image img = app->grab_settled();
            for (const std::string &l : all)
                if (!seen.count(l) && shows(img, l, all)) seen.insert(l);
            if (step > 0 && img.diff(last) == 0) break;  // scrolled to the end
            last = img;
            if (pane.sideways) app->key_down("Shift_L");
            app->wheel(pane.x, pane.y, -1);
            if (pane.sideways) app->key_up("Shift_L");
        }
        for (const std::string &l : all) EXPECT_TRUE(seen.count(l)) << l << " never shows";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ManyControls, ::testing::Values(Size{768, 512}, Size{320, 200}),
                         [](const ::testing::TestParamInfo<Size> &i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

// The arrow keys step the scrollbar last touched, which shows it with a
// frame of the keyboard highlight's colour; once the pointer is back over
// the scene the frame goes and the arrows orbit the camera again.
TEST(Labels, ArrowKeysShowWhereTheyGo) {
    auto app = start({"scrollv=x"});
    Image img = app->grab_settled();
    const Rgb nav{66, 150, 250};
    auto highlight = [&nav](Rgb c) {
        return std::abs(c.r - nav.r) <= 6 && std::abs(c.g - nav.g) <= 6 &&
               std::abs(c.b - nav.b) <= 6;
    };
    // The bar: the track's colour in the right half.
    std::array<int, 4> bar = box(img.crop(img.w / 2, 0, img.w / 2, img.h), [](Rgb c) {
        Rgb f = xh::imgui::kFrame;
        return std::abs(c.r - f.r) <= 6 && std::abs(c.g - f.g) <= 6 && std::abs(c.b - f.b) <= 6;
    });
    ASSERT_LE(bar[0], bar[2]);
    int bx = img.w / 2 + (bar[0] + bar[2]) / 2, by = (bar[1] + bar[3]) / 2;
    auto value = [&app]() {
        size_t before = app->out().size();
        app->key("p");
        for (double end = xh::now_s() + 30; (app->out().size() == before) && xh::now_s() < end;)
            xh::pause_ms(20);
        std::string line = xh::lines(app->out().substr(before)).at(0);
        return std::stod(line.substr(line.find("0=") + 2));
    };
    app->click(bx, by - 40);
    double touched = value();
    Image on = app->grab_settled();
    on.save_png(xh::artifact_path("focus-on.png"));
    EXPECT_GT(on.count(highlight, 0, 0, on.w, on.h), 100) << "no highlight on the touched bar";
    app->key("Up");
    EXPECT_GT(value(), touched) << "Up did not step the touched bar";
    double stepped = value();
    // Back over the scene, no click.
    app->move(img.w / 3, img.h / 2);
    Image off = app->grab_settled();
    off.save_png(xh::artifact_path("focus-off.png"));
    EXPECT_LT(off.count(highlight, 0, 0, off.w, off.h), 20) << "the highlight stays";
    app->key("Up");
    Image orbited = app->grab_settled();
    EXPECT_EQ(value(), stepped) << "Up still steps the bar";
    EXPECT_GT(orbited.crop(0, 0, img.w / 2, img.h).diff(off.crop(0, 0, img.w / 2, img.h), 10), 500)
        << "Up did not orbit";
}

// Settings and calls refused say what they take.
TEST(Labels, RefusalsSayWhatIsValid) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{{"Q4V_SCALE", "9"}}, {}, "Q4V_SCALE=\"9\" is not valid (needs a number from 0.5 to 4)"},
        {{{"Q4V_CAMERA", "theta=1"}}, {}, "needs target=X,Y,Z theta=T phi=P d=D"},
        {{},
         {"width=40", "scrollv=x"},
         "q4v_SetScrollWidth: width 40 is outside 2 to 16; using 16"},
        {{}, {"width=0", "scrollv=x"}, "q4v_SetScrollWidth: width 0 is outside 2 to 16; using 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        xh::App app(LABELS_PROBE, c.args, c.env);
        ASSERT_TRUE(app.wait_window()) << app.err();
        EXPECT_NE(app.err().find(c.said), std::string::npos) << app.err();
    }
}

}  // namespace
