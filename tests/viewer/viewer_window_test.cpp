// The viewer's own keys, gestures and settings, tried in a real X server with
// real input on viewer_probe, a small program made for them. The probe prints
// its variables on request, so what a control wrote is read back exactly,
// and the camera line of F4 tells where the camera is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

using xh::test_name;

namespace fs = std::filesystem;
using xh::Image;
using xh::Rgb;

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const kProgram = "viewer_probe";
constexpr int kWidth = 768, kHeight = 512;
// The controls' text at scale 1.
constexpr float kTextPx = 15;

// The probe's controls, as it creates them.
struct Range {
    const char *label;
    double min, max, initial, factor;
    bool is_int;
};
const Range kTaille{"taille", 0.5, 2.0, 1.0, 1.0, false};      // vertical, double
const Range kNombre{"nombre", 0, 200, 50, 1.0, true};          // vertical, int
const Range kHauteur{"hauteur", -1.0, 3.0, 0.25, 2.0, false};  // horizontal, double

// ---------------------------------------------------------------- pictures

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
    bool empty() const { return x1 < x0 || y1 < y0; }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
    void add(int x, int y) {
        if (empty()) {
            x0 = x1 = x;
            y0 = y1 = y;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool overlaps(const Box &o) const {
        return !empty() && !o.empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
};

int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Where two pictures of one size differ by more than `tol`.
Box changed(const Image &a, const Image &b, int tol = 16) {
    Box box;
    for (int y = 0; y < std::min(a.h, b.h); ++y)
        for (int x = 0; x < std::min(a.w, b.w); ++x)
            if (distance(a.at(x, y), b.at(x, y)) > tol) box.add(x, y);
    return box;
}

Image crop(const Image &img, const Box &b, int margin = 0) {
    return img.crop(b.x0 - margin, b.y0 - margin, b.w() + 2 * margin, b.h() + 2 * margin);
}

void save(const Image &img, const std::string &name) {
    EXPECT_TRUE(img.save_png(xh::artifact_path(std::string("viewer-") + name + ".png"))) << name;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Where a line of text in the controls' font shows best in a picture.
xh::TextMatch locate_text(const Image &img, const std::string &text) {
    return xh::locate_text(img, text, kFont, kTextPx);
}

double text_score(const Image &img, const std::string &text) {
    return locate_text(img, text).score;
}

// The text of `candidates` that the picture shows best, with every score.
std::string best_text(const Image &img, const std::vector<std::string> &candidates,
                      std::string *scores) {
    std::string best;
    double top = -2;
    for (const std::string &c : candidates) {
        double s = text_score(img, c);
        *scores += "\"" + c + "\": " + std::to_string(s) + "  ";
        if (s > top) top = s, best = c;
    }
    return best;
}

// ---------------------------------------------------------------- controls

using xh::imgui::kCheckMark;
using xh::imgui::kFrame;
using xh::imgui::kGrab;

bool control_colour(Rgb c) { return distance(c, kFrame) <= 6 || distance(c, kGrab) <= 6; }

struct Layout {
    Box sw;                  // the switch's box
    std::vector<Box> vbars;  // tracks, left to right
    std::vector<Box> hbars;  // tracks, top to bottom
};

// Finds the controls in a picture taken with the pointer away from them:
// tracks are long runs of track colour along the right and bottom edges.
Layout find_layout(const Image &img) {
    Layout l;
    for (int y = 0; y < img.h / 3; ++y)
        for (int x = 0; x < img.w / 3; ++x)
            if (distance(img.at(x, y), kFrame) <= 6 || distance(img.at(x, y), kCheckMark) <= 6)
                l.sw.add(x, y);
    auto column_run = [&](int x) {
        int n = 0;
        for (int y = 0; y < img.h; ++y) n += control_colour(img.at(x, y));
        return n;
    };
    auto row_run = [&](int y) {
        int n = 0;
        for (int x = 0; x < img.w * 2 / 3; ++x) n += control_colour(img.at(x, y));
        return n;
    };
    int min_v = std::max(12, img.h / 4), min_h = std::max(12, img.w / 8);
    for (int x = img.w / 2; x < img.w; ++x) {
        if (column_run(x) < min_v) continue;
        if (l.vbars.empty() || x > l.vbars.back().x1 + 1) l.vbars.push_back(Box{});
        for (int y = 0; y < img.h; ++y)
            if (control_colour(img.at(x, y))) l.vbars.back().add(x, y);
    }
    for (int y = img.h / 2; y < img.h; ++y) {
        if (row_run(y) < min_h) continue;
        if (l.hbars.empty() || y > l.hbars.back().y1 + 1) l.hbars.push_back(Box{});
        for (int x = 0; x < img.w * 2 / 3; ++x)
            if (control_colour(img.at(x, y))) l.hbars.back().add(x, y);
    }
    return l;
}

// ---------------------------------------------------------------- the probe

// The step count that the probe's strip of squares spells at the bottom of
// a picture (shown with the ball), or -1 where there is no such strip.
long shown_step(const Image &img) {
    int x0 = img.w / 2 - 72, y = img.h - 10;
    long v = 0;
    for (int bit = 0; bit < 12; ++bit) {
        Rgb c = img.at(x0 + bit * 12 + 4, y);
        if (distance(c, Rgb{255, 255, 255}) <= 20)
            v |= 1L << bit;
        else if (distance(c, Rgb{77, 77, 77}) > 20)
            return -1;
    }
    return v;
}

struct Vars {
    int mobile = -1;
    double taille = NAN, hauteur = NAN;
    int nombre = -1;
    long pas = -1;
    double get(const Range &r) const {
        return &r == &kTaille ? taille : &r == &kNombre ? nombre : hauteur;
    }
};

std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// A folder of its own for every probe, empty at the start, where its
// pictures go.
std::string fresh_dir() { return xh::fresh_dir(VIEWER_SCRATCH); }

std::map<std::string, std::string> with_defaults(std::map<std::string, std::string> env,
                                                 const std::string &dir) {
    // Scale 1 whatever the server says, so sizes and text are known.
    env.emplace("Q4V_SCALE", "1");
    env.emplace("Q4V_CAPTURE_DIR", dir);
    return env;
}

const std::string kCameraPrefix = std::string(kProgram) + ": camera ";

struct Probe : xh::App {
    std::string dir;
    Layout layout;
    // Where the pointer waits when nothing may be hovered: empty scene.
    int park_x = 200, park_y = 150;

    explicit Probe(const std::vector<std::string> &args = {},
                   const std::map<std::string, std::string> &env = {},
                   const std::string &folder = fresh_dir())
        : xh::App(VIEWER_PROBE, args, with_defaults(env, folder)), dir(folder) {}

    // A frame raises no GL error, whatever the test did.
    ~Probe() { EXPECT_EQ(err().find("OpenGL error"), std::string::npos) << err(); }

    // Opens the window and finds the controls; false, with the reason
    // reported, if either fails.
    bool open() {
        if (!wait_window(10.0)) {
            ADD_FAILURE() << "no window\n" << err();
            return false;
        }
        EXPECT_EQ(width(), kWidth);
        EXPECT_EQ(height(), kHeight);
        park();
        layout = find_layout(grab_after(150));
        EXPECT_FALSE(layout.sw.empty()) << "the switch";
        EXPECT_EQ(layout.vbars.size(), 2u) << "taille and nombre";
        EXPECT_EQ(layout.hbars.size(), 1u) << "hauteur";
        return !layout.sw.empty() && layout.vbars.size() == 2 && layout.hbars.size() == 1;
    }

    // Turns the switch on, which shows the moving ball. Starting without it
    // lets the first picture settle at once.
    bool show_ball() {
        click(layout.sw.cx(), layout.sw.cy());
        park();
        return vars().mobile == 1;
    }

    void park() {
        move(park_x, park_y);
        xh::pause_ms(80);
    }

    // The picture once it holds still, the pointer parked.
    Image still() {
        park();
        return grab_settled();
    }

    // Waits until `prefix` starts more than `before` lines of the stream.
    std::vector<std::string> wait_lines(bool from_err, const std::string &prefix, size_t before,
                                        int timeout_ms = 3000) {
        std::vector<std::string> l;
        for (int t = 0; t <= timeout_ms; t += 20) {
            l = lines_starting(from_err ? err() : out(), prefix);
            if (l.size() > before) break;
            xh::pause_ms(20);
        }
        return l;
    }

    // Presses p and reads the variables it prints.
    Vars vars() {
        size_t before = lines_starting(out(), "vars ").size();
        key("p");
        std::vector<std::string> l = wait_lines(false, "vars ", before);
        Vars v;
        EXPECT_EQ(l.size(), before + 1) << "one line per press of p\n" << out();
        if (l.size() <= before) return v;
        EXPECT_EQ(std::sscanf(l.back().c_str(),
                              "vars mobile=%d taille=%lf hauteur=%lf nombre=%d pas=%ld", &v.mobile,
                              &v.taille, &v.hauteur, &v.nombre, &v.pas),
                  5)
            << l.back();
        return v;
    }

    // Presses F4 and returns the camera line it prints ("camera target=...").
    std::string camera() {
        size_t before = lines_starting(err(), kCameraPrefix).size();
        key("F4");
        std::vector<std::string> l = wait_lines(true, kCameraPrefix, before);
        EXPECT_EQ(l.size(), before + 1) << "one camera line per F4\n" << err();
        return l.size() > before ? l.back().substr(std::string(kProgram).size() + 2) : "";
    }

    size_t markers() { return lines_starting(out(), "marker").size(); }

    const Box &bar(const Range &r) const {
        return &r == &kTaille   ? layout.vbars[0]
               : &r == &kNombre ? layout.vbars[1]
                                : layout.hbars[0];
    }

    // Ctrl+click on a scrollbar, at `along` (0 to 1) from its start.
    void ctrl_click(const Range &r, double along = 0.5) {
        const Box &b = bar(r);
        bool vertical = &r != &kHauteur;
        int x = vertical ? b.cx() : b.x0 + static_cast<int>(along * (b.w() - 1));
        int y = vertical ? b.y1 - static_cast<int>(along * (b.h() - 1)) : b.cy();
        move(x, y);
        xh::pause_ms(80);
        key_down("Control_L");
        xh::pause_ms(60);
        click(x, y);
        xh::pause_ms(60);
        key_up("Control_L");
        xh::pause_ms(120);
    }

    // Types an exact value into a scrollbar.
    void type_value(const Range &r, const std::string &text, const std::string &end = "Return") {
        ctrl_click(r, 0.9);
        type(text);
        key(end);
        xh::pause_ms(100);
        park();
    }
};

// ---------------------------------------------------------------- camera

struct CamLine {
    double tx = NAN, ty = NAN, tz = NAN, theta = NAN, phi = NAN, d = NAN, fovy = NAN;
};

bool parse_camera(const std::string &line, CamLine &c) {
    return std::sscanf(line.c_str(), "camera target=%lf,%lf,%lf theta=%lf phi=%lf d=%lf fovy=%lf",
                       &c.tx, &c.ty, &c.tz, &c.theta, &c.phi, &c.d, &c.fovy) == 7;
}

// Orbits, pans and zooms with the mouse in the scene.
void move_camera(Probe &app) {
    app.drag(300, 300, 380, 260, 1);
    app.drag(300, 200, 340, 230, 2);
    app.wheel(300, 250, 3);
    app.park();
}

// ---------------------------------------------------------------- help

struct HelpCase {
    const char *name;
    std::string key;  // keysym that opens the help
};
void PrintTo(const HelpCase &c, std::ostream *os) { *os << c.name; }

class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, ListsTheProgramsKeysAndHidesAgain) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    Image before = app.still();
    app.key(GetParam().key);
    Image help = app.still();
    save(help, std::string("help-") + GetParam().name);
    Box panel = changed(before, help);
    ASSERT_FALSE(panel.empty()) << "no help appeared";
    // A panel in the middle of the window, most of its height.
    EXPECT_LT(std::abs(panel.cx() - kWidth / 2), 40);
    EXPECT_GT(panel.h(), kHeight / 2);
    Image shown = crop(help, panel, 2);

    // The program's two actions with their keys and help texts, and not
    // texts that the probe does not have.
    std::string scores;
    EXPECT_EQ(best_text(shown, {"Keys of viewer_probe", "Keys of viewer_probf", "Keys of primer"},
                        &scores),
              "Keys of viewer_probe")
        << scores;
    // Each action's text, with its key on the left of the same row.
    for (auto [key, text] :
         {std::pair{"m", "print a marker"}, std::pair{"p", "print every variable"}}) {
        xh::TextMatch m = locate_text(shown, text);
        EXPECT_GT(m.score, 0.9) << text;
        Image row = shown.crop(0, m.y - 2, m.x, m.h + 4);
        std::string keys;
        EXPECT_EQ(best_text(row, {"m", "p", "r", "n", "q", "g"}, &keys), key)
            << text << ": " << keys;
    }
    EXPECT_LT(text_score(shown, "print the marker"), 0.8);
    // The viewer's keys, as they are reached while the probe binds m and p.
    for (const char *text : {"F1 or ?", "Home or r", "F5 or Space", "Shift+F12"})
        EXPECT_GT(text_score(shown, text), 0.9) << text;
    EXPECT_LT(text_score(shown, "(r is taken by the program)"), 0.8);

    app.key(GetParam().key);
    Image after = app.still();
    EXPECT_EQ(after.diff(before), 0) << "the same key hides the help";
}

INSTANTIATE_TEST_SUITE_P(, Help,
                         ::testing::Values(HelpCase{"F1", "F1"}, HelpCase{"question", "question"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- keys the program takes

struct TakenCase {
    const char *name;
    std::string arg;     // the probe's marker key
    std::string keysym;  // how to type it
    std::string taken;   // the help's row for the toolkit key that gave it up
    std::string free;    // the same row while the program leaves the key alone
};
void PrintTo(const TakenCase &c, std::ostream *os) { *os << c.name; }

class TakenKey : public ::testing::TestWithParam<TakenCase> {};

// A printable key that the program binds runs the program's action only; the
// toolkit's command stays on its other key and the help says what happened.
TEST_P(TakenKey, ProgramsActionWinsAndTheHelpSaysSo) {
    const TakenCase &c = GetParam();
    Probe app({"still", "key=" + c.arg});
    ASSERT_TRUE(app.open());
    std::string start = app.camera();
    move_camera(app);
    std::string moved = app.camera();
    ASSERT_NE(moved, start);
    Image before = app.still();
    long pas0 = app.vars().pas;

    app.key(c.keysym);
    ASSERT_EQ(app.wait_lines(false, "marker", 0).size(), 1u) << "the program's action ran";
    xh::pause_ms(300);
    Vars v = app.vars();
    EXPECT_GT(v.pas, pas0) << "the animation still runs";
    EXPECT_EQ(app.camera(), moved) << "the camera stayed";
    EXPECT_EQ(app.still().diff(before), 0) << "no help, no change";
    EXPECT_EQ(app.markers(), 1u);

    // The help lists the key among the program's and tells where the
    // toolkit's command went.
    app.key("F1");
    Image help = app.still();
    save(help, std::string("help-taken-") + c.name);
    Image shown = crop(help, changed(before, help), 2);
    std::string scores;
    EXPECT_EQ(best_text(shown, {c.taken, c.free}, &scores), c.taken) << scores;
    EXPECT_GT(text_score(shown, c.taken), 0.9) << scores;
    app.key("F1");
    EXPECT_EQ(app.still().diff(before), 0);

    // The toolkit's commands still answer on their function keys.
    app.key("Home");
    xh::pause_ms(700);  // Home flies back over a third of a second
    EXPECT_EQ(app.camera(), start) << "Home resets the camera";
    app.key("F5");
    xh::pause_ms(100);
    long paused = app.vars().pas;
    xh::pause_ms(300);
    EXPECT_EQ(app.vars().pas, paused) << "F5 pauses";
    EXPECT_EQ(app.markers(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    , TakenKey,
    ::testing::Values(
        TakenCase{"r", "r", "r", "Home (r is taken by the program)", "Home or r"},
        TakenCase{"question", "?", "question", "F1 (? is taken by the program)", "F1 or ?"},
        TakenCase{"space", "space", "space", "F5 (Space is taken by the program)", "F5 or Space"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- camera keys

class ResetKey : public ::testing::TestWithParam<const char *> {};

TEST_P(ResetKey, RestoresTheInitialCameraAfterOrbitPanAndZoom) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    std::string start = app.camera();
    CamLine p;
    ASSERT_TRUE(parse_camera(start, p)) << start;
    // Where the probe puts the camera.
    EXPECT_EQ(p.theta, 0.6);
    EXPECT_EQ(p.phi, 0.45);
    EXPECT_EQ(p.d, 9);
    EXPECT_EQ(p.fovy, 40);
    EXPECT_EQ(p.tx, 0);
    Image first = app.still();
    move_camera(app);
    std::string moved = app.camera();
    CamLine b;
    ASSERT_TRUE(parse_camera(moved, b)) << moved;
    EXPECT_NE(b.theta, p.theta);
    EXPECT_NE(b.phi, p.phi);
    EXPECT_LT(b.d, p.d) << "the wheel zoomed in";
    EXPECT_NE(b.tx, p.tx) << "the middle drag panned";
    EXPECT_NE(first.diff(app.still()), 0);

    app.key(GetParam());
    xh::pause_ms(700);  // Home flies back over a third of a second
    EXPECT_EQ(app.camera(), start);
    EXPECT_EQ(app.still().diff(first), 0) << "the picture is the first one again";
}

INSTANTIATE_TEST_SUITE_P(, ResetKey, ::testing::Values("Home", "r"),
                         [](const auto &info) { return std::string(info.param); });

// PageUp, PageDown and the wheel zoom by a fixed ratio of the distance,
// near or far; a right-drag upwards zooms in.
TEST(Zoom, KeysAndWheelZoomInProportionToTheDistance) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    auto distance_now = [&] {
        CamLine c;
        EXPECT_TRUE(parse_camera(app.camera(), c));
        return c.d;
    };
    double d0 = distance_now();
    app.key("Prior");
    double d1 = distance_now();
    app.key("Prior");
    double d2 = distance_now();
    EXPECT_LT(d1, d0);
    EXPECT_NEAR(d2 / d1, d1 / d0, 1e-9) << "the same ratio at another distance";
    app.key("Next");
    EXPECT_NEAR(distance_now(), d1, 1e-9) << "PageDown undoes PageUp";
    app.wheel(app.park_x, app.park_y, 1);
    double w1 = distance_now();
    app.wheel(app.park_x, app.park_y, 1);
    double w2 = distance_now();
    EXPECT_LT(w1, d1);
    EXPECT_NEAR(w2 / w1, w1 / d1, 1e-9);
    app.wheel(app.park_x, app.park_y, -2);
    EXPECT_NEAR(distance_now(), d1, 1e-9) << "the wheel back undoes it";
    app.drag(300, 300, 300, 200, 3);
    app.park();
    EXPECT_LT(distance_now(), d1 * 0.8) << "right-drag upwards zooms in";
}

// A printable key that neither the program nor the toolkit binds does
// nothing at all.
TEST(FreeKeys, UnboundPrintableKeysDoNothing) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    std::string cam = app.camera();
    Image before = app.still();
    app.type("xZ5+R/");
    app.park();
    EXPECT_EQ(app.markers(), 0u);
    EXPECT_EQ(app.camera(), cam);
    EXPECT_EQ(app.still().diff(before), 0);
    EXPECT_TRUE(lines_starting(app.out(), "vars ").empty());
    EXPECT_TRUE(app.running());
}

struct CameraCase {
    const char *name;
    // The setting made from the line F4 printed, and the line F4 must print
    // in the run that starts with it.
    std::function<std::string(const std::string &)> setting, expect;
    bool same_picture;
};
void PrintTo(const CameraCase &c, std::ostream *os) { *os << c.name; }

std::string replace_fovy(const std::string &line, const std::string &fovy) {
    size_t at = line.find(" fovy=");
    return at == std::string::npos ? line : line.substr(0, at) + fovy;
}

class CameraSetting : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraSetting, OpensAtTheViewThatF4Printed) {
    const CameraCase &c = GetParam();
    std::string start, line;
    Image view;
    {
        Probe first({"still"});
        ASSERT_TRUE(first.open());
        start = first.camera();
        move_camera(first);
        line = first.camera();
        view = first.still();
    }
    ASSERT_NE(line, start);
    std::string setting = c.setting(line);
    Probe app({"still"}, {{"Q4V_CAMERA", setting}});
    ASSERT_TRUE(app.open());
    EXPECT_EQ(app.camera(), c.expect(line)) << "Q4V_CAMERA=" << setting;
    Image now = app.still();
    save(now, std::string("camera-setting-") + c.name);
    if (c.same_picture) {
        EXPECT_EQ(now.diff(view), 0);
    } else {
        EXPECT_GT(now.diff(view), 1000);
    }
    // Home goes back to the view it opened at, after moving away.
    move_camera(app);
    app.key("Home");
    xh::pause_ms(700);  // Home flies back over a third of a second
    EXPECT_EQ(app.camera(), c.expect(line));
}

INSTANTIATE_TEST_SUITE_P(
    , CameraSetting,
    ::testing::Values(
        CameraCase{"as_printed", [](const std::string &l) { return l; },
                   [](const std::string &l) { return l; }, true},
        CameraCase{"without_camera_word", [](const std::string &l) { return l.substr(7); },
                   [](const std::string &l) { return l; }, true},
        CameraCase{"without_fovy", [](const std::string &l) { return replace_fovy(l, ""); },
                   [](const std::string &l) { return l; }, true},
        CameraCase{"narrower_fovy",
                   [](const std::string &l) { return replace_fovy(l, " fovy=25"); },
                   [](const std::string &l) { return replace_fovy(l, " fovy=25"); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CameraSettingCheck, MalformedLineIsReportedAndIgnored) {
    std::string start;
    {
        Probe first({"still"});
        ASSERT_TRUE(first.open());
        start = first.camera();
    }
    for (const char *bad : {"camera theta=0.3 phi=0.2 d=5", "camera target=0,0 theta=1 phi=1 d=5",
                            "camera target=0,0,0 theta=1 phi=1 d=-5"}) {
        SCOPED_TRACE(bad);
        Probe app({"still"}, {{"Q4V_CAMERA", bad}});
        ASSERT_TRUE(app.open());
        EXPECT_EQ(app.camera(), start);
        EXPECT_NE(app.err().find("setting Q4V_CAMERA=\"" + std::string(bad) + "\" is not valid"),
                  std::string::npos)
            << app.err();
    }
}

// ---------------------------------------------------------------- typed values

struct TypedCase {
    const char *name;
    const Range *bar;
    std::string text;
    double expect;
};
void PrintTo(const TypedCase &c, std::ostream *os) { *os << c.name; }

class TypedValue : public ::testing::TestWithParam<TypedCase> {};

std::string shown_text(const Range &r, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, r.is_int ? "%.0f" : "%.3f", v);
    return buf;
}

// The value a scrollbar shows: under a vertical one, inside a horizontal one.
Image value_area(const Image &img, const Probe &app, const Range &r) {
    const Box &b = app.bar(r);
    if (&r == &kHauteur) return crop(img, b, 2);
    return img.crop(b.x0 - 22, b.y1 + 2, b.w() + 44, 24);
}

TEST_P(TypedValue, LandsInTheVariable) {
    const TypedCase &c = GetParam();
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    app.type_value(*c.bar, c.text);
    Vars v = app.vars();
    EXPECT_EQ(v.get(*c.bar), c.expect) << "typed " << c.text;
    // Nothing else moved.
    for (const Range *r : {&kTaille, &kNombre, &kHauteur}) {
        if (r != c.bar) {
            EXPECT_EQ(v.get(*r), r->initial) << r->label;
        }
    }
    // The bar shows the new value.
    Image img = app.still();
    std::string scores;
    EXPECT_EQ(best_text(value_area(img, app, *c.bar),
                        {shown_text(*c.bar, c.expect), shown_text(*c.bar, c.bar->initial)},
                        &scores),
              shown_text(*c.bar, c.expect))
        << scores;
}

INSTANTIATE_TEST_SUITE_P(, TypedValue,
                         ::testing::Values(TypedCase{"taille_exact", &kTaille, "1.375", 1.375},
                                           TypedCase{"taille_decimal", &kTaille, "0.7", 0.7},
                                           TypedCase{"taille_above_max", &kTaille, "7", 2.0},
                                           TypedCase{"hauteur_negative", &kHauteur, "-0.625",
                                                     -0.625},
                                           TypedCase{"hauteur_below_min", &kHauteur, "-12.5", -1.0},
                                           TypedCase{"nombre_whole", &kNombre, "73", 73},
                                           TypedCase{"nombre_rounded", &kNombre, "12.6", 13},
                                           TypedCase{"nombre_below_min", &kNombre, "-40", 0},
                                           TypedCase{"nombre_above_max", &kNombre, "250", 200}),
                         [](const auto &info) { return std::string(info.param.name); });

void PrintTo(const Range *r, std::ostream *os) { *os << r->label; }

class TypedCancel : public ::testing::TestWithParam<const Range *> {};

TEST_P(TypedCancel, EscapeLeavesTheVariableAndTheProgramRunning) {
    const Range &r = *GetParam();
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    Image before = app.still();
    app.type_value(r, "1.9", "Escape");
    EXPECT_TRUE(app.running()) << "Escape in the field does not quit";
    Vars v = app.vars();
    EXPECT_EQ(v.get(r), r.initial);
    EXPECT_EQ(app.still().diff(before), 0) << "the field is gone";
    // The keys reach the program again, and Escape quits again.
    app.key("m");
    EXPECT_EQ(app.wait_lines(false, "marker", 0).size(), 1u);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(5), 0);
}

INSTANTIATE_TEST_SUITE_P(, TypedCancel, ::testing::Values(&kTaille, &kNombre, &kHauteur),
                         [](const auto &info) { return std::string(info.param->label); });

// Every key typed while a value field has the keyboard goes to the field:
// none runs a program action or a toolkit command.
TEST(ValueField, KeysTypedThereFireNoAction) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    std::string cam = app.camera();
    Image before = app.still();
    size_t vars_lines = lines_starting(app.out(), "vars ").size();
    size_t cam_lines = lines_starting(app.err(), kCameraPrefix).size();

    app.ctrl_click(kTaille, 0.9);
    app.type("1.25");
    for (const char *k :
         {"m", "p", "space", "question", "r", "F1", "F4", "F5", "Home", "Up", "F12"})
        app.key(k);
    save(app.grab(), "field-keys-typing");
    app.key("Return");
    app.park();
    xh::pause_ms(200);
    EXPECT_EQ(app.markers(), 0u) << "m reached the program";
    EXPECT_EQ(lines_starting(app.out(), "vars ").size(), vars_lines) << "p reached the program";
    EXPECT_EQ(lines_starting(app.err(), kCameraPrefix).size(), cam_lines) << "F4 printed";
    EXPECT_EQ(app.err().find("saved "), std::string::npos) << "F12 saved a picture";
    Vars v = app.vars();
    EXPECT_EQ(v.taille, 1.25) << "the digits landed, the letters did not";
    EXPECT_EQ(app.camera(), cam) << "r, Home or Up moved the camera";
    xh::pause_ms(200);
    EXPECT_GT(app.vars().pas, v.pas) << "Space or F5 paused the animation";
    Image after = app.still();
    save(after, "field-keys-after");
    EXPECT_LT(text_score(after, "Keys of the viewer"), 0.8) << "F1 or ? showed the help";
    EXPECT_GT(text_score(before, "taille"), 0.9);
    EXPECT_GT(text_score(after, "taille"), 0.9) << "Tab-like keys hid the controls";
    // Out of the field, keys work again.
    app.key("m");
    EXPECT_EQ(app.wait_lines(false, "marker", 0).size(), 1u);
}

// ---------------------------------------------------------------- arrow keys

enum class Size { Normal, Coarse, Fine };

struct ArrowCase {
    const char *name;
    const Range *bar;
    std::string key;
    Size size;
    int presses;
};
void PrintTo(const ArrowCase &c, std::ostream *os) { *os << c.name; }

double step_of(const Range &r, Size size) {
    double step = (r.max - r.min) / 100.0 * r.factor;
    if (size == Size::Coarse) step *= 10;
    if (size == Size::Fine) step /= 10;
    if (r.is_int) step = std::max(1.0, std::round(step));
    return step;
}

class Arrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(Arrows, StepTheHoveredBarWithinItsRange) {
    const ArrowCase &c = GetParam();
    const Range &r = *c.bar;
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    std::string cam = app.camera();
    const Box &b = app.bar(r);
    // Over the bar's track, away from its handle.
    int hx = &r == &kHauteur ? b.x0 + b.w() / 8 : b.cx();
    int hy = &r == &kHauteur ? b.cy() : b.y0 + b.h() / 8;
    app.move(hx, hy);
    xh::pause_ms(150);
    int dir = c.key == "Up" || c.key == "Right" ? 1 : -1;
    double expect = r.initial;
    for (int i = 0; i < c.presses; ++i) {
        app.key(c.key, c.size == Size::Coarse, c.size == Size::Fine);
        app.move(hx, hy);  // key() may not move the pointer, but be sure
        expect = std::clamp(expect + dir * step_of(r, c.size), r.min, r.max);
        Vars v = app.vars();
        double got = v.get(r);
        EXPECT_NEAR(got, expect, 1e-9) << "after " << i + 1 << " presses";
        EXPECT_GE(got, r.min);
        EXPECT_LE(got, r.max);
    }
    EXPECT_EQ(app.camera(), cam) << "the arrows stepped the bar, not the camera";
}

INSTANTIATE_TEST_SUITE_P(
    , Arrows,
    ::testing::Values(ArrowCase{"taille_up", &kTaille, "Up", Size::Normal, 3},
                      ArrowCase{"taille_fine_up", &kTaille, "Up", Size::Fine, 3},
                      ArrowCase{"taille_coarse_down_to_min", &kTaille, "Down", Size::Coarse, 5},
                      ArrowCase{"taille_coarse_up_to_max", &kTaille, "Up", Size::Coarse, 8},
                      ArrowCase{"nombre_down", &kNombre, "Down", Size::Normal, 3},
                      ArrowCase{"nombre_fine_down", &kNombre, "Down", Size::Fine, 2},
                      ArrowCase{"nombre_coarse_up_to_max", &kNombre, "Up", Size::Coarse, 9},
                      ArrowCase{"hauteur_right", &kHauteur, "Right", Size::Normal, 3},
                      ArrowCase{"hauteur_coarse_left_to_min", &kHauteur, "Left", Size::Coarse, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// While the pointer stays on the controls the arrows step the bar touched
// last, even off the bar itself; once the pointer is back over the scene
// they orbit the camera again.
TEST(ArrowKeys, StepTheLastTouchedBarUntilThePointerLeavesTheControls) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    std::string cam = app.camera();
    app.key("Up");
    std::string orbited = app.camera();
    EXPECT_NE(orbited, cam) << "nothing touched: Up orbits";
    EXPECT_EQ(app.vars().taille, kTaille.initial);

    const Box &b = app.bar(kTaille);
    app.click(b.cx(), b.y0 + b.h() / 4);
    app.move(b.cx(), b.y0 - 10);  // the bar's label, in the same panel
    double touched = app.vars().taille;
    EXPECT_GT(touched, kTaille.initial) << "the click set the bar";
    app.key("Down");
    EXPECT_NEAR(app.vars().taille, touched - step_of(kTaille, Size::Normal), 1e-9);
    EXPECT_EQ(app.camera(), orbited);

    app.park();
    app.key("Down");
    EXPECT_NEAR(app.vars().taille, touched - step_of(kTaille, Size::Normal), 1e-9);
    EXPECT_NE(app.camera(), orbited);
}

// ---------------------------------------------------------------- reset

struct ResetCase {
    const char *name;
    const Range *bar;  // null: the switch
    bool right_click;
    bool slow_frames = false;  // each frame takes longer than a double click
};
void PrintTo(const ResetCase &c, std::ostream *os) { *os << c.name; }

class ResetGesture : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetGesture, PutsTheControlBackToItsInitialValue) {
    const ResetCase &c = GetParam();
    Probe app(c.slow_frames ? std::vector<std::string>{"still", "slow"}
                            : std::vector<std::string>{"still"});
    ASSERT_TRUE(app.open());
    int x, y;
    if (c.bar) {
        const Range &r = *c.bar;
        app.type_value(r, r.is_int ? "170" : "1.8");
        ASSERT_NE(app.vars().get(r), r.initial);
        const Box &b = app.bar(r);
        // A spot of the track far from the initial value's.
        x = &r == &kHauteur ? b.x0 + b.w() * 3 / 4 : b.cx();
        y = &r == &kHauteur ? b.cy() : b.y0 + b.h() / 5;
    } else {
        x = app.layout.sw.cx();
        y = app.layout.sw.cy();
        app.click(x, y);
        app.park();
        ASSERT_EQ(app.vars().mobile, 1) << "the click turned the switch on";
    }
    if (c.slow_frames) app.key("s");
    if (c.right_click) {
        app.click(x, y, 3);
    } else {
        app.double_click(x, y);
    }
    if (c.slow_frames) app.key("s");
    app.park();
    Vars v = app.vars();
    if (c.bar) {
        EXPECT_EQ(v.get(*c.bar), c.bar->initial);
    } else {
        EXPECT_EQ(v.mobile, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ResetGesture,
    ::testing::Values(ResetCase{"taille_double_click", &kTaille, false},
                      ResetCase{"taille_right_click", &kTaille, true},
                      ResetCase{"nombre_double_click", &kNombre, false},
                      ResetCase{"nombre_right_click", &kNombre, true},
                      ResetCase{"hauteur_double_click", &kHauteur, false},
                      ResetCase{"hauteur_right_click", &kHauteur, true},
                      ResetCase{"switch_double_click", nullptr, false},
                      ResetCase{"switch_right_click", nullptr, true},
                      // Told by when the clicks came, not by the frames.
                      ResetCase{"taille_double_click_slow_frames", &kTaille, false, true},
                      ResetCase{"switch_double_click_slow_frames", nullptr, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- tooltips

struct TipCase {
    const char *name;
    const Range *bar;  // null: the switch
    std::string help;
};
void PrintTo(const TipCase &c, std::ostream *os) { *os << c.name; }

class Tooltip : public ::testing::TestWithParam<TipCase> {};

TEST_P(Tooltip, HoverShowsTheControlsHelpText) {
    const TipCase &c = GetParam();
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    Image before = app.still();
    const Box &b = c.bar ? app.bar(*c.bar) : app.layout.sw;
    app.move(b.cx(), c.bar && c.bar != &kHauteur ? b.y0 + b.h() / 4 : b.cy());
    Image tip = app.grab_settled();
    save(tip, std::string("tooltip-") + c.name);
    Box shown = changed(before, tip);
    ASSERT_FALSE(shown.empty()) << "nothing appeared on hover";
    EXPECT_GT(text_score(crop(tip, shown, 4), c.help), 0.9);
    EXPECT_LT(text_score(before, c.help), 0.8);
    app.park();
    EXPECT_EQ(app.still().diff(before), 0) << "the tooltip goes with the pointer";
}

INSTANTIATE_TEST_SUITE_P(, Tooltip,
                         ::testing::Values(TipCase{"mobile", nullptr, "montrer la boule"},
                                           TipCase{"taille", &kTaille, "taille du cube"},
                                           TipCase{"nombre", &kNombre, "facettes"},
                                           TipCase{"hauteur", &kHauteur, "hauteur de la boule"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- pause and step

class PauseKey : public ::testing::TestWithParam<const char *> {};

TEST_P(PauseKey, StopsTheAnimationAndF6StepsIt) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    ASSERT_TRUE(app.show_ball());
    app.park();
    Image a = app.grab();
    Image b = app.grab_after(300);
    EXPECT_GT(a.diff(b), 100) << "the ball moves";

    app.key(GetParam());
    Image p1 = app.grab_settled();
    long pas = app.vars().pas;
    // Moving the pointer over the scene does not drive the animation.
    for (int i = 0; i < 8; ++i) app.move(150 + 20 * i, 200 + 10 * i);
    app.park();
    Image p2 = app.grab_after(500);
    save(p1, "paused-1");
    save(p2, "paused-2");
    EXPECT_EQ(p1.diff(p2), 0) << "paused pictures half a second apart";
    EXPECT_EQ(app.vars().pas, pas);
    EXPECT_EQ(shown_step(p2), pas % 4096) << "the picture shows the step the program is at";

    for (int n = 1; n <= 3; ++n) {
        app.key("F6");
        Image s1 = app.grab_settled();
        EXPECT_EQ(app.vars().pas, pas + n) << "F6 advances by one frame";
        EXPECT_EQ(shown_step(s1), (pas + n) % 4096) << "the step shows";
        Image s2 = app.grab_after(300);
        EXPECT_EQ(s1.diff(s2), 0) << "and nothing more";
        p2 = s2;
    }

    app.key(GetParam());
    xh::pause_ms(300);
    EXPECT_GT(app.vars().pas, pas + 3 + 5) << "running again";
    Image r1 = app.grab();
    EXPECT_GT(r1.diff(app.grab_after(300)), 100);
}

INSTANTIATE_TEST_SUITE_P(, PauseKey, ::testing::Values("space", "F5"),
                         [](const auto &info) { return std::string(info.param); });

// ---------------------------------------------------------------- capture

std::vector<std::string> saved_paths(const std::string &err) {
    std::vector<std::string> out;
    for (const std::string &l : lines_starting(err, std::string(kProgram) + ": saved "))
        out.push_back(l.substr(std::string(kProgram).size() + 8));
    return out;
}

TEST(Capture, F12SavesTheSceneAndNeverOverwrites) {
    Probe app({"still"});
    const std::string taken = app.dir + "/viewer_probe-0001.png";
    {
        std::ofstream f(taken);
        f << "not a picture";
    }
    ASSERT_TRUE(app.open());
    Image shown = app.still();
    app.key("Tab");
    Image scene = app.still();
    app.key("Tab");
    ASSERT_EQ(app.still().diff(shown), 0);
    ASSERT_GT(shown.diff(scene), 1000) << "the controls show";

    app.key("F12");
    std::vector<std::string> saved = app.wait_lines(true, std::string(kProgram) + ": saved ", 0);
    ASSERT_EQ(saved_paths(app.err()), std::vector<std::string>{app.dir + "/viewer_probe-0002.png"});
    EXPECT_EQ(read_file(taken), "not a picture");
    Image plain = Image::load_png(app.dir + "/viewer_probe-0002.png");
    ASSERT_EQ(plain.w, kWidth);
    ASSERT_EQ(plain.h, kHeight);
    save(plain, "capture-plain");
    EXPECT_EQ(plain.diff(scene), 0) << "the window's pixels without the controls";

    app.key("F12", true);
    app.wait_lines(true, std::string(kProgram) + ": saved ", 1);
    ASSERT_EQ(saved_paths(app.err()).size(), 2u);
    EXPECT_EQ(saved_paths(app.err())[1], app.dir + "/viewer_probe-0003.png");
    Image all = Image::load_png(app.dir + "/viewer_probe-0003.png");
    save(all, "capture-with-controls");
    EXPECT_EQ(all.diff(shown), 0) << "the window's pixels with the controls";
    EXPECT_EQ(read_file(taken), "not a picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(app.dir), fs::directory_iterator()), 3);
}

TEST(Capture, MissingFolderIsReportedAndTheProgramGoesOn) {
    std::string dir = fresh_dir();
    std::string missing = dir + "/missing";
    Probe app({"still"}, {{"Q4V_CAPTURE_DIR", missing}}, dir);
    ASSERT_TRUE(app.open());
    app.key("F12");
    std::string said = std::string(kProgram) + ": the capture folder " + missing +
                       " does not exist; no picture saved";
    std::vector<std::string> got = app.wait_lines(true, said, 0);
    ASSERT_EQ(got.size(), 1u) << app.err();
    EXPECT_EQ(got[0], said);
    EXPECT_TRUE(app.running());
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(app.vars().taille, kTaille.initial) << "still answering";
}

// Whatever the program is called, its pictures land in the capture folder
// under a plain name.
TEST(Capture, OddProgramNameStaysInTheFolder) {
    std::string dir = fresh_dir();
    std::string shots = dir + "/shots";
    fs::create_directories(shots);
    std::string odd = dir + "/.. odd name";
    fs::create_symlink(VIEWER_PROBE, odd);
    xh::App app(odd, {"still"}, with_defaults({}, shots));
    ASSERT_TRUE(app.wait_window(10.0)) << app.err();
    EXPECT_EQ(app.title(), ".. odd name");
    app.key("F12");
    std::vector<std::string> said = lines_starting(app.err(), ".. odd name: saved ");
    for (int t = 0; t < 100 && said.empty(); ++t) {
        xh::pause_ms(30);
        said = lines_starting(app.err(), ".. odd name: saved ");
    }
    ASSERT_EQ(said.size(), 1u) << app.err();
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(shots)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    std::string name = files[0].filename().string();
    EXPECT_EQ(said[0], ".. odd name: saved " + shots + "/" + name);
    EXPECT_NE(name[0], '.') << name;
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 9), "-0001.png") << name;
    EXPECT_EQ(Image::load_png(files[0].string()).w, kWidth);
    // Nothing beside the folder: only the link and the folder itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A picture saved while paused and the one that Q4V_FRAMES saves at the same
// animation step are the same, so a headless run reproduces what one saw.
TEST(Capture, FramesSettingSavesTheSameStepAndEndsWithStatusZero) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    ASSERT_TRUE(app.show_ball());
    app.park();
    app.key("space");
    xh::pause_ms(100);
    long k = app.vars().pas;
    ASSERT_GT(k, 0);

    long frames = k + 1;
    Probe run({}, {{"Q4V_FRAMES", std::to_string(frames)}});
    EXPECT_EQ(run.wait_exit(20), 0) << run.err();
    std::vector<std::string> ends = lines_starting(run.out(), "exit pas=");
    ASSERT_EQ(ends.size(), 1u) << "the exit function ran once\n" << run.out();
    long steps = std::stol(ends[0].substr(9));
    EXPECT_EQ(steps, frames - 1) << "one step between frames";
    EXPECT_EQ(saved_paths(run.err()), std::vector<std::string>{run.dir + "/viewer_probe-0001.png"});
    Image headless = Image::load_png(run.dir + "/viewer_probe-0001.png");
    ASSERT_FALSE(headless.empty());
    save(headless, "frames-setting");
    EXPECT_EQ(shown_step(headless), steps % 4096);

    while (app.vars().pas < steps) app.key("F6");
    ASSERT_EQ(app.vars().pas, steps);
    app.key("F12");
    app.wait_lines(true, std::string(kProgram) + ": saved ", 0);
    Image paused = Image::load_png(app.dir + "/viewer_probe-0001.png");
    ASSERT_FALSE(paused.empty());
    EXPECT_EQ(headless.diff(paused), 0);

    // With Q4V_FRAMES_CONTROLS the same picture shows the controls.
    Probe with({}, {{"Q4V_FRAMES", std::to_string(frames)}, {"Q4V_FRAMES_CONTROLS", "1"}});
    EXPECT_EQ(with.wait_exit(20), 0);
    Image controls = Image::load_png(with.dir + "/viewer_probe-0001.png");
    save(controls, "frames-setting-controls");
    Layout l = find_layout(controls);
    EXPECT_EQ(l.vbars.size(), 2u);
    EXPECT_EQ(l.hbars.size(), 1u);
    EXPECT_EQ(find_layout(headless).vbars.size(), 0u);
}

// ---------------------------------------------------------------- hiding and layout

TEST(Controls, TabHidesAndShowsThemAndHiddenOnesTakeNoInput) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    Image shown = app.still();
    std::string cam = app.camera();
    app.key("Tab");
    Image hidden = app.still();
    save(hidden, "controls-hidden");
    Layout l = find_layout(hidden);
    EXPECT_TRUE(l.vbars.empty() && l.hbars.empty()) << "no scrollbar left";
    // Only where the controls were (their boxes with room for the labels
    // and values) did anything change.
    auto grown = [](Box b, int left, int top, int right, int bottom) {
        b.x0 -= left, b.y0 -= top, b.x1 += right, b.y1 += bottom;
        return b;
    };
    std::vector<Box> areas = {
        grown(app.layout.sw, 12, 12, 90, 12), grown(app.layout.vbars[0], 30, 30, 30, 30),
        grown(app.layout.vbars[1], 30, 30, 30, 30), grown(app.layout.hbars[0], 12, 12, 80, 12)};
    long outside = 0, inside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (distance(shown.at(x, y), hidden.at(x, y)) <= 2) continue;
            bool in = std::any_of(areas.begin(), areas.end(), [&](const Box &a) {
                return x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1;
            });
            ++(in ? inside : outside);
        }
    EXPECT_EQ(outside, 0) << "pixels changed away from the controls";
    EXPECT_GT(inside, 5000);

    // A click and an arrow where a bar was change nothing of it: the arrow
    // orbits instead.
    const Box &b = app.bar(kTaille);
    app.click(b.cx(), b.y0 + 10);
    app.move(b.cx(), b.y0 + 10);
    xh::pause_ms(100);
    app.key("Up");
    EXPECT_EQ(app.vars().taille, kTaille.initial);
    EXPECT_NE(app.camera(), cam);

    app.key("Home");
    xh::pause_ms(700);  // Home flies back over a third of a second
    app.key("Tab");
    EXPECT_EQ(app.still().diff(shown), 0) << "the controls are back as they were";
}

TEST(Controls, HideSettingStartsWithoutThem) {
    Probe app({"still"}, {{"Q4V_HIDE_CONTROLS", "1"}});
    ASSERT_TRUE(app.wait_window(10.0));
    Image start = app.still();
    Layout l = find_layout(start);
    EXPECT_TRUE(l.vbars.empty() && l.hbars.empty() && l.sw.empty());
    app.key("Tab");
    l = find_layout(app.still());
    EXPECT_EQ(l.vbars.size(), 2u);
    EXPECT_EQ(l.hbars.size(), 1u);
}

struct SizeCase {
    int w, h;
};
void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.w << "x" << c.h; }

class WindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSize, ControlsFollowTheEdges) {
    const SizeCase &c = GetParam();
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    app.resize(c.w, c.h);
    app.park_x = c.w / 2 - 20;
    app.park_y = c.h / 3;
    xh::pause_ms(300);
    ASSERT_EQ(app.width(), c.w);
    ASSERT_EQ(app.height(), c.h);
    Image img = app.still();
    std::string tag = std::to_string(c.w) + "x" + std::to_string(c.h);
    save(img, "layout-" + tag);
    Layout l = find_layout(img);
    ASSERT_EQ(l.vbars.size(), 2u);
    ASSERT_EQ(l.hbars.size(), 1u);
    ASSERT_FALSE(l.sw.empty());
    // The switch at the top left, the vertical bars at the right edge, the
    // horizontal one at the bottom, each within a few margins of its edge.
    int m = 40;
    EXPECT_LT(l.sw.x0, m);
    EXPECT_LT(l.sw.y0, m);
    EXPECT_GT(l.vbars[1].x1, c.w - m);
    EXPECT_LT(l.vbars[0].y0, m + 20);
    EXPECT_GT(l.hbars[0].y1, c.h - m);
    EXPECT_LT(l.hbars[0].x0, m);
    // No two overlap, and the vertical bars end above the horizontal one.
    EXPECT_FALSE(l.vbars[0].overlaps(l.hbars[0]));
    EXPECT_FALSE(l.vbars[1].overlaps(l.hbars[0]));
    EXPECT_FALSE(l.sw.overlaps(l.vbars[0]));
    // A bar still works at this size.
    app.move(l.vbars[0].cx(), l.vbars[0].y0 + 4);
    xh::pause_ms(150);
    app.key("Up");
    EXPECT_NEAR(app.vars().taille, kTaille.initial + step_of(kTaille, Size::Normal), 1e-9);

    app.key("F1");
    Image help = app.still();
    save(help, "help-" + tag);
    Box panel = changed(img, help);
    EXPECT_LE(panel.x1 - panel.x0, c.w) << "the help fits across";
}

INSTANTIATE_TEST_SUITE_P(, WindowSize, ::testing::Values(SizeCase{1024, 768}, SizeCase{320, 200}),
                         [](const auto &info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

// ---------------------------------------------------------------- more of the viewer's keys

// The help panel takes the wheel over it: it scrolls to the controls' part
// and the camera behind it stays where it was.
TEST(HelpPanel, WheelAndDragOverItLeaveTheCamera) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    std::string cam = app.camera();
    Image before = app.still();
    app.key("F1");
    Image top = app.still();
    Box panel = changed(before, top);
    EXPECT_LT(text_score(crop(top, panel), "hauteur (horizontal scrollbar)"), 0.8)
        << "the last row shows without scrolling at this size";
    app.wheel(panel.cx(), panel.cy(), -10);
    app.park();
    Image scrolled = app.still();
    save(scrolled, "help-scrolled");
    EXPECT_GT(text_score(crop(scrolled, panel), "hauteur (horizontal scrollbar)"), 0.9);
    EXPECT_EQ(app.camera(), cam) << "the wheel over the help zoomed the scene";
    // Nor does a drag over the help orbit the scene behind it.
    std::string now = app.camera();
    app.drag(panel.cx() - 60, panel.cy(), panel.cx() + 60, panel.cy() + 30);
    app.park();
    EXPECT_EQ(app.camera(), now) << "a drag over the help orbited the scene";
}

// Every control with its help text, at a size where the whole help fits.
TEST(HelpPanel, ListsEveryControlWithItsHelpText) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    app.resize(1200, 1000);
    app.park_x = 200;
    app.park_y = 300;
    Image before = app.still();
    app.key("F1");
    Image help = app.still();
    Box panel = changed(before, help);
    Image shown = crop(help, panel, 2);
    for (const char *text :
         {"mobile (switch)", "montrer la boule", "taille (vertical scrollbar)", "taille du cube",
          "nombre (vertical scrollbar)", "facettes", "hauteur (horizontal scrollbar)",
          "hauteur de la boule", "Left-drag", "Middle-drag", "Double-click a control"})
        EXPECT_GT(text_score(shown, text), 0.9) << text;
    std::string scores;
    EXPECT_EQ(
        best_text(shown, {"nombre (vertical scrollbar)", "nombre (horizontal scrollbar)"}, &scores),
        "nombre (vertical scrollbar)")
        << scores;
}

TEST(CameraPanel, ShowsTheCameraAndSetsATypedAngle) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    Image before = app.still();
    app.key("F2");
    Image shown = app.still();
    save(shown, "camera-panel");
    Box panel = changed(before, shown);
    ASSERT_FALSE(panel.empty());
    Image part = crop(shown, panel, 2);
    for (const char *text : {"theta", "phi", "fovy", "0.6", "0.45", "40"})
        EXPECT_GT(text_score(part, text), 0.85) << text;
    xh::TextMatch theta = locate_text(part, "theta");
    ASSERT_GT(theta.score, 0.9);
    // The field stands left of its label.
    int fx = panel.x0 - 2 + theta.x - 40, fy = panel.y0 - 2 + theta.y + theta.h / 2;
    app.click(fx, fy);
    app.key("a", false, true);
    app.type("1.25p");
    app.key("Return");
    xh::pause_ms(700);  // the camera flies to the typed angle
    app.park();
    EXPECT_EQ(app.markers(), 0u);
    EXPECT_TRUE(lines_starting(app.out(), "vars ").empty()) << "p went to the field";
    CamLine c;
    ASSERT_TRUE(parse_camera(app.camera(), c));
    EXPECT_EQ(c.theta, 1.25);
    EXPECT_EQ(c.phi, 0.45);
    EXPECT_EQ(c.d, 9);
    app.key("F2");
    Image gone = app.still();
    EXPECT_LT(text_score(crop(gone, panel, 2), "theta"), 0.8);
}

TEST(FrameRate, F3ShowsTheFrameCounterAndRate) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    Image before = app.still();
    Image top_before = before.crop(kWidth / 4, 0, kWidth / 2, 60);
    app.key("F3");
    Image shown = app.grab_after(300);
    save(shown, "frame-rate");
    Image top = shown.crop(kWidth / 4, 0, kWidth / 2, 60);
    // "fps" follows the rate's digits, whose advances are not whole pixels,
    // so its glyphs land at a sub-pixel phase that changes with the rate.
    EXPECT_GT(text_score(top, "fps"), 0.85);
    EXPECT_GT(text_score(top, "frame"), 0.9);
    EXPECT_LT(text_score(top_before, "fps"), 0.8);
    app.key("F3");
    EXPECT_EQ(app.still().diff(before), 0);
}

// The camera panel and the status line at the top centre, both on: each
// stays whole, the status line under the panel.
TEST(FrameRate, TheCameraPanelLeavesTheStatusLineInView) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    app.key("F3");
    app.key("F2");
    Image shown = app.grab_after(300);
    save(shown, "camera-panel-and-frame-rate");
    xh::TextMatch fps = locate_text(shown, "fps"), theta = locate_text(shown, "theta");
    EXPECT_GT(fps.score, 0.85) << "the status line is covered";
    EXPECT_GT(text_score(shown, "frame"), 0.9);
    EXPECT_GT(theta.score, 0.9) << "the camera panel is missing";
    EXPECT_GT(text_score(shown, "fovy"), 0.9);
    EXPECT_GT(fps.y, theta.y) << "the status line is not under the panel";
    // Off again: the status line goes back to the top.
    app.key("F2");
    Image alone = app.grab_after(300);
    xh::TextMatch back = locate_text(alone, "fps");
    EXPECT_GT(back.score, 0.85);
    EXPECT_LT(back.y, 40);
}

TEST(Recording, F7SavesOneNumberedPictureForEveryStep) {
    // Numbered pictures, as F7 records without ffmpeg or when asked to.
    Probe app({"still"}, {{"Q4V_RECORD", "png"}});
    ASSERT_TRUE(app.open());
    ASSERT_TRUE(app.show_ball());
    app.park();
    long pas0 = app.vars().pas;
    app.key("F7");
    xh::pause_ms(400);
    app.key("F7");
    xh::pause_ms(100);
    long pas1 = app.vars().pas;
    std::vector<std::string> said =
        lines_starting(app.err(), std::string(kProgram) + ": recorded ");
    ASSERT_EQ(said.size(), 1u) << app.err();
    long n = std::stol(said[0].substr(std::string(kProgram).size() + 11));
    EXPECT_GE(n, 3);
    EXPECT_NE(app.err().find("recording frames as " + app.dir + "/viewer_probe-rec01-NNNNNN.png"),
              std::string::npos)
        << app.err();
    std::vector<Image> frames;
    for (long i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/viewer_probe-rec01-%06ld.png", i);
        frames.push_back(Image::load_png(app.dir + name));
        ASSERT_EQ(frames.back().w, kWidth) << name;
        ASSERT_EQ(frames.back().h, kHeight) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(app.dir), fs::directory_iterator()), n);
    // One animation step from each saved frame to the next, from about
    // where the program was when F7 was pressed.
    long first = shown_step(frames[0]);
    for (long i = 0; i < n; ++i)
        EXPECT_EQ(shown_step(frames[i]), (first + i) % 4096) << "frame " << i;
    EXPECT_GE(first, pas0);
    EXPECT_LE(first + n - 1, pas1);
    save(frames[0], "recording-first");
}

TEST(StatsFile, CountsTheFramesAndTheirIntervals) {
    std::string dir = fresh_dir();
    std::string path = dir + "/stats.txt";
    Probe app({"still"}, {{"Q4V_STATS_FILE", path}}, dir);
    ASSERT_TRUE(app.open());
    xh::pause_ms(300);
    app.key("Escape");
    ASSERT_EQ(app.wait_exit(5), 0);
    EXPECT_EQ(lines_starting(app.out(), "exit ").size(), 1u);
    std::istringstream in(read_file(path));
    std::string word;
    long frames = -1;
    in >> word >> frames;
    EXPECT_EQ(word, "frames");
    EXPECT_GT(frames, 10);
    in >> word;
    EXPECT_EQ(word, "intervals_ms");
    std::vector<double> ms;
    for (double v; in >> v;) ms.push_back(v);
    EXPECT_EQ(static_cast<long>(ms.size()), frames - 1);
    double sum = 0;
    for (double v : ms) sum += v;
    // Frames paced at no more than 60 a second while the animation runs
    // (a busy machine can only make them come later).
    EXPECT_GE(sum / ms.size(), 1000.0 / 60 - 1.5);
    std::printf("%ld frames, %.1f ms apart on average\n", frames, sum / ms.size());
}

TEST(ScaleSetting, ScalesTheControls) {
    Image one, two;
    {
        Probe app({"still"});
        ASSERT_TRUE(app.open());
        one = app.still();
    }
    Probe app({"still"}, {{"Q4V_SCALE", "2"}});
    ASSERT_TRUE(app.wait_window(10.0));
    app.park();
    two = app.still();
    save(two, "scale-2");
    Layout a = find_layout(one), b = find_layout(two);
    ASSERT_FALSE(a.sw.empty());
    ASSERT_FALSE(b.sw.empty());
    EXPECT_NEAR(b.sw.w(), 2 * a.sw.w(), 3);
    EXPECT_GT(xh::find_text(two.crop(0, 0, 300, 120), "mobile", kFont, 29, 31).score, 0.9);
}

TEST(FullScreen, F11FillsTheScreenAndF11ComesBack) {
    Probe app({"still"});
    ASSERT_TRUE(app.open());
    app.key("F11");
    xh::pause_ms(500);
    EXPECT_EQ(app.width(), 1280);
    EXPECT_EQ(app.height(), 1024);
    app.key("F11");
    xh::pause_ms(500);
    EXPECT_EQ(app.width(), kWidth);
    EXPECT_EQ(app.height(), kHeight);
}

}  // namespace
