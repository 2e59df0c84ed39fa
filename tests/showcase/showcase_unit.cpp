// Checks of showcase's own logic without a display: the program's source is
// compiled here against recording fakes of every GL, GLUT and toolkit call
// it makes, so main's set-up, one frame of Dessin, the anim rule, the
// colour keys and the terminal output can be compared call for call and
// value for value.
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <GL/glut.h>

#include "gl_model.h"
#include "q4v.h"

#define main showcase_main
#include "showcase.cpp"
#undef main

namespace {

// ---------------------------------------------------------------------------
// Recording of calls

struct Call {
    std::string fn;
    std::vector<double> num;          // every numeric argument, in order
    std::vector<std::string> text;    // every string argument, in order
    std::vector<const void *> ptr;    // every pointer argument, in order

    bool operator==(const Call &o) const
    {
        return fn == o.fn && num == o.num && text == o.text && ptr == o.ptr;
    }
};

std::string show_text(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::ostream &operator<<(std::ostream &os, const Call &c)
{
    os << c.fn << "(";
    const char *sep = "";
    for (double v : c.num) {
        char buf[40];
        snprintf(buf, sizeof buf, "%.17g", v);
        os << sep << buf;
        sep = ", ";
    }
    for (const std::string &s : c.text) {
        os << sep << show_text(s);
        sep = ", ";
    }
    for (const void *p : c.ptr) {
        os << sep << p;
        sep = ", ";
    }
    return os << ")";
}

template <class F>
const void *fp(F *f)
{
    return reinterpret_cast<const void *>(f);
}

std::vector<Call> g_calls;

void rec(const char *fn, std::vector<double> num = {}, std::vector<std::string> text = {},
         std::vector<const void *> ptr = {})
{
    g_calls.push_back(Call{fn, std::move(num), std::move(text), std::move(ptr)});
}

std::string str_or_null(const char *s)
{
    return s ? std::string(s) : std::string("<null>");
}

// ---------------------------------------------------------------------------
// A small model of the GL state the program touches: the capabilities and
// the modelview stack, so each shape can be checked for where it lands and
// under which state it was drawn.

using glmodel::identity;
using glmodel::Mat;
using glmodel::mul;

std::vector<Mat> g_stack{identity()};
int g_max_depth = 0;
bool g_blend = false, g_cull = false;
int g_blend_src = -1, g_blend_dst = -1;
bool g_stack_error = false;

struct Material {
    Color color{};
    const Color *which = nullptr;
    float amb = 0, dif = 0, spe = 0, shi = 0, alf = 0;
};
Material g_material;
bool g_material_set = false;

struct Shape {
    std::string name;
    Mat model;
    bool blend, cull;
    Material material;
};
std::vector<Shape> g_shapes;

void shape(const char *name)
{
    g_shapes.push_back(Shape{name, g_stack.back(), g_blend, g_cull, g_material});
}

void apply(const Mat &t)
{
    g_stack.back() = mul(g_stack.back(), t);
}

// The camera record the fake toolkit hands out, and how often it was asked.
Point3 g_cam_pos{}, g_cam_target{};
Camera g_camera{&g_cam_pos, &g_cam_target, 0, 0, 0};
int g_get_camera_calls = 0;

int g_main_start_result = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Fakes, with the C linkage the real libraries use

extern "C" {

void glEnable(GLenum cap)
{
    rec("glEnable", {(double)cap});
    if (cap == GL_BLEND) g_blend = true;
    if (cap == GL_CULL_FACE) g_cull = true;
}

void glDisable(GLenum cap)
{
    rec("glDisable", {(double)cap});
    if (cap == GL_BLEND) g_blend = false;
    if (cap == GL_CULL_FACE) g_cull = false;
}

void glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    rec("glBlendFunc", {(double)sfactor, (double)dfactor});
    g_blend_src = (int)sfactor;
    g_blend_dst = (int)dfactor;
}

void glPushMatrix(void)
{
    rec("glPushMatrix");
    g_stack.push_back(g_stack.back());
    g_max_depth = std::max(g_max_depth, (int)g_stack.size() - 1);
}

void glPopMatrix(void)
{
    rec("glPopMatrix");
    if (g_stack.size() <= 1)
        g_stack_error = true;
    else
        g_stack.pop_back();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    rec("glTranslatef", {x, y, z});
    apply(glmodel::translation(x, y, z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    rec("glScalef", {x, y, z});
    apply(glmodel::scaling(x, y, z));
}

void glRotatef(GLfloat deg, GLfloat x, GLfloat y, GLfloat z)
{
    rec("glRotatef", {deg, x, y, z});
    apply(glmodel::rotation(deg, x, y, z));
}

void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    rec("glutSolidSphere", {radius, (double)slices, (double)stacks});
    shape("sphere");
}

void glutSolidCube(double size)
{
    rec("glutSolidCube", {size});
    shape("cube");
}

void glutSolidTeapot(double size)
{
    rec("glutSolidTeapot", {size});
    shape("teapot");
}

void glutSolidTorus(double inner, double outer, GLint sides, GLint rings)
{
    rec("glutSolidTorus", {inner, outer, (double)sides, (double)rings});
    shape("torus");
}

void glutSolidCone(double base, double height, GLint slices, GLint stacks)
{
    rec("glutSolidCone", {base, height, (double)slices, (double)stacks});
    shape("cone");
}

void glutSolidIcosahedron(void)
{
    rec("glutSolidIcosahedron");
    shape("icos");
}

void q4v_InitWindow(const char *name, int width, int height)
{
    rec("q4v_InitWindow", {(double)width, (double)height}, {str_or_null(name)});
}

void q4v_SetInitFunction(q4v_Function f) { rec("q4v_SetInitFunction", {}, {}, {fp(f)}); }
void q4v_SetDrawFunction(q4v_Function f) { rec("q4v_SetDrawFunction", {}, {}, {fp(f)}); }
void q4v_SetAnimFunction(q4v_Function f) { rec("q4v_SetAnimFunction", {}, {}, {fp(f)}); }
void q4v_SetExitFunction(q4v_Function f) { rec("q4v_SetExitFunction", {}, {}, {fp(f)}); }

int q4v_MainStart(void)
{
    rec("q4v_MainStart");
    return g_main_start_result;
}

void q4v_SetPerspective(float fovy, float zfar, float znear)
{
    rec("q4v_SetPerspective", {fovy, zfar, znear});
}

void q4v_SetCameraSpheric(double theta, double phi, double d, const Point3 *target)
{
    // The target is copied by the toolkit, so its value at the call is what counts.
    if (target)
        rec("q4v_SetCameraSpheric", {theta, phi, d, target->x, target->y, target->z});
    else
        rec("q4v_SetCameraSpheric", {theta, phi, d}, {"<null target>"});
}

Camera *q4v_GetCamera(void)
{
    g_get_camera_calls++;
    return &g_camera;
}

void q4v_SetLightAmbient(float r, float g, float b) { rec("q4v_SetLightAmbient", {r, g, b}); }
void q4v_SetLightDiffuse(float r, float g, float b) { rec("q4v_SetLightDiffuse", {r, g, b}); }
void q4v_SetLightSpecular(float r, float g, float b) { rec("q4v_SetLightSpecular", {r, g, b}); }
void q4v_SetLightPosition(float x, float y, float z) { rec("q4v_SetLightPosition", {x, y, z}); }
void q4v_SetLightDirection(float x, float y, float z) { rec("q4v_SetLightDirection", {x, y, z}); }

void q4v_CreateSwitch(const char *label, int *value, const char *help)
{
    rec("q4v_CreateSwitch", {}, {str_or_null(label), str_or_null(help)}, {value});
}

void q4v_SetScrollWidth(int width) { rec("q4v_SetScrollWidth", {(double)width}); }

void q4v_CreateScrollv_d(const char *label, double *value, double min, double max, double factor,
                         const char *help)
{
    rec("q4v_CreateScrollv_d", {min, max, factor}, {str_or_null(label), str_or_null(help)}, {value});
}

void q4v_CreateScrollh_d(const char *label, double *value, double min, double max, double factor,
                         const char *help)
{
    rec("q4v_CreateScrollh_d", {min, max, factor}, {str_or_null(label), str_or_null(help)}, {value});
}

void q4v_CreateScrollv_i(const char *label, int *value, int min, int max, double factor,
                         const char *help)
{
    rec("q4v_CreateScrollv_i", {(double)min, (double)max, factor},
        {str_or_null(label), str_or_null(help)}, {value});
}

void q4v_CreateScrollh_i(const char *label, int *value, int min, int max, double factor,
                         const char *help)
{
    rec("q4v_CreateScrollh_i", {(double)min, (double)max, factor},
        {str_or_null(label), str_or_null(help)}, {value});
}

void q4v_SetKeyAction(char key, q4v_Function action, const char *help)
{
    rec("q4v_SetKeyAction", {(double)key}, {str_or_null(help)}, {fp(action)});
}

void q4v_FillColorMap(Color *map, int n)
{
    rec("q4v_FillColorMap", {(double)n}, {}, {map});
    // Distinct, recognisable colours so a frame shows which entry each cube uses.
    for (int i = 0; i < n; i++)
        map[i] = Color{(float)(i + 1) / 32.0f, 1.0f - (float)i / 64.0f, (float)(i % 5) / 8.0f, 1.0f};
}

void q4v_Material(const Color *color, float ambient, float diffuse, float specular,
                  float shininess, float alpha_)
{
    rec("q4v_Material", {color ? color->r : NAN, color ? color->g : NAN, color ? color->b : NAN,
                         ambient, diffuse, specular, shininess, alpha_},
        {}, {color});
    g_material_set = true;
    g_material.which = color;
    if (color) g_material.color = *color;
    g_material.amb = ambient;
    g_material.dif = diffuse;
    g_material.spe = specular;
    g_material.shi = shininess;
    g_material.alf = alpha_;
}

}  // extern "C"

namespace {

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

State snapshot()
{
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

void restore(const State &s)
{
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

void reset_fakes()
{
    g_calls.clear();
    g_shapes.clear();
    g_stack.assign(1, identity());
    g_max_depth = 0;
    g_stack_error = false;
    g_blend = g_cull = false;
    g_blend_src = g_blend_dst = -1;
    g_material = Material{};
    g_material_set = false;
    g_get_camera_calls = 0;
}

// The anim callback keeps its step to itself. Probe it with one call from a
// harmless place and, if it points down, make it turn once below -10, so a
// test can start from the first call of a run whatever ran before it.
double probe_step()
{
    W[0] = 0;
    double before = b;
    Anim();
    return b - before;
}

void restart_anim()
{
    if (probe_step() < 0) {
        W[0] = -100;
        Anim();
    }
    memcpy(W, g_start.W, sizeof W);
    b = g_start.b;
}

class Showcase : public ::testing::Test {
protected:
    void SetUp() override
    {
        restore(g_start);
        reset_fakes();
    }
    void TearDown() override { restore(g_start); }
};

bool same_color(const Color &a, const Color &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// ---------------------------------------------------------------------------
// Start-up state

TEST_F(Showcase, StartsWithTheStatedValues)
{
    struct D {
        const char *name;
        double value, expected;
    } doubles[] = {
        {"rayon", g_start.rayon, 0.66}, {"angle", g_start.angle, 0},
        {"alpha", g_start.alpha, 0.5},  {"shin", g_start.shin, 0.5},
        {"spec", g_start.spec, 0.4},    {"diff", g_start.diff, 0.3},
        {"ambi", g_start.ambi, 0.2},    {"W[0]", g_start.W[0], 1},
        {"W[1]", g_start.W[1], 2},      {"W[2]", g_start.W[2], 3},
        {"b", g_start.b, 0.1},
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

TEST_F(Showcase, MainMakesItsCallsInOrderAndReturnsTheLoopsResult)
{
    const std::vector<Call> expected = {
        {"q4v_InitWindow", {768, 512}, {"/some/where/showcase"}, {}},
        {"q4v_SetPerspective", {40, 100, 1}, {}, {}},
        {"q4v_SetCameraSpheric", {M_PI / 4, M_PI / 4, 6, 0, 0, 0}, {}, {}},
        {"q4v_SetLightAmbient", {1, 1, 1}, {}, {}},
        {"q4v_SetLightDiffuse", {1, 1, 1}, {}, {}},
        {"q4v_SetLightSpecular", {1, 1, 1}, {}, {}},
        {"q4v_SetLightPosition", {10, 10, 10}, {}, {}},
        {"q4v_SetLightDirection", {0, 0, 0}, {}, {}},
        {"q4v_CreateSwitch", {}, {"teapot", "affiche/masques la theiere  "}, {&FLAG_TEAPOT}},
        {"q4v_CreateSwitch", {}, {"torus ", "affiche/masques le tore     "}, {&FLAG_TORUS}},
        {"q4v_CreateSwitch", {}, {"cone  ", "affiche/masques le cone     "}, {&FLAG_CONE}},
        {"q4v_CreateSwitch", {}, {"icos  ", "affiche/masques l'icosahedre"}, {&FLAG_ICOS}},
        {"q4v_SetScrollWidth", {6}, {}, {}},
        {"q4v_CreateScrollv_d", {0.1, 2.0, 1.0}, {"ray", "rayon sphere     "}, {&rayon}},
        {"q4v_CreateScrollv_d", {0, 360, 1.0}, {"ang", "angle rotation   "}, {&angle}},
        {"q4v_CreateScrollv_d", {0, 1, 1.0}, {"alf", "transparence cube"}, {&alpha}},
        {"q4v_SetScrollWidth", {4}, {}, {}},
        {"q4v_CreateScrollh_d", {0, 1, 1.0}, {"shin", "intensite lumiere brillance "}, {&shin}},
        {"q4v_CreateScrollh_d", {0, 1, 1.0}, {"spec", "intensite lumiere speculaire"}, {&spec}},
        {"q4v_CreateScrollh_d", {0, 1, 1.0}, {"diff", "intensite lumiere diffuse   "}, {&diff}},
        {"q4v_CreateScrollh_d", {0, 1, 1.0}, {"ambi", "intensite lumiere ambiante  "}, {&ambi}},
        {"q4v_SetKeyAction", {'g'}, {"variation de couleur"}, {fp(action1)}},
        {"q4v_SetKeyAction", {'G'}, {"variation de couleur"}, {fp(action2)}},
        {"q4v_SetKeyAction", {'c'}, {"pos./dir. de la camera => terminal"}, {fp(camera_info)}},
        {"q4v_FillColorMap", {25}, {}, {colmap}},
        {"q4v_SetExitFunction", {}, {}, {fp(Exit)}},
        {"q4v_SetDrawFunction", {}, {}, {fp(Dessin)}},
        {"q4v_SetAnimFunction", {}, {}, {fp(Anim)}},
        {"q4v_MainStart", {}, {}, {}},
    };

    // Two different loop results, so that main is seen to pass it on rather
    // than return a constant.
    for (int result : {0, 37}) {
        SCOPED_TRACE(result);
        reset_fakes();
        restore(g_start);
        g_main_start_result = result;
        char name[] = "/some/where/showcase";
        char *argv[] = {name, nullptr};
        int status = showcase_main(1, argv);
        EXPECT_EQ(status, result);
        ASSERT_EQ(g_calls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++)
            EXPECT_EQ(g_calls[i], expected[i]) << "call " << i;
        // Set-up draws nothing and changes none of the program's own variables.
        EXPECT_TRUE(g_shapes.empty());
        State after = snapshot();
        memcpy(after.colmap, g_start.colmap, sizeof colmap);
        EXPECT_EQ(memcmp(&after, &g_start, sizeof after), 0);
    }
    g_main_start_result = 0;
}

// ---------------------------------------------------------------------------
// Dessin

// The calls one frame must make, call for call, for the current state.
std::vector<Call> expected_frame()
{
    std::vector<Call> e;
    auto mat = [&](const Color *c, float a) {
        e.push_back({"q4v_Material",
                     {c->r, c->g, c->b, (float)ambi, (float)diff, (float)spec, (float)shin, a},
                     {},
                     {c}});
    };
    auto call = [&](const char *fn, std::vector<double> v) { e.push_back({fn, std::move(v), {}, {}}); };
    const double f_angle = (float)angle;

    call("glEnable", {GL_BLEND});
    call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    mat(&rouge, 1);
    call("glutSolidSphere", {rayon, 40, 40});
    mat(&vert, (float)alpha);
    call("glutSolidCube", {1});
    call("glDisable", {GL_BLEND});
    if (FLAG_TEAPOT) {
        call("glPushMatrix", {});
        call("glTranslatef", {0, 0, 1});
        call("glRotatef", {f_angle, 0, 0, 1});
        call("glRotatef", {90, 1, 0, 0});
        mat(&bleu, 1);
        call("glDisable", {GL_CULL_FACE});
        call("glutSolidTeapot", {0.5});
        call("glEnable", {GL_CULL_FACE});
        call("glPopMatrix", {});
    }
    if (FLAG_TORUS) {
        call("glPushMatrix", {});
        call("glTranslatef", {0, 0, -1});
        call("glRotatef", {-f_angle, 0, 0, 1});
        call("glRotatef", {45, 1, 0, 0});
        call("glScalef", {0.5, 0.5, 0.5});
        mat(&jaune, 1);
        call("glutSolidTorus", {0.2, 1, 20, 40});
        call("glPopMatrix", {});
    }
    if (FLAG_CONE) {
        call("glPushMatrix", {});
        call("glRotatef", {f_angle, 0, 0, 1});
        call("glTranslatef", {-2, 0, 0});
        call("glScalef", {0.5, 0.5, 0.5});
        mat(&cyan, 1);
        call("glutSolidCone", {1, 1, 20, 20});
        call("glPopMatrix", {});
    }
    if (FLAG_ICOS) {
        call("glPushMatrix", {});
        call("glTranslatef", {2, 0, 0});
        call("glRotatef", {f_angle, 0, 0, 1});
        call("glScalef", {0.5, 0.5, 0.5});
        mat(&magenta, 1);
        call("glutSolidIcosahedron", {});
        call("glPopMatrix", {});
    }
    call("glPushMatrix", {});
    call("glRotatef", {(float)(-2 * b), 0, 0, (float)W[2]});
    for (int i = 0; i < 25; i++) {
        mat(&colmap[i], 1);
        call("glRotatef", {(float)14.4, 0, 0, 1});
        call("glPushMatrix", {});
        call("glTranslatef", {1, 0, 0});
        call("glRotatef", {(float)(i * 14.4), 1, 0, 0});
        call("glRotatef", {(float)(20 * b), (float)W[0], (float)W[1], (float)W[2]});
        call("glutSolidCube", {0.15707963267948966});
        call("glPopMatrix", {});
    }
    call("glPopMatrix", {});
    return e;
}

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
    {"odd values", 1, 1, 1, 1, 0.777777, 271.828, 0.333333, 0.123456, 0.654321, 0.111111,
     0.999999, 8.23456789, -5.23456789, 10.23456789, 1.23456789},
    {"W[2] negative", 1, 1, 1, 1, 0.66, 90, 0.5, 0.5, 0.4, 0.3, 0.2, -7.3, 10.3, -5.3, -6.2},
};

void set_state(const FrameCase &c)
{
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

void fill_colmap()
{
    q4v_FillColorMap(colmap, 25);
    g_calls.clear();
}

TEST_F(Showcase, FrameMakesExactlyTheExpectedCalls)
{
    for (const FrameCase &c : frame_cases) {
        SCOPED_TRACE(c.name);
        restore(g_start);
        reset_fakes();
        fill_colmap();
        set_state(c);
        const State before = snapshot();
        const std::vector<Call> want = expected_frame();
        Dessin();
        ASSERT_EQ(g_calls.size(), want.size());
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(g_calls[i], want[i]) << "call " << i;
            if (!(g_calls[i] == want[i])) break;  // one difference is enough to read
        }
        const State after = snapshot();
        EXPECT_EQ(memcmp(&before, &after, sizeof before), 0) << "a frame changed the program's state";
        EXPECT_FALSE(g_stack_error);
        EXPECT_EQ(g_stack.size(), 1u);
    }
}

double deg_of(double x, double y)
{
    return std::atan2(y, x) * 180 / M_PI;
}

// Where each shape lands and under which state it is drawn, read from a
// model of the matrix stack and of the GL switches rather than from the
// calls themselves.
TEST_F(Showcase, FrameShapesLandWhereTheSceneWantsThem)
{
    for (const FrameCase &c : frame_cases) {
        SCOPED_TRACE(c.name);
        restore(g_start);
        reset_fakes();
        fill_colmap();
        set_state(c);
        Dessin();

        std::vector<std::string> names;
        for (const Shape &s : g_shapes) names.push_back(s.name);
        std::vector<std::string> want = {"sphere", "cube"};
        if (c.teapot) want.push_back("teapot");
        if (c.torus) want.push_back("torus");
        if (c.cone) want.push_back("cone");
        if (c.icos) want.push_back("icos");
        for (int i = 0; i < 25; i++) want.push_back("cube");
        ASSERT_EQ(names, want);

        size_t k = 0;
        // Sphere and cube at the origin, unscaled, blended, sphere opaque.
        for (int j = 0; j < 2; j++, k++) {
            const Shape &s = g_shapes[k];
            EXPECT_TRUE(s.blend) << s.name;
            EXPECT_EQ(g_blend_src, GL_SRC_ALPHA);
            EXPECT_EQ(g_blend_dst, GL_ONE_MINUS_SRC_ALPHA);
            for (int e = 0; e < 16; e++) EXPECT_NEAR(s.model.m[e], identity().m[e], 1e-12) << s.name;
        }
        EXPECT_EQ(g_shapes[0].material.which, &rouge);
        EXPECT_EQ(g_shapes[0].material.alf, 1.0f);
        EXPECT_EQ(g_shapes[1].material.which, &vert);
        EXPECT_EQ(g_shapes[1].material.alf, (float)c.alpha);

        struct Place {
            const char *name;
            bool shown;
            double x, y, z, scale;
            const Color *colour;
        };
        const double a = c.angle * M_PI / 180;
        const Place places[] = {
            {"teapot", c.teapot != 0, 0, 0, 1, 1, &bleu},
            {"torus", c.torus != 0, 0, 0, -1, 0.5, &jaune},
            {"cone", c.cone != 0, -2 * std::cos(a), -2 * std::sin(a), 0, 0.5, &cyan},
            {"icos", c.icos != 0, 2, 0, 0, 0.5, &magenta},
        };
        for (const Place &p : places) {
            if (!p.shown) continue;
            const Shape &s = g_shapes[k++];
            EXPECT_EQ(s.name, p.name);
            EXPECT_NEAR(s.model.m[12], p.x, 1e-5) << p.name;
            EXPECT_NEAR(s.model.m[13], p.y, 1e-5) << p.name;
            EXPECT_NEAR(s.model.m[14], p.z, 1e-5) << p.name;
            double sx = std::hypot(std::hypot(s.model.m[0], s.model.m[1]), s.model.m[2]);
            EXPECT_NEAR(sx, p.scale, 1e-6) << p.name;
            EXPECT_FALSE(s.blend) << p.name;
            // GLUT's teapot needs culling off; everything after it is drawn
            // with culling on.
            EXPECT_EQ(s.cull, c.teapot && std::string(p.name) != "teapot") << p.name;
            EXPECT_EQ(s.material.which, p.colour) << p.name;
            EXPECT_EQ(s.material.alf, 1.0f) << p.name;
        }

        // The ring: 25 cubes at radius 1 in the z = 0 plane, evenly spaced
        // from 14.4 to 360 degrees, the whole ring turned by -2b about the
        // sign of W[2].
        const double turn = (c.W2 > 0 ? -2 : 2) * c.b;
        for (int i = 0; i < 25; i++) {
            const Shape &s = g_shapes[k++];
            SCOPED_TRACE(i);
            const double x = s.model.m[12], y = s.model.m[13], z = s.model.m[14];
            EXPECT_NEAR(std::hypot(x, y), 1, 1e-6);
            EXPECT_NEAR(z, 0, 1e-6);
            double want_deg = std::fmod(14.4 * (i + 1) + turn + 720, 360);
            double got_deg = std::fmod(deg_of(x, y) + 720, 360);
            double err = std::fabs(want_deg - got_deg);
            EXPECT_LT(std::min(err, 360 - err), 1e-4);
            EXPECT_EQ(s.material.which, &colmap[i]);
            EXPECT_TRUE(same_color(s.material.color, colmap[i]));
            EXPECT_FALSE(s.blend);
            EXPECT_EQ(s.cull, c.teapot != 0);
        }
        for (const Shape &s : g_shapes) {
            EXPECT_EQ(s.material.amb, (float)c.ambi);
            EXPECT_EQ(s.material.dif, (float)c.diff);
            EXPECT_EQ(s.material.spe, (float)c.spec);
            EXPECT_EQ(s.material.shi, (float)c.shin);
        }
        EXPECT_FALSE(g_blend) << "blending left on after the frame";
        EXPECT_EQ(g_stack.size(), 1u);
    }
}

// Culling is the program's to keep: after a frame with the teapot it is on,
// and frames without the teapot leave it as they find it.
TEST_F(Showcase, CullFaceCarriesOverBetweenFrames)
{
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
        g_cull = s.cull_before;
        FLAG_TEAPOT = s.teapot;
        Dessin();
        EXPECT_EQ(g_cull, s.cull_after);
    }
}

// ---------------------------------------------------------------------------
// Anim

TEST_F(Showcase, AnimFirstCallStepsEverythingByATenth)
{
    restart_anim();
    Anim();
    EXPECT_NEAR(W[0], 1.1, 1e-15);
    EXPECT_NEAR(W[1], 1.9, 1e-15);
    EXPECT_NEAR(W[2], 3.1, 1e-15);
    EXPECT_NEAR(b, 0.2, 1e-15);
}

// The step turns down on the first call after which W[0] is above 10 and up
// again on the first after which it is below -10, then every 202 calls.
TEST_F(Showcase, AnimTurnsAtTheBoundsAndKeepsItsInvariants)
{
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
double value_before_step(double after)
{
    double w = after - 0.1;
    if (!std::isfinite(after)) return w;
    for (int k = 0; k < 64 && w + 0.1 != after; k++)
        w = std::nextafter(w, w + 0.1 < after ? INFINITY : -INFINITY);
    return w;
}

TEST_F(Showcase, AnimBoundsAreStrictAndIgnoreNaN)
{
    const BoundCase cases[] = {
        {"exactly 10", 10, false},
        {"just above 10", std::nextafter(10.0, 11.0), true},
        {"exactly -10", -10, false},
        {"just below -10", std::nextafter(-10.0, -11.0), true},
        {"inside", 3.5, false},
        {"NaN", NAN, false},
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
void press_model(Rgb &rouge_, Rgb &vert_, Rgb &bleu_, int sign)
{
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

TEST_F(Showcase, ColourKeysShiftThePrimaries)
{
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
TEST_F(Showcase, ColourKeysShowInTheNextFrame)
{
    for (int i = 0; i < 100; i++) action1();
    Dessin();
    ASSERT_GE(g_shapes.size(), 3u);
    EXPECT_NEAR(g_shapes[0].material.color.g, 1, 1e-5) << "sphere";
    EXPECT_NEAR(g_shapes[0].material.color.r, 0, 1e-5) << "sphere";
    EXPECT_NEAR(g_shapes[1].material.color.b, 1, 1e-5) << "cube";
    EXPECT_NEAR(g_shapes[2].material.color.r, 1, 1e-5) << "teapot";
}

// ---------------------------------------------------------------------------
// Terminal output

struct CameraCase {
    const char *name;
    Point3 pos, target;
    double theta, phi, d;
    const char *want;
};

TEST_F(Showcase, CameraReportPrintsThreeLinesFromTheLiveRecord)
{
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
    EXPECT_TRUE(g_calls.empty()) << "the report draws or configures nothing";
}

// Runs `body` in a child whose standard output is a pipe and which then
// ends without the usual stdio flush at exit, the way a process killed
// after the exit callback would. Returns what reached the pipe.
template <class F>
std::string stdout_of_child(F body)
{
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

TEST_F(Showcase, ExitSaysByeAndFlushesIt)
{
    const std::string got = stdout_of_child([] { Exit(); });
    EXPECT_EQ(got, std::string("\nbye !\n", 7));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Showcase, CameraReportWritesNothingOnStdout)
{
    const std::string got = stdout_of_child([] {
        camera_info();
        fflush(stdout);
    });
    EXPECT_EQ(got, "");
}

}  // namespace
