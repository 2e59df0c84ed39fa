// Checks of showcase's own logic without a display: the program's source is
// compiled here against recording fakes of GL and GLUT (gl_fake.h) and of
// the toolkit, so that what main leaves the toolkit with, where each shape
// of a frame lands and under which state, the anim rule, the colour keys and
// the terminal output can be checked against what the program must do.
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <GL/glut.h>

#include "gl_fake.h"
#include "gl_model.h"
#include "q4v.h"

#define main showcase_main
#include "showcase.cpp"
#undef main

namespace {

using glfake::Ev;
using glfake::gs;
using glfake::log_call;
using glmodel::identity;
using glmodel::Mat;
using glmodel::mul;

// ---------------------------------------------------------------------------
// What the program leaves the toolkit with

struct Switch {
    std::string label, help;
    int *var;
};

struct Scroll {
    char dir;  // 'v' or 'h'
    std::string label, help;
    double *var;
    double min, max, factor;
    int width;  // the scrollbar width in force when it was created
};

struct Key {
    char key;
    q4v_Function action;
    std::string help;
};

struct Registry {
    std::string name;
    int w = 0, h = 0;
    std::vector<double> perspective, camera, ambient, diffuse, specular, position, direction;
    std::vector<Switch> switches;
    std::vector<Scroll> scrolls;
    int scroll_width = -1;
    std::vector<Key> keys;
    Color *colmap = nullptr;
    int colmap_n = 0;
    q4v_Function init = nullptr, draw = nullptr, anim = nullptr, exit = nullptr;
};
Registry reg;

// The camera record the fake toolkit hands out, and how often it was asked.
Point3 g_cam_pos{}, g_cam_target{};
Camera g_camera{&g_cam_pos, &g_cam_target, 0, 0, 0};
int g_get_camera_calls = 0;

int g_main_start_result = 0;

std::string str_or_null(const char *s) { return s ? std::string(s) : std::string("<null>"); }

}  // namespace

// ---------------------------------------------------------------------------
// The toolkit's fakes, with the C linkage of the real library. Each call is
// also logged with the GL calls, so that its place among them shows.

extern "C" {

void q4v_InitWindow(const char *name, int width, int height) {
    log_call("q4v_InitWindow");
    reg.name = str_or_null(name);
    reg.w = width;
    reg.h = height;
}

void q4v_SetInitFunction(q4v_Function f) {
    log_call("q4v_SetInitFunction");
    reg.init = f;
}
void q4v_SetDrawFunction(q4v_Function f) {
    log_call("q4v_SetDrawFunction");
    reg.draw = f;
}
void q4v_SetAnimFunction(q4v_Function f) {
    log_call("q4v_SetAnimFunction");
    reg.anim = f;
}
void q4v_SetExitFunction(q4v_Function f) {
    log_call("q4v_SetExitFunction");
    reg.exit = f;
}

int q4v_MainStart(void) {
    log_call("q4v_MainStart");
    return g_main_start_result;
}

void q4v_SetPerspective(float a, float b, float c) {
    log_call("q4v_SetPerspective");
    reg.perspective = {a, b, c};
}

void q4v_SetCameraSpheric(double theta, double phi, double d, const Point3 *target) {
    log_call("q4v_SetCameraSpheric");
    // The target is copied by the toolkit, so its value at the call is what counts.
    reg.camera = {theta, phi, d};
    if (target) reg.camera.insert(reg.camera.end(), {target->x, target->y, target->z});
}

Camera *q4v_GetCamera(void) {
    g_get_camera_calls++;
    return &g_camera;
}

void q4v_SetLightAmbient(float r, float g, float b) {
    log_call("q4v_SetLightAmbient");
    reg.ambient = {r, g, b};
}
void q4v_SetLightDiffuse(float r, float g, float b) {
    log_call("q4v_SetLightDiffuse");
    reg.diffuse = {r, g, b};
}
void q4v_SetLightSpecular(float r, float g, float b) {
    log_call("q4v_SetLightSpecular");
    reg.specular = {r, g, b};
}
void q4v_SetLightPosition(float x, float y, float z) {
    log_call("q4v_SetLightPosition");
    reg.position = {x, y, z};
}
void q4v_SetLightDirection(float x, float y, float z) {
    log_call("q4v_SetLightDirection");
    reg.direction = {x, y, z};
}

void q4v_CreateSwitch(const char *label, int *value, const char *help) {
    log_call("q4v_CreateSwitch");
    reg.switches.push_back({str_or_null(label), str_or_null(help), value});
}

void q4v_SetScrollWidth(int width) {
    log_call("q4v_SetScrollWidth");
    reg.scroll_width = width;
}

void q4v_CreateScrollv_d(const char *label, double *value, double min, double max, double factor,
                         const char *help) {
    log_call("q4v_CreateScrollv_d");
    reg.scrolls.push_back(
        {'v', str_or_null(label), str_or_null(help), value, min, max, factor, reg.scroll_width});
}

void q4v_CreateScrollh_d(const char *label, double *value, double min, double max, double factor,
                         const char *help) {
    log_call("q4v_CreateScrollh_d");
    reg.scrolls.push_back(
        {'h', str_or_null(label), str_or_null(help), value, min, max, factor, reg.scroll_width});
}

// Integer scrollbars: showcase has none, so any call shows in the log.
void q4v_CreateScrollv_i(const char *, int *, int, int, double, const char *) {
    log_call("q4v_CreateScrollv_i");
}
void q4v_CreateScrollh_i(const char *, int *, int, int, double, const char *) {
    log_call("q4v_CreateScrollh_i");
}

void q4v_SetKeyAction(char key, q4v_Function action, const char *help) {
    log_call("q4v_SetKeyAction");
    reg.keys.push_back({key, action, str_or_null(help)});
}

void q4v_FillColorMap(Color *map, int n) {
    log_call("q4v_FillColorMap");
    reg.colmap = map;
    reg.colmap_n = n;
    // Distinct, recognisable colours so a frame shows which entry each cube uses.
    for (int i = 0; i < n; i++)
        map[i] =
            Color{(float)(i + 1) / 32.0f, 1.0f - (float)i / 64.0f, (float)(i % 5) / 8.0f, 1.0f};
}

void q4v_Material(const Color *color, float ambient, float diffuse, float specular, float shininess,
                  float alpha_) {
    log_call("q4v_Material",
             {color ? color->r : NAN, color ? color->g : NAN, color ? color->b : NAN, ambient,
              diffuse, specular, shininess, alpha_},
             color);
}

}  // extern "C"

namespace {

// ---------------------------------------------------------------------------
// The shapes of a frame, read back from the log: each GLUT solid with its
// arguments, the matrix and switches it was drawn under and the toolkit
// material in force.

struct Material {
    const Color *which = nullptr;
    Color color{};
    float amb = 0, dif = 0, spe = 0, shi = 0, alf = 0;
};

struct Shape {
    std::string fn;
    std::vector<double> args;
    Mat model;
    bool blend, cull;
    Material material;
};

std::vector<Shape> shapes_drawn() {
    std::vector<Shape> out;
    Material m;
    for (const Ev &e : gs.evs) {
        if (e.fn == "q4v_Material") {
            m.which = static_cast<const Color *>(e.p);
            m.color = Color{(float)e.a[0], (float)e.a[1], (float)e.a[2], m.which ? m.which->a : 0};
            m.amb = (float)e.a[3];
            m.dif = (float)e.a[4];
            m.spe = (float)e.a[5];
            m.shi = (float)e.a[6];
            m.alf = (float)e.a[7];
        } else if (e.fn.rfind("glutSolid", 0) == 0) {
            out.push_back({e.fn, e.a, e.m, e.blend, e.cull, m});
        }
    }
    return out;
}

// The first shape drawn with `fn` (and first argument `arg0`, if given).
const Shape *find_shape(const std::vector<Shape> &shapes, const std::string &fn,
                        double arg0 = NAN) {
    for (const Shape &s : shapes)
        if (s.fn == fn && (std::isnan(arg0) || (!s.args.empty() && s.args[0] == arg0))) return &s;
    return nullptr;
}

// ---------------------------------------------------------------------------
// State handling

// The program's state as it is when the process starts, taken before any
// test runs, so every test can start from it.
struct State {
    int flags[4];
    double rayon, angle, alpha, shin, spec, diff, ambi;
    Color rouge, vert, bleu, jaune, cyan, magenta;
    Color colmap[25];
    double W[3], b;
};

State snapshot() {
    State s;
    s.flags[0] = FLAG_TEAPOT;
    s.flags[1] = FLAG_TORUS;
    s.flags[2] = FLAG_CONE;
    s.flags[3] = FLAG_ICOS;
    s.rayon = rayon;
    s.angle = angle;
    s.alpha = alpha;
    s.shin = shin;
    s.spec = spec;
    s.diff = diff;
    s.ambi = ambi;
    s.rouge = rouge;
    s.vert = vert;
    s.bleu = bleu;
    s.jaune = jaune;
    s.cyan = cyan;
    s.magenta = magenta;
    memcpy(s.colmap, colmap, sizeof colmap);
    memcpy(s.W, W, sizeof W);
    s.b = b;
    return s;
}

void restore(const State &s) {
    FLAG_TEAPOT = s.flags[0];
    FLAG_TORUS = s.flags[1];
    FLAG_CONE = s.flags[2];
    FLAG_ICOS = s.flags[3];
    rayon = s.rayon;
    angle = s.angle;
    alpha = s.alpha;
    shin = s.shin;
    spec = s.spec;
    diff = s.diff;
    ambi = s.ambi;
    rouge = s.rouge;
    vert = s.vert;
    bleu = s.bleu;
    jaune = s.jaune;
    cyan = s.cyan;
    magenta = s.magenta;
    memcpy(colmap, s.colmap, sizeof colmap);
    memcpy(W, s.W, sizeof W);
    b = s.b;
}

const State g_start = snapshot();

void reset_fakes() {
    glfake::reset();
    reg = Registry();
    g_get_camera_calls = 0;
}

// The anim callback keeps its step to itself. Probe it with one call from a
// harmless place and, if it points down, make it turn once below -10, so a
// test can start from the first call of a run whatever ran before it.
double probe_step() {
    W[0] = 0;
    double before = b;
    Anim();
    return b - before;
}

void restart_anim() {
    if (probe_step() < 0) {
        W[0] = -100;
        Anim();
    }
    memcpy(W, g_start.W, sizeof W);
    b = g_start.b;
}

class Showcase : public ::testing::Test {
protected:
    void SetUp() override {
        restore(g_start);
        reset_fakes();
    }
    void TearDown() override { restore(g_start); }
};

bool same_color(const Color &a, const Color &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// ---------------------------------------------------------------------------
// Start-up state

TEST_F(Showcase, StartsWithTheStatedValues) {
    struct D {
        const char *name;
        double value, expected;
    } doubles[] = {
        {"rayon", g_start.rayon, 0.66}, {"angle", g_start.angle, 0}, {"alpha", g_start.alpha, 0.5},
        {"shin", g_start.shin, 0.5},    {"spec", g_start.spec, 0.4}, {"diff", g_start.diff, 0.3},
        {"ambi", g_start.ambi, 0.2},    {"W[0]", g_start.W[0], 1},   {"W[1]", g_start.W[1], 2},
        {"W[2]", g_start.W[2], 3},      {"b", g_start.b, 0.1},
    };
    for (const D &d : doubles) EXPECT_EQ(d.value, d.expected) << d.name;
    for (int f : g_start.flags) EXPECT_EQ(f, 1);

    struct C {
        const char *name;
        Color value, expected;
    } colours[] = {
        {"rouge", g_start.rouge, {1, 0, 0, 0}}, {"vert", g_start.vert, {0, 1, 0, 0}},
        {"bleu", g_start.bleu, {0, 0, 1, 0}},   {"jaune", g_start.jaune, {1, 1, 0, 0}},
        {"cyan", g_start.cyan, {0, 1, 1, 0}},   {"magenta", g_start.magenta, {1, 0, 1, 0}},
    };
    for (const C &c : colours) EXPECT_TRUE(same_color(c.value, c.expected)) << c.name;
    EXPECT_EQ(sizeof colmap / sizeof colmap[0], 25u);
}

// ---------------------------------------------------------------------------
// main

// Runs main as the toolkit would see it and returns its result.
int run_main(int loop_result) {
    reset_fakes();
    restore(g_start);
    g_main_start_result = loop_result;
    char name[] = "/some/where/showcase";
    char *argv[] = {name, nullptr};
    int status = showcase_main(1, argv);
    g_main_start_result = 0;
    return status;
}

// The window first, the loop last with its result passed on; the view, the
// light and the callbacks as the program wants them; nothing drawn and none
// of the program's variables changed on the way.
TEST_F(Showcase, MainSetsUpTheViewAndHandsOverToTheLoop) {
    for (int result : {0, 37}) {
        SCOPED_TRACE(result);
        EXPECT_EQ(run_main(result), result);
        ASSERT_FALSE(gs.evs.empty());
        EXPECT_EQ(gs.evs.front().fn, "q4v_InitWindow") << "the window comes first";
        EXPECT_EQ(gs.evs.back().fn, "q4v_MainStart") << "the loop comes last";
        EXPECT_EQ(reg.name, "/some/where/showcase");
        EXPECT_EQ(reg.w, 768);
        EXPECT_EQ(reg.h, 512);
        EXPECT_EQ(reg.perspective, (std::vector<double>{40, 100, 1}));
        // Exactly pi/4 in double: theta and phi are not rounded to float.
        EXPECT_EQ(reg.camera, (std::vector<double>{M_PI / 4, M_PI / 4, 6, 0, 0, 0}));
        EXPECT_EQ(reg.ambient, (std::vector<double>{1, 1, 1}));
        EXPECT_EQ(reg.diffuse, (std::vector<double>{1, 1, 1}));
        EXPECT_EQ(reg.specular, (std::vector<double>{1, 1, 1}));
        EXPECT_EQ(reg.position, (std::vector<double>{10, 10, 10}));
        EXPECT_EQ(reg.direction, (std::vector<double>{0, 0, 0}));
        EXPECT_EQ(reg.colmap_n, 25);
        EXPECT_EQ(reg.init, nullptr) << "no init function";
        EXPECT_NE(reg.draw, nullptr);
        EXPECT_NE(reg.anim, nullptr);
        EXPECT_NE(reg.exit, nullptr);
        for (const Ev &e : gs.evs) {
            EXPECT_TRUE(e.fn.rfind("q4v_", 0) == 0) << e.fn << " during set-up";
            EXPECT_NE(e.fn, "q4v_CreateScrollv_i");
            EXPECT_NE(e.fn, "q4v_CreateScrollh_i");
        }
        State after = snapshot();
        memcpy(after.colmap, g_start.colmap, sizeof colmap);
        EXPECT_EQ(memcmp(&after, &g_start, sizeof after), 0);
    }
}

// A frame drawn by the registered draw callback, from the current state.
std::vector<Shape> frame() {
    glfake::reset();
    reg.draw();
    return shapes_drawn();
}

// The switches, in the order they are laid out: each starts on and hides
// its own shape, and only that one.
TEST_F(Showcase, SwitchesShowOrHideTheirShape) {
    run_main(0);
    const struct {
        const char *label, *help, *shape;
    } want[] = {
        {"teapot", "affiche/masques la theiere  ", "glutSolidTeapot"},
        {"torus ", "affiche/masques le tore     ", "glutSolidTorus"},
        {"cone  ", "affiche/masques le cone     ", "glutSolidCone"},
        {"icos  ", "affiche/masques l'icosahedre", "glutSolidIcosahedron"},
    };
    ASSERT_EQ(reg.switches.size(), 4u);
    ASSERT_NE(reg.draw, nullptr);
    for (size_t i = 0; i < 4; i++) {
        const Switch &s = reg.switches[i];
        SCOPED_TRACE(want[i].label);
        EXPECT_EQ(s.label, want[i].label);
        EXPECT_EQ(s.help, want[i].help);
        ASSERT_NE(s.var, nullptr);
        EXPECT_EQ(*s.var, 1) << "starts shown";
        *s.var = 0;
        const std::vector<Shape> shapes = frame();
        *s.var = 1;
        for (const auto &w : want)
            EXPECT_EQ(find_shape(shapes, w.shape) != nullptr, w.shape != want[i].shape) << w.shape;
        EXPECT_NE(find_shape(shapes, "glutSolidSphere"), nullptr);
    }
}

// The scrollbars, each group in the order it is laid out: label, help,
// range, width, starting value, and what moving it changes in the picture.
TEST_F(Showcase, ScrollbarsPointAtWhatTheyChange) {
    run_main(0);
    // What a frame shows of the value the scrollbar sets.
    using Seen = std::function<double(const std::vector<Shape> &)>;
    auto material_of_sphere = [](float Material::*field) -> Seen {
        return [field](const std::vector<Shape> &s) {
            const Shape *sp = find_shape(s, "glutSolidSphere");
            return sp ? (double)(sp->material.*field) : NAN;
        };
    };
    const Seen radius = [](const std::vector<Shape> &s) {
        const Shape *sp = find_shape(s, "glutSolidSphere");
        return sp ? sp->args[0] : NAN;
    };
    const Seen icos_turn = [](const std::vector<Shape> &s) {
        const Shape *ic = find_shape(s, "glutSolidIcosahedron");
        return ic ? std::atan2(ic->model.m[1], ic->model.m[0]) * 180 / M_PI : NAN;
    };
    const Seen cube_alpha = [](const std::vector<Shape> &s) {
        const Shape *c = find_shape(s, "glutSolidCube", 1);
        return c ? (double)c->material.alf : NAN;
    };
    const struct {
        char dir;
        const char *label, *help;
        double min, max, initial;
        int width;
        double set;  // a value to move it to, seen through `seen` (as float where GL takes one)
        double seen_as;
        Seen seen;
    } want[] = {
        {'v', "ray", "rayon sphere     ", 0.1, 2.0, 0.66, 6, 1.37, 1.37, radius},
        {'v', "ang", "angle rotation   ", 0, 360, 0, 6, 33.3, (float)33.3, icos_turn},
        {'v', "alf", "transparence cube", 0, 1, 0.5, 6, 0.3, (float)0.3, cube_alpha},
        {'h', "shin", "intensite lumiere brillance ", 0, 1, 0.5, 4, 0.7, (float)0.7,
         material_of_sphere(&Material::shi)},
        {'h', "spec", "intensite lumiere speculaire", 0, 1, 0.4, 4, 0.7, (float)0.7,
         material_of_sphere(&Material::spe)},
        {'h', "diff", "intensite lumiere diffuse   ", 0, 1, 0.3, 4, 0.7, (float)0.7,
         material_of_sphere(&Material::dif)},
        {'h', "ambi", "intensite lumiere ambiante  ", 0, 1, 0.2, 4, 0.7, (float)0.7,
         material_of_sphere(&Material::amb)},
    };
    ASSERT_EQ(reg.scrolls.size(), 7u);
    ASSERT_NE(reg.draw, nullptr);
    std::set<double *> vars;
    for (size_t i = 0; i < 7; i++) {
        const Scroll &s = reg.scrolls[i];
        const auto &w = want[i];
        SCOPED_TRACE(w.label);
        EXPECT_EQ(s.dir, w.dir);
        EXPECT_EQ(s.label, w.label);
        EXPECT_EQ(s.help, w.help);
        EXPECT_EQ(s.min, w.min);
        EXPECT_EQ(s.max, w.max);
        EXPECT_EQ(s.factor, 1.0);
        EXPECT_EQ(s.width, w.width);
        ASSERT_NE(s.var, nullptr);
        vars.insert(s.var);
        EXPECT_EQ(*s.var, w.initial);
        const double before = w.seen(frame());
        *s.var = w.set;
        const double after = w.seen(frame());
        *s.var = w.initial;
        EXPECT_NEAR(after, w.seen_as, 1e-12) << "moved to " << w.set;
        EXPECT_NE(before, after);
    }
    EXPECT_EQ(vars.size(), 7u) << "each scrollbar has a variable of its own";
}

// The keys, in the order their help lists them, and what each does.
TEST_F(Showcase, KeysAndCallbacksDoTheirJobs) {
    run_main(0);
    ASSERT_EQ(reg.keys.size(), 3u);
    EXPECT_EQ(reg.keys[0].key, 'g');
    EXPECT_EQ(reg.keys[1].key, 'G');
    EXPECT_EQ(reg.keys[2].key, 'c');
    EXPECT_EQ(reg.keys[0].help, "variation de couleur");
    EXPECT_EQ(reg.keys[1].help, "variation de couleur");
    EXPECT_EQ(reg.keys[2].help, "pos./dir. de la camera => terminal");
    for (const Key &k : reg.keys) ASSERT_NE(k.action, nullptr) << k.key;

    // g takes red from the sphere's colour, G gives it back.
    reg.keys[0].action();
    EXPECT_EQ(rouge.r, (float)(1 - 0.01));
    reg.keys[1].action();
    EXPECT_NEAR(rouge.r, 1, 2 * FLT_EPSILON);
    // c reports the camera.
    ::testing::internal::CaptureStderr();
    reg.keys[2].action();
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.find("position (x:"), 0u) << report;
    EXPECT_GT(g_get_camera_calls, 0);

    // The anim callback moves the ring; the draw callback draws the scene
    // from the colour map the toolkit filled.
    restart_anim();
    reg.anim();
    EXPECT_NEAR(W[0], 1.1, 1e-15);
    EXPECT_NEAR(b, 0.2, 1e-15);
    restore(g_start);
    const std::vector<Shape> shapes = frame();
    ASSERT_EQ(shapes.size(), 6u + 25u);
    int ring = 0;
    for (const Shape &s : shapes)
        if (s.fn == "glutSolidCube" && s.args[0] != 1) {
            EXPECT_GE(s.material.which, reg.colmap);
            EXPECT_LT(s.material.which, reg.colmap + reg.colmap_n);
            ring++;
        }
    EXPECT_EQ(ring, 25);
}

// ---------------------------------------------------------------------------
// Dessin

struct FrameCase {
    const char *name;
    int teapot, torus, cone, icos;
    double rayon, angle, alpha, shin, spec, diff, ambi;
    double W0, W1, W2, b;
};

// Values chosen so that a float done too early shows: 1.23456789 gives a
// different float for 20 * b in double than in single precision, and the
// angles and coefficients are not exact in float.
const FrameCase frame_cases[] = {
    {"start", 1, 1, 1, 1, 0.66, 0, 0.5, 0.5, 0.4, 0.3, 0.2, 1, 2, 3, 0.1},
    {"all hidden", 0, 0, 0, 0, 0.66, 0, 0.5, 0.5, 0.4, 0.3, 0.2, 1, 2, 3, 0.1},
    {"teapot only", 1, 0, 0, 0, 0.1, 33.3, 0, 0.5, 0.4, 0.3, 0.2, 1, 2, 3, 0.1},
    {"torus and icos", 0, 1, 0, 1, 2.0, 359.9, 1, 0.1, 0.7, 0.9, 0.05, 1, 2, 3, 0.1},
    {"cone only", 0, 0, 1, 0, 1.37, 123.456789, 0.25, 1, 0, 1, 0, 1, 2, 3, 0.1},
    {"odd values", 1, 1, 1, 1, 0.777777, 271.828, 0.333333, 0.123456, 0.654321, 0.111111, 0.999999,
     8.23456789, -5.23456789, 10.23456789, 1.23456789},
    {"W[2] negative", 1, 1, 1, 1, 0.66, 90, 0.5, 0.5, 0.4, 0.3, 0.2, -7.3, 10.3, -5.3, -6.2},
};

void set_state(const FrameCase &c) {
    FLAG_TEAPOT = c.teapot;
    FLAG_TORUS = c.torus;
    FLAG_CONE = c.cone;
    FLAG_ICOS = c.icos;
    rayon = c.rayon;
    angle = c.angle;
    alpha = c.alpha;
    shin = c.shin;
    spec = c.spec;
    diff = c.diff;
    ambi = c.ambi;
    W[0] = c.W0;
    W[1] = c.W1;
    W[2] = c.W2;
    b = c.b;
}

void fill_colmap() {
    q4v_FillColorMap(colmap, 25);
    reset_fakes();
}

double max_diff(const Mat &a, const Mat &b) {
    double d = 0;
    for (int e = 0; e < 16; e++) d = std::max(d, std::fabs(a.m[e] - b.m[e]));
    return d;
}

double deg_of(double x, double y) { return std::atan2(y, x) * 180 / M_PI; }

// GL takes its angles and axes as floats: what it gets from a double.
double f(double v) { return (double)(float)v; }

// Where each shape lands and under which state it is drawn, for each state
// of the table. The placements are exact up to double rounding, so they also
// show where a value reaches GL: rounded to float once, after the arithmetic
// in double (angles, axes, 20 b, i 14.4), or too early.
TEST_F(Showcase, FrameShapesLandWhereTheSceneWantsThem) {
    using glmodel::rotation;
    using glmodel::scaling;
    using glmodel::translation;
    const double kExact = 1e-12;
    for (const FrameCase &c : frame_cases) {
        SCOPED_TRACE(c.name);
        restore(g_start);
        fill_colmap();
        set_state(c);
        const State before = snapshot();
        Dessin();
        const std::vector<Shape> shapes = shapes_drawn();
        EXPECT_TRUE(gs.errors.empty()) << gs.errors.front();
        EXPECT_TRUE(gs.stack.empty()) << "the frame leaves the matrix stack as it found it";
        EXPECT_EQ(max_diff(gs.cur, identity()), 0);
        EXPECT_FALSE(gs.blend) << "blending left on after the frame";
        const State after = snapshot();
        EXPECT_EQ(memcmp(&before, &after, sizeof before), 0)
            << "a frame changed the program's state";
        ASSERT_GE(shapes.size(), 2u);

        // The sphere, then the translucent cube over it, both at the origin
        // and blended; the sphere opaque.
        const Shape &sphere = shapes[0], &cube = shapes[1];
        EXPECT_EQ(sphere.fn, "glutSolidSphere");
        EXPECT_EQ(sphere.args, (std::vector<double>{c.rayon, 40, 40}));
        EXPECT_EQ(cube.fn, "glutSolidCube");
        EXPECT_EQ(cube.args, (std::vector<double>{1}));
        for (const Shape *s : {&sphere, &cube}) {
            EXPECT_EQ(max_diff(s->model, identity()), 0) << s->fn;
            EXPECT_TRUE(s->blend) << s->fn;
        }
        EXPECT_EQ(gs.bsrc, (GLenum)GL_SRC_ALPHA);
        EXPECT_EQ(gs.bdst, (GLenum)GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(sphere.material.which, &rouge);
        EXPECT_EQ(sphere.material.alf, 1.0f);
        EXPECT_EQ(cube.material.which, &vert);
        EXPECT_EQ(cube.material.alf, (float)c.alpha);

        // The four optional shapes.
        const double a = f(c.angle);
        const struct {
            const char *fn;
            bool shown;
            std::vector<double> args;
            Mat model;  // placement, orientation and scale
            const Color *colour;
        } optional[] = {
            // Above the cube, standing up (its y axis along z), turned by the angle.
            {"glutSolidTeapot",
             c.teapot != 0,
             {0.5},
             mul(mul(translation(0, 0, 1), rotation(a, 0, 0, 1)), rotation(90, 1, 0, 0)),
             &bleu},
            // Under the cube at half size, tilted 45 degrees, turned the other way.
            {"glutSolidTorus",
             c.torus != 0,
             {0.2, 1, 20, 40},
             mul(mul(mul(translation(0, 0, -1), rotation(-a, 0, 0, 1)), rotation(45, 1, 0, 0)),
                 scaling(0.5, 0.5, 0.5)),
             &jaune},
            // Circling the origin at distance 2, starting on -x, half size.
            {"glutSolidCone",
             c.cone != 0,
             {1, 1, 20, 20},
             mul(mul(rotation(a, 0, 0, 1), translation(-2, 0, 0)), scaling(0.5, 0.5, 0.5)),
             &cyan},
            // At +x 2, turning in place, half size.
            {"glutSolidIcosahedron",
             c.icos != 0,
             {},
             mul(mul(translation(2, 0, 0), rotation(a, 0, 0, 1)), scaling(0.5, 0.5, 0.5)),
             &magenta},
        };
        const Shape *teapot = find_shape(shapes, "glutSolidTeapot");
        for (const auto &o : optional) {
            SCOPED_TRACE(o.fn);
            const Shape *s = find_shape(shapes, o.fn);
            ASSERT_EQ(s != nullptr, o.shown);
            if (!s) continue;
            EXPECT_EQ(s->args, o.args);
            EXPECT_LT(max_diff(s->model, o.model), kExact);
            EXPECT_FALSE(s->blend);
            EXPECT_EQ(s->material.which, o.colour);
            EXPECT_EQ(s->material.alf, 1.0f);
        }
        // The cone's place, said plainly: at angle a + 180 degrees, radius 2.
        if (const Shape *cone = find_shape(shapes, "glutSolidCone")) {
            EXPECT_NEAR(cone->model.m[12], -2 * std::cos(a * M_PI / 180), 1e-9);
            EXPECT_NEAR(cone->model.m[13], -2 * std::sin(a * M_PI / 180), 1e-9);
        }

        // GLUT's teapot needs culling off; everything drawn after it is
        // drawn with culling on, everything before it as the frame found it.
        bool after_teapot = false;
        for (const Shape &s : shapes) {
            if (&s == teapot) {
                EXPECT_FALSE(s.cull) << "teapot";
                after_teapot = true;
            } else {
                EXPECT_EQ(s.cull, after_teapot) << s.fn;
            }
        }
        EXPECT_EQ(gs.cull, teapot != nullptr);

        // The ring: 25 cubes of size pi/20, one per colour of the map, at
        // radius 1 in the z = 0 plane and 14.4 (k + 1) degrees around it
        // (each step of 14.4 as a float), the whole ring turned by -2 b about
        // (0, 0, W[2]); each cube tilted by k 14.4 degrees about its radius
        // and tumbled by 20 b about W.
        std::vector<Mat> want(25);
        Mat ring = rotation(f(-2 * c.b), 0, 0, f(c.W2));
        for (int k = 0; k < 25; k++) {
            ring = mul(ring, rotation(f(14.4), 0, 0, 1));
            want[k] = mul(mul(mul(ring, translation(1, 0, 0)), rotation(f(k * 14.4), 1, 0, 0)),
                          rotation(f(20 * c.b), f(c.W0), f(c.W1), f(c.W2)));
        }
        const double turn = (c.W2 > 0 ? -2 : 2) * c.b;
        std::vector<int> seen(25, 0);
        int cubes = 0;
        for (const Shape &s : shapes) {
            if (s.fn != "glutSolidCube" || &s == &cube) continue;
            cubes++;
            EXPECT_EQ(s.args, (std::vector<double>{0.15707963267948966}));
            int k = -1;
            for (int j = 0; j < 25 && k < 0; j++)
                if (max_diff(s.model, want[j]) < kExact) k = j;
            EXPECT_GE(k, 0) << "a ring cube out of place";
            if (k < 0) continue;
            SCOPED_TRACE(k);
            seen[k]++;
            const double x = s.model.m[12], y = s.model.m[13], z = s.model.m[14];
            EXPECT_NEAR(std::hypot(x, y), 1, 1e-6);
            EXPECT_NEAR(z, 0, 1e-6);
            double want_deg = std::fmod(14.4 * (k + 1) + turn + 720, 360);
            double got_deg = std::fmod(deg_of(x, y) + 720, 360);
            double err = std::fabs(want_deg - got_deg);
            EXPECT_LT(std::min(err, 360 - err), 1e-4);
            EXPECT_EQ(s.material.which, &colmap[k]);
            EXPECT_TRUE(same_color(s.material.color, colmap[k]));
            EXPECT_FALSE(s.blend);
            EXPECT_EQ(s.material.alf, 1.0f);
        }
        EXPECT_EQ(cubes, 25);
        EXPECT_EQ(seen, std::vector<int>(25, 1)) << "each place of the ring holds one cube";

        // Every object shares the material coefficients, as floats.
        for (const Shape &s : shapes) {
            EXPECT_EQ(s.material.amb, (float)c.ambi) << s.fn;
            EXPECT_EQ(s.material.dif, (float)c.diff) << s.fn;
            EXPECT_EQ(s.material.spe, (float)c.spec) << s.fn;
            EXPECT_EQ(s.material.shi, (float)c.shin) << s.fn;
        }
        EXPECT_EQ(shapes.size(), 2u + c.teapot + c.torus + c.cone + c.icos + 25u);
    }
}

// Culling is the program's to keep: after a frame with the teapot it is on,
// and frames without the teapot leave it as they find it.
TEST_F(Showcase, CullFaceCarriesOverBetweenFrames) {
    struct Step {
        int teapot;
        bool cull_before, cull_after;
    } steps[] = {
        {0, false, false},
        {1, false, true},
        {0, true, true},
        {1, true, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.teapot);
        reset_fakes();
        glfake::gs.cull = s.cull_before;
        FLAG_TEAPOT = s.teapot;
        Dessin();
        EXPECT_EQ(glfake::gs.cull, s.cull_after);
    }
}

// ---------------------------------------------------------------------------
// Anim

TEST_F(Showcase, AnimFirstCallStepsEverythingByATenth) {
    restart_anim();
    Anim();
    EXPECT_NEAR(W[0], 1.1, 1e-15);
    EXPECT_NEAR(W[1], 1.9, 1e-15);
    EXPECT_NEAR(W[2], 3.1, 1e-15);
    EXPECT_NEAR(b, 0.2, 1e-15);
}

// The step turns down on the first call after which W[0] is above 10 and up
// again on the first after which it is below -10, then every 202 calls.
TEST_F(Showcase, AnimTurnsAtTheBoundsAndKeepsItsInvariants) {
    restart_anim();
    std::vector<int> turns;
    double last_step = 0.1;
    for (int call = 1; call <= 91 + 202 * 4; call++) {
        const double w0 = W[0], w1 = W[1], w2 = W[2], b0 = b;
        Anim();
        const double step = W[0] - w0;
        // All four move by the same step.
        ASSERT_NEAR(std::fabs(step), 0.1, 1e-12) << "call " << call;
        ASSERT_NEAR(b - b0, step, 1e-12) << "call " << call;
        ASSERT_NEAR(w1 - W[1], step, 1e-12) << "call " << call;
        ASSERT_NEAR(W[2] - w2, step, 1e-12) << "call " << call;
        ASSERT_NEAR(W[0] + W[1], 3, 1e-9) << "call " << call;
        ASSERT_NEAR(W[2] - W[0], 2, 1e-9) << "call " << call;
        ASSERT_LE(std::fabs(W[0]), 10.1 + 1e-9) << "call " << call;
        if (call > 1 && (step > 0) != (last_step > 0)) turns.push_back(call - 1);
        last_step = step;
    }
    // The last call turned too but is seen only by a following step.
    const double w0 = W[0];
    Anim();
    if ((W[0] - w0 > 0) != (last_step > 0)) turns.push_back(91 + 202 * 4);
    const std::vector<int> want = {91, 293, 495, 697, 899};
    EXPECT_EQ(turns, want);
}

struct BoundCase {
    const char *name;
    double w0_after;  // where W[0] lands after the call
    bool turns;
};

// A value from which one step of +0.1 lands exactly on `after`.
double value_before_step(double after) {
    double w = after - 0.1;
    if (!std::isfinite(after)) return w;
    for (int k = 0; k < 64 && w + 0.1 != after; k++)
        w = std::nextafter(w, w + 0.1 < after ? INFINITY : -INFINITY);
    return w;
}

TEST_F(Showcase, AnimBoundsAreStrictAndIgnoreNaN) {
    const BoundCase cases[] = {
        {"exactly 10", 10, false},    {"just above 10", std::nextafter(10.0, 11.0), true},
        {"exactly -10", -10, false},  {"just below -10", std::nextafter(-10.0, -11.0), true},
        {"inside", 3.5, false},       {"NaN", NAN, false},
        {"infinite", INFINITY, true},
    };
    for (const BoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        restart_anim();
        // Land W[0] exactly on the wanted value: the step is +0.1 here.
        W[0] = value_before_step(c.w0_after);
        Anim();
        if (!std::isnan(c.w0_after)) {
            ASSERT_EQ(W[0], c.w0_after);
        }
        const double step = probe_step();
        EXPECT_EQ(step < 0, c.turns);
    }
    restart_anim();
}

// ---------------------------------------------------------------------------
// Colour keys

struct Rgb {
    float r, g, b;
};

// The colour rule, one press at a time: each component read as float,
// stepped by 0.01 in double, stored back as float.
void press_model(Rgb &rouge_, Rgb &vert_, Rgb &bleu_, int sign) {
    rouge_.r = (float)(rouge_.r - sign * 0.01);
    rouge_.g = (float)(rouge_.g + sign * 0.01);
    vert_.g = (float)(vert_.g - sign * 0.01);
    vert_.b = (float)(vert_.b + sign * 0.01);
    bleu_.b = (float)(bleu_.b - sign * 0.01);
    bleu_.r = (float)(bleu_.r + sign * 0.01);
}

struct KeyCase {
    const char *name;
    std::string presses;
    // Where the colours should be, and how closely.
    Rgb rouge, vert, bleu;
    float tolerance;
};

TEST_F(Showcase, ColourKeysShiftThePrimaries) {
    const std::string hundred_g(100, 'g'), hundred_G(100, 'G');
    const KeyCase cases[] = {
        {"g then G", "gG", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2 * FLT_EPSILON},
        {"G then g", "Gg", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2 * FLT_EPSILON},
        {"one g", "g", {0.99f, 0.01f, 0}, {0, 0.99f, 0.01f}, {0.01f, 0, 0.99f}, FLT_EPSILON},
        {"100 g", hundred_g, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1e-5f},
        {"100 G, no clamping", hundred_G, {2, -1, 0}, {0, 2, -1}, {-1, 0, 2}, 1e-5f},
        {"100 g then 100 G", hundred_g + hundred_G, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1e-5f},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        restore(g_start);
        Rgb mr{1, 0, 0}, mv{0, 1, 0}, mb{0, 0, 1};
        for (char k : c.presses) {
            if (k == 'g') {
                action1();
                press_model(mr, mv, mb, +1);
            } else {
                action2();
                press_model(mr, mv, mb, -1);
            }
        }
        struct Cmp {
            const char *name;
            const Color &got;
            Rgb model, near;
            float alpha_start;
        } cmps[] = {
            {"rouge", rouge, mr, c.rouge, 0},
            {"vert", vert, mv, c.vert, 0},
            {"bleu", bleu, mb, c.bleu, 0},
        };
        for (const Cmp &m : cmps) {
            SCOPED_TRACE(m.name);
            // Exactly the float the rule gives, press after press...
            EXPECT_EQ(m.got.r, m.model.r);
            EXPECT_EQ(m.got.g, m.model.g);
            EXPECT_EQ(m.got.b, m.model.b);
            // ...which is where the colour should be.
            EXPECT_NEAR(m.got.r, m.near.r, c.tolerance);
            EXPECT_NEAR(m.got.g, m.near.g, c.tolerance);
            EXPECT_NEAR(m.got.b, m.near.b, c.tolerance);
            EXPECT_EQ(m.got.a, m.alpha_start);
        }
        // The other colours are not the keys' business.
        EXPECT_TRUE(same_color(jaune, g_start.jaune));
        EXPECT_TRUE(same_color(cyan, g_start.cyan));
        EXPECT_TRUE(same_color(magenta, g_start.magenta));
    }
}

// The keys change what the next frame draws.
TEST_F(Showcase, ColourKeysShowInTheNextFrame) {
    for (int i = 0; i < 100; i++) action1();
    Dessin();
    const std::vector<Shape> shapes = shapes_drawn();
    const Shape *sphere = find_shape(shapes, "glutSolidSphere");
    const Shape *cube = find_shape(shapes, "glutSolidCube", 1);
    const Shape *teapot = find_shape(shapes, "glutSolidTeapot");
    ASSERT_TRUE(sphere && cube && teapot);
    EXPECT_NEAR(sphere->material.color.g, 1, 1e-5) << "sphere";
    EXPECT_NEAR(sphere->material.color.r, 0, 1e-5) << "sphere";
    EXPECT_NEAR(cube->material.color.b, 1, 1e-5) << "cube";
    EXPECT_NEAR(teapot->material.color.r, 1, 1e-5) << "teapot";
}

// ---------------------------------------------------------------------------
// Terminal output

struct CameraCase {
    const char *name;
    Point3 pos, target;
    double theta, phi, d;
    const char *want;
};

TEST_F(Showcase, CameraReportPrintsThreeLinesFromTheLiveRecord) {
    const CameraCase cases[] = {
        {"start view",
         {3, 3, 4.242640687119285},
         {0, 0, 0},
         M_PI / 4,
         M_PI / 4,
         6,
         "position (x:3.000000,y:3.000000,z:4.242641)\n"
         "cible    (x:0.000000,y:0.000000,z:0.000000)\n"
         "coord. spheriques (d:6.000000,theta:0.785398,phi:0.785398)\n"},
        {"every value different",
         {-1.5, 2.25, -3.125},
         {0.5, -0.75, 1e-7},
         -2.5,
         0.125,
         12.0625,
         "position (x:-1.500000,y:2.250000,z:-3.125000)\n"
         "cible    (x:0.500000,y:-0.750000,z:0.000000)\n"
         "coord. spheriques (d:12.062500,theta:-2.500000,phi:0.125000)\n"},
        {"large numbers",
         {12345.678901, -98765.4321, 0.0000004},
         {7, 8, 9},
         3.0,
         -1.5,
         99.9999999,
         "position (x:12345.678901,y:-98765.432100,z:0.000000)\n"
         "cible    (x:7.000000,y:8.000000,z:9.000000)\n"
         "coord. spheriques (d:100.000000,theta:3.000000,phi:-1.500000)\n"},
    };
    // One record, changed between the reports: the report must follow it.
    for (const CameraCase &c : cases) {
        SCOPED_TRACE(c.name);
        g_cam_pos = c.pos;
        g_cam_target = c.target;
        g_camera.theta = c.theta;
        g_camera.phi = c.phi;
        g_camera.d = c.d;
        const int asked = g_get_camera_calls;
        ::testing::internal::CaptureStderr();
        camera_info();
        const std::string got = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.want);
        EXPECT_GT(g_get_camera_calls, asked) << "the camera must be asked for at each report";
    }
    EXPECT_TRUE(glfake::gs.evs.empty()) << "the report draws or configures nothing";
}

// Runs `body` in a child whose standard output is a pipe and which then
// ends without the usual stdio flush at exit, the way a process killed
// after the exit callback would. Returns what reached the pipe.
template <class F>
std::string stdout_of_child(F body) {
    int fds[2];
    if (pipe(fds) != 0) return "<pipe failed>";
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        // A pipe makes stdout fully buffered, as it is under a test runner
        // or a redirection.
        setvbuf(stdout, nullptr, _IOFBF, 4096);
        if (FILE *null = fopen("/dev/null", "w")) dup2(fileno(null), 2);
        body();
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

TEST_F(Showcase, ExitSaysByeAndFlushesIt) {
    run_main(0);
    const q4v_Function registered = reg.exit;
    ASSERT_NE(registered, nullptr);
    reset_fakes();
    const std::string got = stdout_of_child([registered] { registered(); });
    EXPECT_EQ(got, std::string("\nbye !\n", 7));
    EXPECT_TRUE(glfake::gs.evs.empty());
}

TEST_F(Showcase, CameraReportWritesNothingOnStdout) {
    const std::string got = stdout_of_child([] {
        camera_info();
        fflush(stdout);
    });
    EXPECT_EQ(got, "");
}

}  // namespace
