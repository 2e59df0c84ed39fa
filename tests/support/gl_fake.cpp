// The recording GL and GLUT fakes declared in gl_fake.h, with the C linkage
// of the real libraries, so a program's source links against them instead.
#include "gl_fake.h"

#include <GL/glut.h>

#include <algorithm>

namespace glfake {

// Every fake below reads and writes this one object, so two runs mix their events unless reset()
// comes between them.
GlState gs;

// Replaces the whole state, so events, errors and saved matrices from an earlier run go too.
// Recorded matrices then build on start.
void reset(const Mat &start) {
    gs = GlState();
    gs.cur = start;
}

// Stores the state as it stands at this moment, so a caller that updates gs first logs the state
// after its change.
void log_call(const char *fn, std::vector<double> a, const void *p) {
    gs.evs.push_back(
        {fn, std::move(a), p, gs.cur, gs.front, gs.blend, gs.cull, (int)gs.stack.size()});
}

namespace {

// Only notes the error; the calling fake still carries on and logs its event.
void outside_begin(const char *fn) {
    if (gs.in_begin) gs.errors.push_back(std::string(fn) + " between glBegin and glEnd");
}

void post_matrix(const char *fn, const Mat &t, std::vector<double> a) {
    outside_begin(fn);
    // The new transform is the right-hand factor, as in GL, so the one issued last acts on a
    // vertex first.
    gs.cur = glmodel::mul(gs.cur, t);
    log_call(fn, std::move(a));
}

void shape(const char *fn, std::vector<double> a) {
    outside_begin(fn);
    log_call(fn, std::move(a));
}

void set_cap(const char *fn, GLenum cap, bool on) {
    outside_begin(fn);
    // Other capabilities change no state here but are still logged. The event tells on from off
    // only by the function name.
    if (cap == GL_BLEND) gs.blend = on;
    if (cap == GL_CULL_FACE) gs.cull = on;
    log_call(fn, {(double)cap});
}

}  // namespace

}  // namespace glfake

using namespace glfake;

extern "C" {

void glBegin(GLenum mode) {
    if (gs.in_begin) gs.errors.push_back("nested glBegin");
    gs.in_begin = true;
    log_call("glBegin", {(double)mode});
}

void glEnd(void) {
    if (!gs.in_begin) gs.errors.push_back("glEnd without glBegin");
    gs.in_begin = false;
    log_call("glEnd");
}

void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    if (!gs.in_begin) gs.errors.push_back("glVertex3d outside glBegin/glEnd");
    log_call("glVertex3d", {x, y, z});
}

void glNormal3d(GLdouble x, GLdouble y, GLdouble z) { log_call("glNormal3d", {x, y, z}); }

void glMaterialfv(GLenum face, GLenum pname, const GLfloat *p) {
    // Four floats are read whatever pname is, so p must point to at least four.
    std::array<float, 4> v{p[0], p[1], p[2], p[3]};
    auto set = [&](Mtl &m) {
        if (pname == GL_AMBIENT)
            m.ambient = v;
        else if (pname == GL_DIFFUSE)
            m.diffuse = v;
        else if (pname == GL_SPECULAR)
            m.specular = v;
        else
            gs.errors.push_back("glMaterialfv with an unexpected parameter");
    };
    // GL_FRONT_AND_BACK runs set twice, so one unexpected pname then adds two errors.
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) set(gs.front);
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) set(gs.back);
    log_call("glMaterialfv", {(double)face, (double)pname, p[0], p[1], p[2], p[3]});
}

void glMaterialf(GLenum face, GLenum pname, GLfloat v) {
    if (pname != GL_SHININESS) gs.errors.push_back("glMaterialf with an unexpected parameter");
    if (v < 0.0f || v > 128.0f) {
        // GL_INVALID_VALUE: the call is refused and the old value stays.
        gs.errors.push_back("glMaterialf shininess " + std::to_string(v) + " outside 0..128");
    } else {
        if (face == GL_FRONT || face == GL_FRONT_AND_BACK) gs.front.shininess = v;
        if (face == GL_BACK || face == GL_FRONT_AND_BACK) gs.back.shininess = v;
    }
    // A refused value is logged too: the arguments show what was asked, the material snapshot the
    // shininess still in force.
    log_call("glMaterialf", {(double)face, (double)pname, v});
}

void glPushMatrix(void) {
    outside_begin("glPushMatrix");
    // Logged before the push, while glPopMatrix logs after its pop, so a matched pair records the
    // same depth, 0 for an outermost pair.
    log_call("glPushMatrix");
    // The current matrix takes one of the 32 levels: 31 nested pushes pass and the 32nd is
    // reported. It is still saved, so later pops stay paired.
    if (gs.stack.size() + 1 >= 32) gs.errors.push_back("modelview stack overflow");
    gs.stack.push_back(gs.cur);
    gs.max_depth = std::max(gs.max_depth, (int)gs.stack.size());
}

void glPopMatrix(void) {
    outside_begin("glPopMatrix");
    // With nothing saved, the current matrix stays as it is.
    if (gs.stack.empty()) {
        gs.errors.push_back("modelview stack underflow");
    } else {
        gs.cur = gs.stack.back();
        gs.stack.pop_back();
    }
    log_call("glPopMatrix");
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    post_matrix("glTranslatef", glmodel::translation(x, y, z), {x, y, z});
}

void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
    post_matrix("glRotatef", glmodel::rotation(a, x, y, z), {a, x, y, z});
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    post_matrix("glScalef", glmodel::scaling(x, y, z), {x, y, z});
}

void glEnable(GLenum cap) { set_cap("glEnable", cap, true); }
void glDisable(GLenum cap) { set_cap("glDisable", cap, false); }

void glBlendFunc(GLenum s, GLenum d) {
    outside_begin("glBlendFunc");
    // The factors are kept in gs but are not part of the snapshot that later events carry.
    gs.bsrc = s;
    gs.bdst = d;
    log_call("glBlendFunc", {(double)s, (double)d});
}

void glutSolidCube(double size) { shape("glutSolidCube", {size}); }
void glutSolidTeapot(double size) { shape("glutSolidTeapot", {size}); }
void glutSolidSphere(double radius, GLint slices, GLint stacks) {
    shape("glutSolidSphere", {radius, (double)slices, (double)stacks});
}
void glutSolidTorus(double inner, double outer, GLint sides, GLint rings) {
    shape("glutSolidTorus", {inner, outer, (double)sides, (double)rings});
}
void glutSolidCone(double base, double height, GLint slices, GLint stacks) {
    shape("glutSolidCone", {base, height, (double)slices, (double)stacks});
}
void glutSolidIcosahedron(void) { shape("glutSolidIcosahedron", {}); }

}  // extern "C"
