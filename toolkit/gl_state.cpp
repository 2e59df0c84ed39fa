// The GL door (see gl_state.h): what the context offers and its entry
// points, repairs after the program's callbacks, the state of each frame's
// clear, and the neutral state of the toolkit's own drawing, reading and
// uploading. Owns which of the program's drawing functions runs now and the
// error a repair took out of GL's flag. Calls only GL and the message table.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gl_state.h"
#include "messages.h"
#include "resets.h"

namespace q4v {
namespace {

// What the frame's GL work remembers.
struct GlState {
    bool in_draw = false;                // the draw function is running
    bool in_overlay = false;             // the overlay function is running
    GLenum drained_error = GL_NO_ERROR;  // a program's GL error a repair took out of GL's flag
};
GlState g_gl;
const bool g_gl_reset = on_reset([] { g_gl = GlState{}; });

// What this context offers beyond GL 1.1; every call below that needs more
// is made only when the context has it, so none raises an error.
struct Caps {
    int version = 11;  // major * 10 + minor
    bool multitexture = false, texture_3d = false, cube_map = false, rectangle = false;
    bool blend_equation = false, lod_bias = false, buffers = false, shaders = false,
         pack_buffer = false;
    bool framebuffers = false, vertex_arrays = false, srgb = false, discard = false;
    bool restart = false, fixed_restart = false, samplers = false, fog_coord = false;
    bool secondary_colour = false, arb_vertex_program = false, arb_fragment_program = false;
    bool pack_invert = false;
    GLint units = 1;       // fixed-function texture units
    GLint coord_sets = 1;  // texture coordinate sets, each with its texgen and matrix stack
    GLint clip_planes = 6;
    GLint attributes = 0;  // generic vertex attributes
};

bool has_extension(const char *list, const char *name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char *p = std::strstr(list, name); p; p = std::strstr(p + n, name)) {
        bool starts = p == list || p[-1] == ' ';
        bool ends = p[n] == ' ' || p[n] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

Caps read_caps() {
    Caps c;
    int major = 1, minor = 1;
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2)
        c.version = major * 10 + minor;
    const char *ext = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    c.texture_3d = c.version >= 12;
    c.multitexture = c.cube_map = c.version >= 13;
    c.blend_equation = c.lod_bias = c.fog_coord = c.secondary_colour = c.version >= 14;
    c.buffers = c.version >= 15;
    c.shaders = c.version >= 20;
    c.pack_buffer = c.version >= 21;
    c.framebuffers = c.vertex_arrays = c.srgb = c.discard = c.version >= 30;
    c.rectangle = c.restart = c.version >= 31;
    c.samplers = c.version >= 33;
    c.fixed_restart = c.version >= 43;
    c.arb_vertex_program = has_extension(ext, "GL_ARB_vertex_program");
    c.arb_fragment_program = has_extension(ext, "GL_ARB_fragment_program");
    c.pack_invert = has_extension(ext, "GL_MESA_pack_invert");
    if (c.multitexture) {
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &c.units);
        c.coord_sets = c.units;
    }
    if (c.shaders) {
        glGetIntegerv(GL_MAX_TEXTURE_COORDS, &c.coord_sets);
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &c.attributes);
    }
    glGetIntegerv(GL_MAX_CLIP_PLANES, &c.clip_planes);
    return c;
}

// Read on first use, which always comes after any open glBegin is ended.
const Caps &caps() {
    static const Caps c = read_caps();
    return c;
}

const char *culprit_name(Culprit who) {
    if (who == Culprit::Overlay) return "the overlay function";
    return who == Culprit::Draw ? "the draw function"
                                : "a callback run between frames (init, anim or a key action)";
}

// Outside glBegin/glEnd glGetString always answers; inside it returns null
// (and records an error, which only a program that left glBegin open sees).
bool inside_begin_end() { return glGetString(GL_VENDOR) == nullptr; }

void end_open_primitive(Culprit who) {
    glEnd();
    // The check itself put GL_INVALID_OPERATION in GL's error flag, unless
    // an error of the program's was there first: keep only the latter.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (e != GL_INVALID_OPERATION) g_gl.drained_error = e;
    warn(Msg::LeftOpen, culprit_name(who), "glBegin", "glEnd");
}

// `unit` names a texture unit's matrix stack in the message, after `stack`.
void pop_stack(Culprit who, GLenum depth_query, GLint keep, const char *stack, const char *push,
               const char *pop, void (*pop_one)(), int unit = -1) {
    GLint depth = keep;
    glGetIntegerv(depth_query, &depth);
    if (depth <= keep) return;
    for (; depth > keep; --depth) pop_one();
    std::string name = unit < 0 ? std::string(stack) : stack + std::to_string(unit);
    warn(Msg::StackLeftDeep, culprit_name(who), name.c_str(), push, pop);
}

void pop_matrix() { glPopMatrix(); }
void pop_attrib() { glPopAttrib(); }
void pop_client_attrib() { glPopClientAttrib(); }

void pop_matrix_stacks(Culprit who) {
    const Caps &c = caps();
    GLint mode = GL_MODELVIEW, unit = GL_TEXTURE0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (c.multitexture) glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glMatrixMode(GL_MODELVIEW);
    pop_stack(who, GL_MODELVIEW_STACK_DEPTH, 1, "modelview matrix stack", "glPushMatrix",
              "glPopMatrix", pop_matrix);
    glMatrixMode(GL_PROJECTION);
    pop_stack(who, GL_PROJECTION_STACK_DEPTH, 1, "projection matrix stack", "glPushMatrix",
              "glPopMatrix", pop_matrix);
    glMatrixMode(GL_TEXTURE);
    for (GLint i = 0; i < c.coord_sets; ++i) {
        if (c.multitexture) glActiveTexture(GL_TEXTURE0 + i);
        pop_stack(who, GL_TEXTURE_STACK_DEPTH, 1, "texture matrix stack of unit ", "glPushMatrix",
                  "glPopMatrix", pop_matrix, i);
    }
    if (c.multitexture) glActiveTexture(static_cast<GLenum>(unit));
    glMatrixMode(static_cast<GLenum>(mode));
}

#ifdef Q4V_CHECK_GL
const char *polygon_mode_name(GLint mode) {
    switch (mode) {
    case GL_POINT: return "GL_POINT";
    case GL_LINE: return "GL_LINE";
    default: return "GL_FILL";
    }
}

// What the draw function may leave on purpose but that would change the
// controls or the next frame if the toolkit did not set it: said once, in
// builds that check GL, so a surprise has an explanation.
void note_left_behind(Culprit who) {
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (!mask[0] || !mask[1] || !mask[2] || !mask[3]) warn(Msg::LeftColourMask, culprit_name(who));
    GLint mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    if (mode[0] != GL_FILL || mode[1] != GL_FILL)
        warn(Msg::LeftPolygonMode, culprit_name(who),
             polygon_mode_name(mode[0] != GL_FILL ? mode[0] : mode[1]));
}
#endif

}  // namespace

void run_draw_function(q4v_Function draw) {
    g_gl.in_draw = true;
    draw();
    g_gl.in_draw = false;
}

bool in_draw_function() { return g_gl.in_draw; }

void run_overlay_function(q4v_Function overlay) {
    g_gl.in_overlay = true;
    overlay();
    g_gl.in_overlay = false;
}

bool in_overlay_function() { return g_gl.in_overlay; }

void repair_after_callbacks(Culprit who) {
    if (inside_begin_end()) end_open_primitive(who);
    // Inside glNewList every call below would be compiled, not run.
    GLint list = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    if (list != 0) {
        glEndList();
        warn(Msg::LeftOpen, culprit_name(who), "glNewList", "glEndList");
    }
    GLint render_mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &render_mode);
    if (render_mode != GL_RENDER) {
        glRenderMode(GL_RENDER);
        warn(Msg::LeftRenderMode, culprit_name(who),
             render_mode == GL_SELECT ? "GL_SELECT" : "GL_FEEDBACK");
    }
    // Popping attributes restores the matrix mode and the active texture
    // unit they saved, so these go before the matrix stacks.
    pop_stack(who, GL_ATTRIB_STACK_DEPTH, 0, "attribute stack", "glPushAttrib", "glPopAttrib",
              pop_attrib);
    pop_stack(who, GL_CLIENT_ATTRIB_STACK_DEPTH, 0, "client attribute stack", "glPushClientAttrib",
              "glPopClientAttrib", pop_client_attrib);
    pop_matrix_stacks(who);
#ifdef Q4V_CHECK_GL
    if (who == Culprit::Draw) note_left_behind(who);
#endif
}

void prepare_clear() {
    const Caps &c = caps();
    if (c.framebuffers) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    if (c.discard) glDisable(GL_RASTERIZER_DISCARD);
    glClearDepth(1.0);
}

NeutralDrawing::NeutralDrawing() {
    const Caps &c = caps();
    // Bindings that no attribute group holds, outermost first: the draw
    // buffer and the vertex arrays saved below belong to what is bound here.
    if (c.shaders) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        if (program_) glUseProgram(0);
    }
    if (c.framebuffers) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    if (c.vertex_arrays) {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array_);
        glBindVertexArray(0);
    }
    if (c.buffers) {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer_);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element_buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (c.multitexture) glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client_unit_);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glPushAttrib(GL_ALL_ATTRIB_BITS);

    // Texturing: unit 0's 2D texture only, as the drawing binds it, with
    // texture coordinates as given.
    for (GLint i = 0; i < c.units; ++i) {
        if (c.multitexture) glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_1D);
        if (i > 0) glDisable(GL_TEXTURE_2D);
        if (c.texture_3d) glDisable(GL_TEXTURE_3D);
        if (c.cube_map) glDisable(GL_TEXTURE_CUBE_MAP);
        if (c.rectangle) glDisable(GL_TEXTURE_RECTANGLE);
    }
    for (GLint i = 0; i < c.coord_sets; ++i) {
        if (c.multitexture) glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
    }
    if (c.multitexture) {
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        for (GLint i = 1; i < c.coord_sets; ++i) {
            glClientActiveTexture(GL_TEXTURE0 + i);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glClientActiveTexture(GL_TEXTURE0);
    }
    if (c.samplers) {
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
        glBindSampler(0, 0);
    }
    if (c.lod_bias) glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    // Vertex arrays: positions, texture coordinates and colours only.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    if (c.fog_coord) glDisableClientState(GL_FOG_COORD_ARRAY);
    if (c.secondary_colour) glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    for (GLint i = 0; i < c.attributes; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));

    // Primitives and fragments: nothing clips, stipples, fogs, tests or
    // combines them beyond the blending the drawing sets.
    for (GLint i = 0; i < c.clip_planes; ++i) glDisable(GL_CLIP_PLANE0 + i);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_LOGIC_OP);
    if (c.secondary_colour) glDisable(GL_COLOR_SUM);
    if (c.multitexture) {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_SAMPLE_ALPHA_TO_ONE);
        glDisable(GL_SAMPLE_COVERAGE);
    }
    if (c.srgb) glDisable(GL_FRAMEBUFFER_SRGB);
    if (c.discard) glDisable(GL_RASTERIZER_DISCARD);
    if (c.restart) glDisable(GL_PRIMITIVE_RESTART);
    if (c.fixed_restart) glDisable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    if (c.arb_vertex_program) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (c.arb_fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (c.blend_equation) glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDrawBuffer(GL_BACK);
}

NeutralDrawing::~NeutralDrawing() {
    const Caps &c = caps();
    if (c.multitexture) glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    if (c.samplers) glBindSampler(0, static_cast<GLuint>(sampler_));
    glPopAttrib();
    glPopClientAttrib();
    if (c.multitexture) glClientActiveTexture(static_cast<GLenum>(client_unit_));
    if (c.buffers) {
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array_buffer_));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(element_buffer_));
    }
    if (c.vertex_arrays) glBindVertexArray(static_cast<GLuint>(vertex_array_));
    if (c.framebuffers)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_framebuffer_));
    if (program_) glUseProgram(static_cast<GLuint>(program_));
}

NeutralUnpack::NeutralUnpack(GLint alignment) {
    const Caps &c = caps();
    if (c.pack_buffer) {
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_buffer_);
        if (unpack_buffer_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (c.texture_3d) {
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    }
    glPushAttrib(GL_PIXEL_MODE_BIT);
    // Pixel transfer applies to uploads as well: the pixels pass unchanged.
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
}

NeutralUnpack::~NeutralUnpack() {
    glPopAttrib();
    glPopClientAttrib();
    if (unpack_buffer_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer_));
}

void read_back_buffer(int width, int height, unsigned char *rgb) {
    read_back_pixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

void read_back_pixels(int x, int y, int width, int height, GLenum format, GLenum type, void *out,
                      unsigned framebuffer, GLuint into) {
    const Caps &c = caps();
    GLint read_framebuffer = 0, pack_buffer = 0;
    if (c.framebuffers) {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    }
    if (c.pack_buffer) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, into);
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (c.texture_3d) {
        glPixelStorei(GL_PACK_IMAGE_HEIGHT, 0);
        glPixelStorei(GL_PACK_SKIP_IMAGES, 0);
    }
    if (c.pack_invert) glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    // Pixel transfer applies to reads as well: colours pass unchanged.
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    const GLenum scales[] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE};
    const GLenum biases[] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS};
    for (GLenum s : scales) glPixelTransferf(s, 1.0f);
    for (GLenum b : biases) glPixelTransferf(b, 0.0f);
    glPixelTransferf(GL_DEPTH_SCALE, 1.0f);
    glPixelTransferf(GL_DEPTH_BIAS, 0.0f);
    if (framebuffer == 0) glReadBuffer(GL_BACK);  // a framebuffer of ours reads its own
    glReadPixels(x, y, width, height, format, type, out);
    glPopAttrib();
    glPopClientAttrib();
    if (c.pack_buffer) glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
    if (c.framebuffers)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer));
}

int gl_version() { return caps().version; }

bool gl_has_extension(const char *name) {
    return has_extension(reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS)), name);
}

bool gl_context_current() { return glXGetCurrentContext() != nullptr; }

GlFunction gl_entry_point(const char *name) {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name));
}

GLenum next_gl_error() {
    GLenum e = g_gl.drained_error;
    g_gl.drained_error = GL_NO_ERROR;
    return e != GL_NO_ERROR ? e : glGetError();
}

}  // namespace q4v
