// Checks bistro's drawing at the level of the GL and GLUT calls it makes.
//
// The program source is compiled into this test with its entry point renamed,
// so its file-local routines can be called one by one. Every GL, GLUT and q4v
// function it may call is replaced by a recording fake (no libGL or libglut
// is linked; the GL and GLUT ones are gl_fake.h's): each call is logged
// together with the modelview matrix, the current material and the blend
// switch that a real GL would hold at that moment, and misuse a real GL would
// flag is collected as an error.

#include <GL/gl.h>
#include <GL/glut.h>
#include <math.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gl_fake.h"
#include "gl_model.h"
#include "q4v.h"

#define main bistro_main
#include "bistro.cpp"
#undef main

namespace {

// ---------------------------------------------------------------------------
// A model of the GL state the program touches.

using glmodel::identity;
using glmodel::Mat;
using glmodel::mul;
using glmodel::rotation;
using glmodel::scaling;
using glmodel::translation;
using glmodel::V3;

V3 apply(const Mat &m, V3 p) { return glmodel::transform(m, p); }

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V3 a) { return sqrt(dot(a, a)); }
V3 column(const Mat &m, int c) { return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}; }
V3 origin_of(const Mat &m) { return apply(m, {0, 0, 0}); }

// Newell's normal of a polygon: its direction says which way the vertices
// turn (counter-clockwise around it).
V3 newell(const std::vector<V3> &p) {
    V3 n{0, 0, 0};
    for (size_t i = 0; i < p.size(); i++) {
        const V3 &a = p[i], &b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

using glfake::Ev;
using glfake::gs;
using glfake::log_call;
using glfake::Mtl;

// What main hands over to the toolkit.
struct Handed {
    q4v_Function draw = nullptr, exit_fn = nullptr;
    int main_start_result = 0;
};
Handed toolkit;

void reset(const Mat &start = identity()) {
    glfake::reset(start);
    toolkit = Handed();
}

}  // namespace

// ---------------------------------------------------------------------------
// The toolkit's fakes (GL's and GLUT's are in gl_fake.cpp), with the linkage
// the header declares.

extern "C" {

// The toolkit: every operation is faked so that a call main should not make
// shows up in the log instead of as a link error.
void q4v_InitWindow(const char *name, int w, int h) {
    log_call(("q4v_InitWindow:" + std::string(name)).c_str(), {(double)w, (double)h});
}
void q4v_SetInitFunction(q4v_Function) { log_call("q4v_SetInitFunction"); }
void q4v_SetDrawFunction(q4v_Function f) {
    toolkit.draw = f;
    log_call("q4v_SetDrawFunction");
}
void q4v_SetAnimFunction(q4v_Function) { log_call("q4v_SetAnimFunction"); }
void q4v_SetExitFunction(q4v_Function f) {
    toolkit.exit_fn = f;
    log_call("q4v_SetExitFunction");
}
int q4v_MainStart(void) {
    log_call("q4v_MainStart");
    return toolkit.main_start_result;
}
void q4v_SetPerspective(float a, float b, float c) { log_call("q4v_SetPerspective", {a, b, c}); }
void q4v_SetCameraSpheric(double theta, double phi, double d, const Point3 *t) {
    if (t)
        log_call("q4v_SetCameraSpheric", {theta, phi, d, t->x, t->y, t->z});
    else
        log_call("q4v_SetCameraSpheric(null)", {theta, phi, d});
}
Camera *q4v_GetCamera(void) {
    log_call("q4v_GetCamera");
    return nullptr;
}
void q4v_SetLightAmbient(float, float, float) { log_call("q4v_SetLightAmbient"); }
void q4v_SetLightDiffuse(float, float, float) { log_call("q4v_SetLightDiffuse"); }
void q4v_SetLightSpecular(float, float, float) { log_call("q4v_SetLightSpecular"); }
void q4v_SetLightPosition(float, float, float) { log_call("q4v_SetLightPosition"); }
void q4v_SetLightDirection(float, float, float) { log_call("q4v_SetLightDirection"); }
void q4v_CreateSwitch(const char *, int *, const char *) { log_call("q4v_CreateSwitch"); }
void q4v_SetScrollWidth(int) { log_call("q4v_SetScrollWidth"); }
void q4v_CreateScrollv_d(const char *, double *, double, double, double, const char *) {
    log_call("q4v_CreateScrollv_d");
}
void q4v_CreateScrollh_d(const char *, double *, double, double, double, const char *) {
    log_call("q4v_CreateScrollh_d");
}
void q4v_CreateScrollv_i(const char *, int *, int, int, double, const char *) {
    log_call("q4v_CreateScrollv_i");
}
void q4v_CreateScrollh_i(const char *, int *, int, int, double, const char *) {
    log_call("q4v_CreateScrollh_i");
}
void q4v_SetKeyAction(char, q4v_Function, const char *) { log_call("q4v_SetKeyAction"); }
void q4v_FillColorMap(Color *, int) { log_call("q4v_FillColorMap"); }
void q4v_Material(const Color *, float, float, float, float, float) { log_call("q4v_Material"); }

}  // extern "C"

namespace {

// ---------------------------------------------------------------------------
// Reading the log back.

// One glBegin/glEnd block.
struct Prim {
    GLenum mode;
    size_t begin;                  // index of its glBegin in the log
    std::vector<V3> local;         // vertices as passed
    std::vector<V3> world;         // vertices through the modelview
    std::vector<V3> normals;       // the current normal at each vertex, as passed
    std::vector<std::string> seq;  // "N" and "V" inside the block, in order
    Mat m;
    Mtl mtl;
    bool blend;
};

std::vector<Prim> prims(size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<Prim> out;
    V3 normal{0, 0, 1};  // GL's initial normal
    Prim *p = nullptr;
    to = std::min(to, gs.evs.size());
    for (size_t i = 0; i < to; i++) {
        const Ev &e = gs.evs[i];
        if (e.fn == "glNormal3d") {
            normal = {e.a[0], e.a[1], e.a[2]};
            if (p) p->seq.push_back("N");
        } else if (i < from) {
            continue;
        } else if (e.fn == "glBegin") {
            out.push_back({(GLenum)e.a[0], i, {}, {}, {}, {}, e.m, e.mtl, e.blend});
            p = &out.back();
        } else if (e.fn == "glEnd") {
            p = nullptr;
        } else if (e.fn == "glVertex3d" && p) {
            V3 v{e.a[0], e.a[1], e.a[2]};
            p->local.push_back(v);
            p->world.push_back(apply(e.m, v));
            p->normals.push_back(normal);
            p->seq.push_back("V");
        }
    }
    return out;
}

std::vector<size_t> find(const std::string &fn, size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<size_t> r;
    for (size_t i = from; i < std::min(to, gs.evs.size()); i++)
        if (gs.evs[i].fn == fn) r.push_back(i);
    return r;
}

// The material Material() sets for `c` and the given coefficients, written
// out from the rule: colour times coefficient in single precision, alpha
// fourth, shininess 256 times its coefficient as far as GL accepts it.
Mtl expected_material(const Color &c, float amb, float dif, float spe, float shin, float alpha) {
    Mtl m;
    m.ambient = {c.r * amb, c.g * amb, c.b * amb, alpha};
    m.diffuse = {c.r * dif, c.g * dif, c.b * dif, alpha};
    m.specular = {c.r * spe, c.g * spe, c.b * spe, alpha};
    m.shininess = shin * 256.0f > 128.0f ? 128.0f : shin * 256.0f;
    return m;
}

Mtl leg_material() { return expected_material(marron1, 0.25f, 0.75f, 0.0f, 0.0f, 1.0f); }

// World-space box of a glutSolidCube(size) drawn under `m`.
struct Box {
    V3 lo, hi;
};

Box cube_box(const Ev &e) {
    double h = e.a[0] / 2;
    Box b{{1e9, 1e9, 1e9}, {-1e9, -1e9, -1e9}};
    for (int k = 0; k < 8; k++) {
        V3 p = apply(e.m, {k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h});
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
    return b;
}

// Angle in degrees of the local x axis around world z.
double heading(const Mat &m) {
    V3 x = column(m, 0);
    return atan2(x.y, x.x) * 180.0 / M_PI;
}

double angle_diff(double a, double b) {
    double d = fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return fabs(d);
}

std::string where(V3 p) {
    char buf[96];
    snprintf(buf, sizeof buf, "(%.4f, %.4f, %.4f)", p.x, p.y, p.z);
    return buf;
}

#define EXPECT_NEAR3(a, b, tol)                                                                    \
    do {                                                                                           \
        V3 a_ = (a), b_ = (b);                                                                     \
        EXPECT_NEAR(a_.x, b_.x, tol);                                                              \
        EXPECT_NEAR(a_.y, b_.y, tol);                                                              \
        EXPECT_NEAR(a_.z, b_.z, tol);                                                              \
    } while (0)

// A chair in the log, found by its seat: the cube drawn under a matrix whose
// axes are 0.5, 0.5 and 0.05 long and not tilted.
struct Chair {
    size_t seat, back;
    std::vector<size_t> legs;  // the four leg draws: cubes or cylinder strips
    bool square;
};

bool is_seat(const Ev &e) {
    return e.fn == "glutSolidCube" && fabs(len(column(e.m, 0)) - 0.5) < 1e-6 &&
           fabs(len(column(e.m, 1)) - 0.5) < 1e-6 && fabs(len(column(e.m, 2)) - 0.05) < 1e-6 &&
           fabs(column(e.m, 2).z - 0.05) < 1e-6;
}

bool is_leg_draw(size_t i) {
    const Ev &e = gs.evs[i];
    if (e.fn == "glutSolidCube") return !is_seat(e) && fabs(len(column(e.m, 2)) - 0.05) > 1e-3;
    return e.fn == "glBegin" && e.a[0] == GL_QUAD_STRIP && fabs(len(column(e.m, 0)) - 0.1) > 1e-3;
}

std::vector<Chair> chairs(size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<Chair> out;
    for (size_t i = from; i < std::min(to, gs.evs.size()); i++) {
        if (!is_seat(gs.evs[i])) continue;
        Chair c{i, 0, {}, false};
        auto cubes = find("glutSolidCube", i + 1);
        c.back = cubes.empty() ? 0 : cubes[0];
        for (size_t k = c.back + 1; k < gs.evs.size() && c.legs.size() < 4; k++)
            if (is_leg_draw(k)) c.legs.push_back(k);
        c.square = !c.legs.empty() && gs.evs[c.legs[0]].fn == "glutSolidCube";
        out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Material

struct MaterialCase {
    const Color *color;
    float amb, dif, spe, shin, alpha;
    float shininess;  // what GL must end up with
};

TEST(Material, FourCallsForBothFacesWithShininessKeptValid) {
    const MaterialCase cases[] = {
        {&marron2, 0.25f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f},
        {&orange, 0.2f, 0.75f, 0.5f, 0.2f, 1.0f, 0.2f * 256.0f},
        {&glass, 0.6f, 0.85f, 0.5f, 1.0f, 0.5f, 128.0f},   // 256 would be refused
        {&metal, 0.1f, 0.75f, 0.25f, 0.5f, 1.0f, 128.0f},  // exactly at the limit
        {&vert2, 0.25f, 0.75f, 1.0f, 0.75f, 0.25f, 128.0f},
    };
    for (const MaterialCase &t : cases) {
        SCOPED_TRACE("shininess coefficient " + std::to_string(t.shin));
        Color before = *t.color;
        reset();
        // A different shininess first, so a refused call would show.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 7.0f);
        gs.evs.clear();
        Material(t.color, t.amb, t.dif, t.spe, t.shin, t.alpha);

        EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
        ASSERT_EQ(gs.evs.size(), 4u);
        const GLenum names[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
        const float coef[3] = {t.amb, t.dif, t.spe};
        for (int k = 0; k < 3; k++) {
            const Ev &e = gs.evs[k];
            EXPECT_EQ(e.fn, "glMaterialfv");
            EXPECT_EQ(e.a[0], GL_FRONT_AND_BACK);
            EXPECT_EQ(e.a[1], names[k]);
            // Single-precision products, compared exactly.
            EXPECT_EQ((float)e.a[2], t.color->r * coef[k]);
            EXPECT_EQ((float)e.a[3], t.color->g * coef[k]);
            EXPECT_EQ((float)e.a[4], t.color->b * coef[k]);
            EXPECT_EQ((float)e.a[5], t.alpha);
        }
        EXPECT_EQ(gs.evs[3].fn, "glMaterialf");
        EXPECT_EQ(gs.evs[3].a[0], GL_FRONT_AND_BACK);
        EXPECT_EQ(gs.evs[3].a[1], GL_SHININESS);
        EXPECT_EQ(gs.front.shininess, t.shininess);
        EXPECT_EQ(gs.back.shininess, t.shininess);
        EXPECT_TRUE(gs.front == gs.back);

        // The colour is only read, and a second call sets the same material.
        EXPECT_EQ(memcmp(&before, t.color, sizeof before), 0);
        Mtl first = gs.front;
        Material(t.color, t.amb, t.dif, t.spe, t.shin, t.alpha);
        EXPECT_TRUE(gs.front == first);
    }
}

TEST(Material, ReadsOnlyRedGreenBlue) {
    Color a = {0.3f, 0.6f, 0.9f, 0.0f}, b = {0.3f, 0.6f, 0.9f, 0.77f};
    reset();
    Material(&a, 0.5f, 0.5f, 0.5f, 0.1f, 0.4f);
    Mtl ma = gs.front;
    Material(&b, 0.5f, 0.5f, 0.5f, 0.1f, 0.4f);
    EXPECT_TRUE(gs.front == ma);
    EXPECT_EQ(gs.front.diffuse[3], 0.4f);
}

// ---------------------------------------------------------------------------
// gl_Cylinder

struct CylinderCase {
    int n;
    size_t pairs;
};

TEST(Cylinder, NormalsAndVerticesForEachFacetCount) {
    const CylinderCase cases[] = {{20, 21}, {40, 41}, {3, 4}, {0, 1}, {-1, 0}, {-20, 0}};
    for (const CylinderCase &t : cases) {
        SCOPED_TRACE("facets " + std::to_string(t.n));
        reset();
        gl_Cylinder(t.n);
        EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
        ASSERT_GE(gs.evs.size(), 2u);
        EXPECT_EQ(gs.evs.front().fn, "glBegin");
        EXPECT_EQ(gs.evs.back().fn, "glEnd");
        auto ps = prims();
        ASSERT_EQ(ps.size(), 1u);
        const Prim &p = ps[0];
        EXPECT_EQ(p.mode, (GLenum)GL_QUAD_STRIP);
        ASSERT_EQ(p.local.size(), 2 * t.pairs);
        ASSERT_EQ(p.seq.size(), 3 * t.pairs);
        for (size_t k = 0; k < t.pairs; k++) {
            // Each pair: its normal, then the bottom and the top vertex.
            EXPECT_EQ(p.seq[3 * k], "N");
            EXPECT_EQ(p.seq[3 * k + 1], "V");
            EXPECT_EQ(p.seq[3 * k + 2], "V");
            V3 lo = p.local[2 * k], hi = p.local[2 * k + 1], nrm = p.normals[2 * k];
            double a = t.n > 0 ? 2 * M_PI * k / t.n : 0.0;
            EXPECT_NEAR(lo.x, cos(a), 1e-12);
            EXPECT_NEAR(lo.y, sin(a), 1e-12);
            EXPECT_EQ(lo.z, -1.0);
            EXPECT_EQ(hi.x, lo.x);
            EXPECT_EQ(hi.y, lo.y);
            EXPECT_EQ(hi.z, 1.0);
            EXPECT_EQ(nrm.x, lo.x);
            EXPECT_EQ(nrm.y, lo.y);
            EXPECT_EQ(nrm.z, 0.0);
        }
        if (t.pairs == 0) continue;
        // The first pair sits exactly at angle 0 and the last closes the tube.
        EXPECT_EQ(p.local[0].x, 1.0);
        EXPECT_EQ(p.local[0].y, 0.0);
        EXPECT_NEAR(p.local[2 * t.pairs - 1].x, 1.0, 1e-12);
        EXPECT_NEAR(p.local[2 * t.pairs - 1].y, 0.0, 1e-12);
        // Each quad of the strip (v0, v1, v3, v2) turns clockwise seen from
        // outside: its right-hand normal points into the tube.
        for (size_t k = 0; k + 1 < t.pairs; k++) {
            std::vector<V3> q = {p.local[2 * k], p.local[2 * k + 1], p.local[2 * k + 3],
                                 p.local[2 * k + 2]};
            V3 mid{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2, 0};
            EXPECT_LT(dot(newell(q), mid), 0) << "quad " << k;
        }
    }
}

// A running sum of the step, as opposed to k * step. For 20 and 40 facets
// the two agree to the bit; for these counts they do not, so the vertices
// show which one was used.
TEST(Cylinder, AnglesAreARunningSum) {
    const int counts[] = {13, 30};
    for (int n : counts) {
        SCOPED_TRACE("facets " + std::to_string(n));
        reset();
        gl_Cylinder(n);
        auto p = prims()[0];
        ASSERT_EQ(p.local.size(), 2u * (n + 1));
        double step = 2.0 * M_PI / n, a = 0;
        int differs = 0;
        for (int k = 1; k <= n; k++) {
            a += step;
            EXPECT_EQ(p.local[2 * k].x, cos(a)) << k;
            EXPECT_EQ(p.local[2 * k].y, sin(a)) << k;
            if (cos(a) != cos(k * step) || sin(a) != sin(k * step)) differs++;
        }
        EXPECT_GT(differs, 0) << "this count cannot tell the two ways apart";
    }
}

// ---------------------------------------------------------------------------
// Matrix stack: every routine leaves the matrix as it found it.

struct Routine {
    const char *name;
    std::function<void()> run;
};

TEST(MatrixStack, EveryRoutineLeavesTheMatrixAsItFoundIt) {
    const Routine routines[] = {
        {"gl_Cylinder(20)", [] { gl_Cylinder(20); }},
        {"pied(0)", [] { pied(0); }},
        {"pied(1)", [] { pied(1); }},
        {"table(0)", [] { table(0); }},
        {"table(1)", [] { table(1); }},
        {"chaise(0)", [] { chaise(0); }},
        {"chaise(1)", [] { chaise(1); }},
        {"verre", [] { verre(); }},
        {"lot1", [] { lot1(); }},
        {"lot2", [] { lot2(); }},
        {"Dessin", [] { Dessin(); }},
    };
    // Start from a view-like matrix with something already on the stack, as
    // the toolkit's frame does.
    Mat start = mul(translation(0.5, -2, -15), rotation(-60, 1, 0.2, 0));
    for (const Routine &r : routines) {
        SCOPED_TRACE(r.name);
        reset(start);
        glPushMatrix();
        r.run();
        EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
        EXPECT_EQ(gs.stack.size(), 1u);
        for (int k = 0; k < 16; k++) EXPECT_EQ(gs.cur.m[k], start.m[k]) << "element " << k;
        // Nothing pops what the routine did not push.
        for (size_t i = 1; i < gs.evs.size(); i++) EXPECT_GE(gs.evs[i].depth, 1) << gs.evs[i].fn;
        EXPECT_FALSE(gs.in_begin);
    }
}

// ---------------------------------------------------------------------------
// Floor

TEST(Floor, FourHundredTilesInACheckerboard) {
    reset();
    Dessin();
    auto pushes = find("glPushMatrix");
    ASSERT_GE(pushes.size(), 2u);
    // The floor is what comes before the layout's first placement.
    auto scales = find("glScalef");
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(gs.evs[scales[0]].a, (std::vector<double>{6, 6, 1}));
    auto quads = prims();
    quads.erase(std::remove_if(quads.begin(), quads.end(),
                               [](const Prim &p) { return p.mode != GL_QUADS; }),
                quads.end());
    ASSERT_EQ(quads.size(), 400u);
    size_t floor_end = find("glEnd", quads.back().begin)[0];

    // One normal, straight up, set once before the first tile.
    auto normals = find("glNormal3d", 0, floor_end);
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_EQ(gs.evs[normals[0]].a, (std::vector<double>{0, 0, 1}));
    EXPECT_LT(normals[0], quads[0].begin);

    // Each tile is preceded by exactly its own material call.
    size_t prev_end = normals[0];
    std::vector<std::vector<float>> grey(20, std::vector<float>(20, -1));
    for (const Prim &q : quads) {
        ASSERT_EQ(q.local.size(), 4u);
        auto mats = find("glMaterialfv", prev_end, q.begin);
        EXPECT_EQ(mats.size(), 3u);
        EXPECT_EQ(find("glMaterialf", prev_end, q.begin).size(), 1u);
        prev_end = q.begin;

        // Which tile this is, from its first vertex in scene units.
        int i = (int)lround((q.world[0].x + 6) / 0.6), j = (int)lround((q.world[0].y + 6) / 0.6);
        SCOPED_TRACE("tile " + std::to_string(i) + "," + std::to_string(j));
        ASSERT_TRUE(i >= 0 && i < 20 && j >= 0 && j < 20);
        EXPECT_EQ(grey[i][j], -1.0f) << "drawn twice";

        // Vertex order (x0,y0) (x0,y1) (x1,y1) (x1,y0), with 0.1 * index in
        // single precision and the 1 subtracted in double.
        double x0 = (double)(0.1f * i) - 1.0, x1 = (double)(0.1f * (i + 1)) - 1.0;
        double y0 = (double)(0.1f * j) - 1.0, y1 = (double)(0.1f * (j + 1)) - 1.0;
        const V3 want[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(q.local[k].x, want[k].x) << "vertex " << k;
            EXPECT_EQ(q.local[k].y, want[k].y) << "vertex " << k;
            EXPECT_EQ(q.local[k].z, 0.0) << "vertex " << k;
        }
        // 0.6 wide in the scene, wound clockwise seen from above.
        EXPECT_NEAR(q.world[2].x - q.world[0].x, 0.6, 1e-6);
        EXPECT_NEAR(q.world[2].y - q.world[0].y, 0.6, 1e-6);
        EXPECT_LT(newell(q.world).z, 0);
        EXPECT_EQ(q.normals[0].z, 1.0);

        // Material: ambient a quarter, diffuse half, specular a quarter of
        // the grey, alpha 1, shininess 0.
        float g = q.mtl.diffuse[0] / 0.5f;
        grey[i][j] = g;
        Color c = {g, g, g, 0};
        EXPECT_TRUE(q.mtl == expected_material(c, 0.25f, 0.5f, 0.25f, 0.0f, 1.0f));
        EXPECT_EQ(q.mtl.diffuse[0], q.mtl.diffuse[1]);
        EXPECT_EQ(q.mtl.diffuse[1], q.mtl.diffuse[2]);
        EXPECT_FLOAT_EQ(g, (i + j) % 2 ? 0.7f : 0.3f);
        EXPECT_FALSE(q.blend);
    }
    // The corner at (-6, -6) is dark, its neighbours along x and y light.
    EXPECT_FLOAT_EQ(grey[0][0], 0.3f);
    EXPECT_FLOAT_EQ(grey[1][0], 0.7f);
    EXPECT_FLOAT_EQ(grey[0][1], 0.7f);
    EXPECT_NEAR(quads[0].world[0].x, -6, 1e-6);
    EXPECT_NEAR(quads[0].world[0].y, -6, 1e-6);
    EXPECT_NEAR(quads.back().world[2].x, 6, 1e-6);
    EXPECT_NEAR(quads.back().world[2].y, 6, 1e-6);
    // The scale is gone before the layout starts.
    auto first_group_push = find("glPushMatrix", floor_end);
    ASSERT_FALSE(first_group_push.empty());
    for (int k = 0; k < 16; k++) EXPECT_EQ(gs.evs[first_group_push[0]].m.m[k], identity().m[k]);
    EXPECT_EQ(gs.evs[first_group_push[0]].depth, 0);
}

// ---------------------------------------------------------------------------
// Furniture

struct LegStyle {
    int s;
    const char *name;
};
const LegStyle styles[] = {{0, "round"}, {1, "square"}};

// Checks one leg draw at index i: its material, its centre and its size.
void check_leg(size_t i, bool square, V3 centre, double half_height, double half_width) {
    const Ev &e = gs.evs[i];
    EXPECT_TRUE(e.mtl == leg_material()) << "leg material at " << where(centre);
    if (square) {
        ASSERT_EQ(e.fn, "glutSolidCube");
        Box b = cube_box(e);
        V3 mid{(b.lo.x + b.hi.x) / 2, (b.lo.y + b.hi.y) / 2, (b.lo.z + b.hi.z) / 2};
        EXPECT_NEAR3(mid, centre, 1e-6);
        EXPECT_NEAR(b.hi.z - b.lo.z, 2 * half_height, 1e-6);
        EXPECT_NEAR(len(column(e.m, 0)) * e.a[0] / 2, half_width, 1e-6);
        EXPECT_NEAR(len(column(e.m, 1)) * e.a[0] / 2, half_width, 1e-6);
    } else {
        auto ps = prims(i, i + 200);
        ASSERT_FALSE(ps.empty());
        const Prim &p = ps[0];
        EXPECT_EQ(p.mode, (GLenum)GL_QUAD_STRIP);
        EXPECT_EQ(p.local.size(), 42u) << "20 facets";
        double zmin = 1e9, zmax = -1e9;
        for (const V3 &v : p.world) {
            zmin = std::min(zmin, v.z);
            zmax = std::max(zmax, v.z);
            EXPECT_NEAR(hypot(v.x - centre.x, v.y - centre.y), half_width, 1e-6);
        }
        EXPECT_NEAR(zmin, centre.z - half_height, 1e-6);
        EXPECT_NEAR(zmax, centre.z + half_height, 1e-6);
    }
}

TEST(Furniture, LegIsABlockOrATube198High) {
    for (const LegStyle &st : styles) {
        SCOPED_TRACE(st.name);
        reset();
        Material(&rouge, 1, 1, 1, 1, 1);
        size_t start = gs.evs.size();
        pied(st.s);
        EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
        // The scale comes first, then the leg material, then the shape.
        auto draws = st.s ? find("glutSolidCube", start) : find("glBegin", start);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_LT(find("glScalef", start)[0], find("glMaterialfv", start)[0]);
        check_leg(draws[0], st.s != 0, {0, 0, 0}, 0.99, st.s ? 0.1 : 0.12);
        EXPECT_TRUE(gs.front == leg_material());
    }
}

const V3 table_leg_spots[4] = {{1.6, 0.8, 1}, {1.6, -0.8, 1}, {-1.6, -0.8, 1}, {-1.6, 0.8, 1}};

TEST(Furniture, TableTopAtHeightTwoAndLegsInOrder) {
    std::vector<Ev> tops;
    for (const LegStyle &st : styles) {
        SCOPED_TRACE(st.name);
        reset();
        table(st.s);
        EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
        auto cubes = find("glutSolidCube");
        ASSERT_GE(cubes.size(), 1u);
        const Ev &top = gs.evs[cubes[0]];
        tops.push_back(top);
        Box b = cube_box(top);
        EXPECT_NEAR(b.hi.z, 2.0, 1e-6);
        EXPECT_NEAR(b.lo.z, 1.8, 1e-6);
        EXPECT_NEAR(b.hi.x - b.lo.x, 3.6, 1e-6);
        EXPECT_NEAR(b.hi.y - b.lo.y, 2.0, 1e-6);
        EXPECT_NEAR(b.hi.x + b.lo.x, 0.0, 1e-6);
        EXPECT_TRUE(top.mtl == expected_material(marron2, 0.25f, 0.5f, 0.0f, 0.0f, 1.0f));

        std::vector<size_t> legs;
        for (size_t i = cubes[0] + 1; i < gs.evs.size(); i++)
            if (gs.evs[i].fn == (st.s ? "glutSolidCube" : "glBegin")) legs.push_back(i);
        ASSERT_EQ(legs.size(), 4u);
        if (!st.s) {
            EXPECT_EQ(cubes.size(), 1u) << "round legs are not cubes";
        }
        for (int k = 0; k < 4; k++)
            check_leg(legs[k], st.s != 0, table_leg_spots[k], 0.99, st.s ? 0.1 : 0.12);
    }
    // The two styles differ only in the legs.
    ASSERT_EQ(tops.size(), 2u);
    for (int k = 0; k < 16; k++) EXPECT_EQ(tops[0].m.m[k], tops[1].m.m[k]);
}

TEST(Furniture, ChairTakesTheCallersColourButItsLegsAreBrown) {
    const Color *callers[] = {&cyan, &vert};
    for (const LegStyle &st : styles)
        for (const Color *col : callers) {
            SCOPED_TRACE(std::string(st.name) + (col == &cyan ? " cyan" : " vert"));
            reset();
            Material(col, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
            Mtl callers_mtl = gs.front;
            size_t start = gs.evs.size();
            chaise(st.s);
            EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
            auto cs = chairs(start);
            ASSERT_EQ(cs.size(), 1u);
            const Chair &c = cs[0];
            // The chair itself never sets the seat's or the back's material.
            EXPECT_TRUE(find("glMaterialfv", start, c.back).empty());
            EXPECT_TRUE(gs.evs[c.seat].mtl == callers_mtl);
            EXPECT_TRUE(gs.evs[c.back].mtl == callers_mtl);

            // Seat 1 x 1 x 0.1 at height 1; back behind it towards -x, leaning.
            Box seat = cube_box(gs.evs[c.seat]);
            EXPECT_NEAR3(seat.lo, (V3{-0.5, -0.5, 0.95}), 1e-6);
            EXPECT_NEAR3(seat.hi, (V3{0.5, 0.5, 1.05}), 1e-6);
            V3 back = origin_of(gs.evs[c.back].m);
            EXPECT_NEAR3(back, (V3{-0.55, 0, 1.5}), 1e-6);
            EXPECT_NEAR(column(gs.evs[c.back].m, 2).x, 0.05 * sin(75 * M_PI / 180), 1e-6);

            ASSERT_EQ(c.legs.size(), 4u);
            EXPECT_EQ(c.square, st.s != 0);
            const V3 spots[4] = {
                {0.4, 0.4, 0.5}, {0.4, -0.4, 0.5}, {-0.4, -0.4, 0.5}, {-0.4, 0.4, 0.5}};
            for (int k = 0; k < 4; k++)
                check_leg(c.legs[k], st.s != 0, spots[k], 0.495, st.s ? 0.05 : 0.06);
            EXPECT_TRUE(gs.front == leg_material());
        }
}

// ---------------------------------------------------------------------------
// Glass

TEST(Glass, BlendsWhileDrawingAndLeavesBlendingOff) {
    const bool blend_before[] = {false, true};
    for (bool before : blend_before) {
        SCOPED_TRACE(before ? "blending on before" : "blending off before");
        reset(translation(1, 2, 3));
        Material(&glass, 0.6f, 0.85f, 0.5f, 1.0f, 0.5f);
        if (before) glEnable(GL_BLEND);
        Mtl mtl = gs.front;
        size_t start = gs.evs.size();
        verre();
        EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
        EXPECT_FALSE(gs.blend);
        ASSERT_EQ(gs.evs.back().fn, "glDisable");
        EXPECT_EQ(gs.evs.back().a[0], GL_BLEND);
        EXPECT_EQ(gs.bsrc, (GLenum)GL_SRC_ALPHA);
        EXPECT_EQ(gs.bdst, (GLenum)GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_TRUE(find("glMaterialfv", start).empty()) << "verre sets no material";
        EXPECT_TRUE(find("glMaterialf", start).empty());

        auto ps = prims(start);
        ASSERT_EQ(ps.size(), 2u);
        for (const Prim &p : ps) {
            EXPECT_TRUE(p.blend);
            EXPECT_TRUE(p.mtl == mtl);
            EXPECT_EQ(p.mtl.diffuse[3], 0.5f);
        }
        // The base: 40 vertices on a circle of radius 0.1 at the foot, the
        // first exactly at angle 0, the rest at single-precision angles.
        const Prim &base = ps[0];
        EXPECT_EQ(base.mode, (GLenum)GL_POLYGON);
        ASSERT_EQ(base.local.size(), 40u);
        EXPECT_EQ(base.local[0].x, 1.0);
        EXPECT_EQ(base.local[0].y, 0.0);
        for (int k = 1; k < 40; k++) {
            double a = (double)(k * (float)(2 * M_PI / 40));
            EXPECT_EQ(base.local[k].x, cos(a)) << k;
            EXPECT_EQ(base.local[k].y, sin(a)) << k;
        }
        for (size_t k = 0; k < 40; k++) {
            V3 w = sub(base.world[k], V3{1, 2, 3});
            EXPECT_NEAR(w.z, 0, 1e-9);
            EXPECT_NEAR(hypot(w.x, w.y), 0.1, 1e-6);
            EXPECT_EQ(base.normals[k].z, 1.0);
        }
        EXPECT_GT(newell(base.world).z, 0) << "the base faces up";
        // The wall: 40 facets from the foot to 0.3.
        const Prim &wall = ps[1];
        EXPECT_EQ(wall.mode, (GLenum)GL_QUAD_STRIP);
        EXPECT_EQ(wall.local.size(), 82u);
        for (const V3 &v : wall.world) {
            V3 w = sub(v, V3{1, 2, 3});
            EXPECT_NEAR(hypot(w.x, w.y), 0.1, 1e-6);
            EXPECT_TRUE(fabs(w.z) < 1e-6 || fabs(w.z - 0.3) < 1e-6) << where(w);
        }
    }
}

// ---------------------------------------------------------------------------
// Table groups

struct ChairRow {
    double x, y, rot;
    const Color *color;
    int square;
};

// Checks the chairs found in the log against the rows, in the frame the
// group was drawn in (identity here).
void check_chairs(const std::vector<Chair> &cs, const std::vector<ChairRow> &rows) {
    ASSERT_EQ(cs.size(), rows.size());
    for (size_t k = 0; k < rows.size(); k++) {
        SCOPED_TRACE("chair " + std::to_string(k));
        const ChairRow &r = rows[k];
        const Ev &seat = gs.evs[cs[k].seat];
        EXPECT_NEAR3(origin_of(seat.m), (V3{r.x, r.y, 1}), 1e-6);
        EXPECT_LT(angle_diff(heading(seat.m), r.rot), 1e-4);
        EXPECT_TRUE(seat.mtl == expected_material(*r.color, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f));
        EXPECT_EQ(cs[k].square, r.square != 0);
    }
}

// Rotation calls made between a chair's placement push and its material.
int rotations_before_chair(const Chair &c) {
    auto mats = find("glMaterialfv");
    size_t mat = 0;
    for (size_t m : mats)
        if (m < c.seat) mat = m;
    size_t push = 0;
    for (size_t i = 0; i < mat; i++)
        if (gs.evs[i].fn == "glPushMatrix") push = i;
    return (int)find("glRotatef", push, mat).size();
}

TEST(Groups, TeaTableTeapotChairsAndGlasses) {
    reset();
    lot1();
    EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];

    // Square-legged table.
    auto cubes = find("glutSolidCube");
    ASSERT_FALSE(cubes.empty());
    EXPECT_NEAR(cube_box(gs.evs[cubes[0]]).hi.z, 2.0, 1e-6);
    for (int k = 1; k <= 4; k++) check_leg(cubes[k], true, table_leg_spots[k - 1], 0.99, 0.1);

    // One upright teapot on the table's centre, in metal.
    auto pots = find("glutSolidTeapot");
    ASSERT_EQ(pots.size(), 1u);
    const Ev &pot = gs.evs[pots[0]];
    EXPECT_EQ(pot.a[0], 1.0);
    EXPECT_NEAR3(origin_of(pot.m), (V3{0, 0, 2.225}), 1e-6);
    EXPECT_NEAR3(column(pot.m, 1), (V3{0, 0, 0.3}), 1e-6);  // GLUT's up axis is y
    EXPECT_TRUE(pot.mtl == expected_material(metal, 0.1f, 0.75f, 0.25f, 1.0f, 1.0f));
    EXPECT_LT(angle_diff(heading(pot.m), 120), 1e-4);

    auto cs = chairs();
    check_chairs(cs, {{-1.5, 0, 0, &rouge, 0},
                      {0, -0.8, 70, &vert, 1},
                      {0, 0.8, -80, &bleu, 0},
                      {1.5, 0, 170, &cyan, 1}});
    ASSERT_EQ(cs.size(), 4u);
    // The first chair is placed without any rotation call; the others with one.
    EXPECT_EQ(rotations_before_chair(cs[0]), 0);
    for (int k = 1; k < 4; k++) EXPECT_EQ(rotations_before_chair(cs[k]), 1) << k;

    // Four glasses after the last chair, sharing one material call.
    size_t after_chairs = cs.back().legs.back();
    auto glasses = prims(after_chairs + 1);
    glasses.erase(std::remove_if(glasses.begin(), glasses.end(),
                                 [](const Prim &p) { return p.mode != GL_POLYGON; }),
                  glasses.end());
    ASSERT_EQ(glasses.size(), 4u);
    EXPECT_EQ(find("glMaterialf", after_chairs + 1).size(), 1u);
    EXPECT_LT(find("glMaterialf", after_chairs + 1)[0], glasses[0].begin);
    const V3 spots[4] = {{-1.4, 0, 2.01}, {0, -0.75, 2.01}, {0, 0.75, 2.01}, {1.4, 0, 2.01}};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR3(glasses[k].world[0], (V3{spots[k].x + 0.1, spots[k].y, spots[k].z}), 1e-6);
        EXPECT_TRUE(glasses[k].mtl == expected_material(glass, 0.6f, 0.85f, 0.5f, 1.0f, 0.5f));
        EXPECT_TRUE(glasses[k].blend);
    }
    // Nothing opaque is drawn after the glasses.
    EXPECT_TRUE(find("glutSolidCube", glasses[0].begin).empty());
    EXPECT_TRUE(find("glutSolidTeapot", glasses[0].begin).empty());
    EXPECT_FALSE(gs.blend);
}

struct FruitRow {
    V3 t;
    const Color *color;
    float amb, spe;
    V3 axis;  // the torus's own axis (local z) in the plate frame, unscaled
};

TEST(Groups, FruitTablePlateFruitsAndChairs) {
    reset();
    lot2();
    EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];

    // Round-legged table: one cube (the top) before the chairs.
    auto strips = prims();
    auto cs = chairs();
    ASSERT_EQ(cs.size(), 3u);
    EXPECT_EQ(find("glutSolidCube", 0, cs[0].seat).size(), 1u);

    // The plate: a disc of radius 0.4 facing up, 0.004 above its frame,
    // centred at (0.5, 0.2) and turned by 60 degrees.
    std::vector<Prim> polys;
    for (const Prim &p : strips)
        if (p.mode == GL_POLYGON) polys.push_back(p);
    ASSERT_EQ(polys.size(), 1u);
    const Prim &plate = polys[0];
    ASSERT_EQ(plate.local.size(), 30u);
    EXPECT_EQ(plate.local[0].x, 1.0);
    EXPECT_EQ(plate.local[0].y, 0.0);
    for (int k = 0; k < 30; k++) {
        double a = (double)(k * (float)(2 * M_PI / 30));
        if (k) {
            EXPECT_EQ(plate.local[k].x, cos(a)) << k;
            EXPECT_EQ(plate.local[k].y, sin(a)) << k;
        }
        EXPECT_EQ(plate.local[k].z, 0.01);
        EXPECT_NEAR(plate.world[k].z, 2.104, 1e-6);
        EXPECT_NEAR(hypot(plate.world[k].x - 0.5, plate.world[k].y - 0.2), 0.4, 1e-6);
    }
    EXPECT_NEAR(atan2(plate.world[0].y - 0.2, plate.world[0].x - 0.5) * 180 / M_PI, 60, 1e-4);
    EXPECT_GT(newell(plate.world).z, 0);
    Mtl plate_mtl = expected_material(metal, 0.2f, 0.75f, 0.25f, 1.0f, 1.0f);
    EXPECT_TRUE(plate.mtl == plate_mtl);

    // The rim and the four fruits are tori; the rim keeps the plate's metal.
    auto tori = find("glutSolidTorus");
    ASSERT_EQ(tori.size(), 5u);
    const Ev &rim = gs.evs[tori[0]];
    EXPECT_EQ(rim.a, (std::vector<double>{0.1, 1, 30, 30}));
    EXPECT_TRUE(rim.mtl == plate_mtl);
    EXPECT_NEAR3(origin_of(rim.m), (V3{0.5, 0.2, 2.1}), 1e-6);
    EXPECT_NEAR3(column(rim.m, 2), (V3{0, 0, 0.8}), 1e-6);

    const FruitRow fruits[4] = {
        {{0.55, -0.1, 0.28}, &orange, 0.2f, 0.5f, {0, 0, 1}},
        {{-0.1, 0.55, 0.28}, &vert2, 0.25f, 1.0f, {1, 0, 0}},
        {{-0.4, -0.4, 0.28}, &jaune, 0.1f, 0.7f, {0, 0, 1}},
        {{0, 0, 0.74}, &rouge, 0.2f, 0.4f, {0.5 / sqrt(2), -0.5 / sqrt(2), sqrt(3) / 2}},
    };
    Mat plate_frame =
        mul(mul(translation(0.5, 0.2, 2.1), rotation(60, 0, 0, 1)), scaling(0.4, 0.4, 0.4));
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE("fruit " + std::to_string(k));
        const Ev &f = gs.evs[tori[k + 1]];
        EXPECT_EQ(f.a, (std::vector<double>{1.1, 1, 30, 30}));
        // It turns with the plate frame.
        EXPECT_NEAR3(origin_of(f.m), apply(plate_frame, fruits[k].t), 1e-6);
        V3 z = column(f.m, 2),
           want = sub(apply(plate_frame, fruits[k].axis), origin_of(plate_frame));
        EXPECT_NEAR(len(z), 0.4 * 0.3, 1e-6);
        EXPECT_NEAR(dot(z, want) / (len(z) * len(want)), 1.0, 1e-6);
        EXPECT_NEAR(len(column(f.m, 0)), 0.4 * 0.18, 1e-6);
        EXPECT_TRUE(f.mtl == expected_material(*fruits[k].color, fruits[k].amb, 0.75f,
                                               fruits[k].spe, 0.2f, 1.0f));
    }

    // The chairs stand in the table's frame, untouched by the plate's turn.
    check_chairs(cs,
                 {{-1.75, 0, 40, &bleu, 1}, {0, -1.2, 100, &rouge, 0}, {2.5, 0, 140, &vert, 0}});
    EXPECT_FALSE(gs.blend);
    EXPECT_TRUE(find("glEnable").empty()) << "only glasses blend";
}

// ---------------------------------------------------------------------------
// A whole frame

struct Placement {
    double x, y, rot;
    bool tea;
};

TEST(Frame, RoomLayoutAndCounts) {
    const Placement layout[4] = {
        {-3, -2.5, -40, true}, {3, 3.5, 40, true}, {2.75, -3, 45, false}, {-3, 2.75, -130, false}};
    reset();
    Dessin();
    EXPECT_TRUE(gs.errors.empty()) << gs.errors[0];
    EXPECT_EQ(gs.stack.size(), 0u);
    EXPECT_FALSE(gs.blend);
    EXPECT_LE(gs.max_depth, 16);

    // Table tops: where the layout puts them, turned as it says.
    std::vector<size_t> tops;
    for (size_t i : find("glutSolidCube"))
        if (fabs(len(column(gs.evs[i].m, 0)) - 1.8) < 1e-6) tops.push_back(i);
    ASSERT_EQ(tops.size(), 4u);
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE("group " + std::to_string(k));
        const Ev &top = gs.evs[tops[k]];
        EXPECT_NEAR3(origin_of(top.m), (V3{layout[k].x, layout[k].y, 1.9}), 1e-6);
        EXPECT_LT(angle_diff(heading(top.m), layout[k].rot), 1e-4);
        size_t end = k < 3 ? tops[k + 1] : gs.evs.size();
        // What each group holds.
        EXPECT_EQ(find("glutSolidTeapot", tops[k], end).size(), layout[k].tea ? 1u : 0u);
        EXPECT_EQ(chairs(tops[k], end).size(), layout[k].tea ? 4u : 3u);
        EXPECT_EQ(find("glutSolidTorus", tops[k], end).size(), layout[k].tea ? 0u : 5u);
        size_t glasses = 0, plates = 0;
        for (const Prim &p : prims(tops[k], end)) {
            if (p.mode != GL_POLYGON) continue;
            if (p.local.size() == 40) {
                glasses++;
                // The glass stands on this group's table top.
                EXPECT_NEAR(p.world[0].z, 2.01, 1e-6);
                EXPECT_LT(hypot(p.world[0].x - layout[k].x, p.world[0].y - layout[k].y), 1.6);
                EXPECT_TRUE(p.blend);
            } else if (p.local.size() == 30) {
                plates++;
            }
        }
        EXPECT_EQ(glasses, layout[k].tea ? 4u : 0u);
        EXPECT_EQ(plates, layout[k].tea ? 0u : 1u);
        if (layout[k].tea) {
            auto pot = find("glutSolidTeapot", tops[k], end);
            ASSERT_EQ(pot.size(), 1u);
            EXPECT_NEAR3(origin_of(gs.evs[pot[0]].m), (V3{layout[k].x, layout[k].y, 2.225}), 1e-6);
        }
    }
    // The whole room, counted.
    EXPECT_EQ(find("glutSolidTeapot").size(), 2u);
    EXPECT_EQ(chairs().size(), 14u);
    EXPECT_EQ(find("glutSolidTorus").size(), 10u);
    EXPECT_EQ(find("glEnable").size(), 8u) << "one per glass";
    EXPECT_EQ(find("glDisable").size(), 8u);
    // Everything but the glasses is opaque and drawn without blending.
    for (const Ev &e : gs.evs)
        if (e.fn == "glutSolidCube" || e.fn == "glutSolidTorus" || e.fn == "glutSolidTeapot") {
            EXPECT_FALSE(e.blend);
            EXPECT_EQ(e.mtl.diffuse[3], 1.0f);
        }
    // Nothing of the room stands outside the floor or below it.
    for (const Prim &p : prims())
        for (const V3 &v : p.world) {
            EXPECT_LE(fabs(v.x), 6 + 1e-9);
            EXPECT_LE(fabs(v.y), 6 + 1e-9);
            EXPECT_GE(v.z, -1e-9);
        }
}

TEST(Frame, SameCallsEveryFrame) {
    reset();
    Dessin();
    auto first = gs.evs;
    Dessin();
    ASSERT_EQ(gs.evs.size(), 2 * first.size());
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(gs.evs[first.size() + i].fn, first[i].fn);
        EXPECT_EQ(gs.evs[first.size() + i].a, first[i].a);
    }
}

// ---------------------------------------------------------------------------
// Entry point

// What main leaves the toolkit with: the window, the view, the two callbacks
// and no others, and the loop started last with its result passed on.
TEST(Main, HandsTheSceneToTheToolkit) {
    const int results[] = {0, 3};
    for (int result : results) {
        reset();
        toolkit.main_start_result = result;
        char name[] = "/some/where/bistro";
        char *argv[] = {name, nullptr};
        int rc = bistro_main(1, argv);
        EXPECT_EQ(rc, result) << "main returns what the loop returns";
        ASSERT_GE(gs.evs.size(), 2u);
        EXPECT_EQ(gs.evs.front().fn, "q4v_InitWindow:/some/where/bistro")
            << "the window comes first";
        EXPECT_EQ(gs.evs.front().a, (std::vector<double>{768, 512}));
        EXPECT_EQ(gs.evs.back().fn, "q4v_MainStart") << "the loop comes last";
        std::multiset<std::string> between;
        for (size_t i = 1; i + 1 < gs.evs.size(); i++) between.insert(gs.evs[i].fn);
        EXPECT_EQ(between,
                  (std::multiset<std::string>{"q4v_SetCameraSpheric", "q4v_SetExitFunction",
                                              "q4v_SetDrawFunction"}));
        for (const Ev &e : gs.evs) {
            if (e.fn == "q4v_SetCameraSpheric") {
                EXPECT_EQ(e.a, (std::vector<double>{0, M_PI / 4, 15, 0, 0, 0}));
            }
        }
        EXPECT_EQ(toolkit.draw, &Dessin);
        EXPECT_EQ(toolkit.exit_fn, &Exit);
    }
}

TEST(Main, ExitDoesNothing) {
    reset();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Exit();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(gs.evs.empty());
}

}  // namespace
