/*
 * glstate_probe - a lit sphere on a floor with a switch and two scrollbars,
 * whose callbacks treat GL's state the way real programs do: the case named
 * by the first argument leaves some state behind at the end of every frame,
 * sets light 0 itself in init, or calls a toolkit setter at every frame.
 *
 * A case that leaves state behind undoes it at the start of the next frame,
 * so the scene itself is the same in every case: whatever differs in a
 * picture comes from what the toolkit draws, clears or reads under it.
 *
 * Keys: h hides or shows the sphere; l turns the light red through
 * q4v_SetLightDiffuse; b makes buffers 1 to 8 by hand, without glGenBuffers,
 * in the next frame. The exit function prints "probe frames=N".
 * Without an argument, or with "none", it leaves nothing behind.
 */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glut.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "q4v.h"

namespace {

// The sphere is drawn when this is non-zero and sphere_hidden is false, so the switch and the h
// key each hide it without changing the other's variable.
int FLAG_BOULE = 1;
double taille = 1.0;
double hauteur = 0.5;
long frames = 0;
bool sphere_hidden = false;
// Each stays 0 until the chosen case's in_init creates the object, so a run fills at most one of
// them.
GLuint texture_3d = 0, cube_map = 0, texture_unit1 = 0, pack_buffer = 0, framebuffer = 0;

const Color kWhite = {0.9f, 0.9f, 0.9f, 1};
const Color kFloor = {0.3f, 0.5f, 0.8f, 1};

// The hooks run in the order in_main, in_init, then at_start and at_end around the scene in each
// Draw. The first four are called without a check and must not be null; in_anim may be null, and
// main tests it.
struct Case {
    const char *name;
    void (*in_main)();   // after the controls are made
    void (*in_init)();   // once, in the init function
    void (*at_start)();  // at the start of every frame: undo, or a setter
    void (*at_end)();    // at the end of every frame: what is left behind
    void (*in_anim)();   // at every animation step; with one, frames keep coming
};

// Fills the hooks that have nothing to do. Given as in_anim it still counts as an animation
// function, so a push case gets frame after frame and its stack keeps growing.
void nothing() {}

// ---- state left behind at the end of a frame, and its undoing

void texgen_on() {
    // Both coordinates take the object's x: a vertex at x = 0.5 gets s = t = 0.5, whatever texture
    // coordinates the program gives.
    const GLfloat plane[4] = {1, 0, 0, 0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, plane);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}
void texgen_off() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

// Eight RGBA texels fill the 2x2x2 texture; the 2x2 images read the first four.
const GLubyte kRed[4 * 8] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                             255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};

void make_texture_3d() {
    glGenTextures(1, &texture_3d);
    glBindTexture(GL_TEXTURE_3D, texture_3d);
    // The default minifying filter wants mipmaps. With level 0 alone the texture would be
    // incomplete, and GL would draw as if texturing were off.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kRed);
}
void texture_3d_on() { glEnable(GL_TEXTURE_3D); }
void texture_3d_off() { glDisable(GL_TEXTURE_3D); }

void make_cube_map() {
    glGenTextures(1, &cube_map);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_map);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // The six face targets have consecutive values, so adding face reaches each one. A cube map is
    // complete only when all six have images of the same size.
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 2, 2, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, kRed);
}
void cube_map_on() { glEnable(GL_TEXTURE_CUBE_MAP); }
void cube_map_off() { glDisable(GL_TEXTURE_CUBE_MAP); }

// Multiplies texture coordinates by 7, so (0.5, 0.5) is looked up at (3.5, 3.5). The matrix mode
// goes back to modelview because Draw pushes and translates without choosing a mode.
void texture_matrix_scaled() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(7, 7, 1);
    glMatrixMode(GL_MODELVIEW);
}
void texture_matrix_identity() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void make_texture_unit1() {
    glActiveTexture(GL_TEXTURE1);
    glGenTextures(1, &texture_unit1);
    glBindTexture(GL_TEXTURE_2D, texture_unit1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kRed);
    // Texture bindings belong to the active unit, so unit 0 is selected again before other code
    // binds its own textures.
    glActiveTexture(GL_TEXTURE0);
}
// Leaves two things behind: 2D texturing enabled on unit 1, and unit 1 as the active unit.
void unit1_on() {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
}
void unit1_off() {
    // The enable is kept per unit, so unit 1 has to be active for the disable to reach it.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
}

void clip_plane_on() {
    // Keeps points where -x + 300 >= 0: x = 200 gives 100 and stays, x = 400 gives -100 and is
    // cut. GL transforms the plane by the modelview at the time of the call, so the identity
    // loaded below makes these eye coordinates.
    const GLdouble keep_left[4] = {-1, 0, 0, 300};
    glPushMatrix();
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE0, keep_left);
    glPopMatrix();
    glEnable(GL_CLIP_PLANE0);
}
void clip_plane_off() { glDisable(GL_CLIP_PLANE0); }

void alpha_test_on() {
    // Fragments with an alpha of 0.9 or less are dropped.
    glAlphaFunc(GL_GREATER, 0.9f);
    glEnable(GL_ALPHA_TEST);
}
void alpha_test_off() { glDisable(GL_ALPHA_TEST); }

void logic_op_on() {
    glLogicOp(GL_XOR);
    glEnable(GL_COLOR_LOGIC_OP);
}
void logic_op_off() { glDisable(GL_COLOR_LOGIC_OP); }

// Gives destination minus source in place of their sum, and shows only where blending is enabled.
void blend_reverse() { glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); }
void blend_add() { glBlendEquation(GL_FUNC_ADD); }

// The mask applies to glClear as well as to drawing, so green and blue keep their old values even
// through a clear.
void colour_mask_red() { glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE); }
void colour_mask_all() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }

// The linear factor is (end - z) / (end - start), here -1 - z. At distance 0 it is already -1,
// clamped to 0, which means pure fog colour.
void fog_on() {
    const GLfloat red[4] = {1, 0, 0, 1};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, -2);  // everything lies beyond the end: all fog
    glFogf(GL_FOG_END, -1);
    glFogfv(GL_FOG_COLOR, red);
    glEnable(GL_FOG);
}
void fog_off() { glDisable(GL_FOG); }

void stipple_on() {
    GLubyte pattern[128];
    // A row of the 32x32 pattern is 4 bytes, so i / 4 is the row. Bytes 0 to 3 are 0x0F and bytes
    // 4 to 7 are 0xF0, which shifts the 4-pixel bars by 4 at every other row.
    for (int i = 0; i < 128; ++i) pattern[i] = (i / 4) % 2 ? 0xF0 : 0x0F;
    glPolygonStipple(pattern);
    glEnable(GL_POLYGON_STIPPLE);
}
void stipple_off() { glDisable(GL_POLYGON_STIPPLE); }

// Adds red to unlit drawing. With lighting on, fixed-function GL does the colour sum whatever this
// enable says.
void colour_sum_on() {
    glSecondaryColor3f(1, 0, 0);
    glEnable(GL_COLOR_SUM);
}
void colour_sum_off() { glDisable(GL_COLOR_SUM); }

void lines_on() { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }
void lines_off() { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }

// Until a glEnd, GL accepts little beyond vertex data and answers most other calls with
// GL_INVALID_OPERATION. The case has no undo of its own.
void begin_open() { glBegin(GL_TRIANGLES); }

GLuint list = 0;
void make_list() { list = glGenLists(1); }
// With GL_COMPILE, drawing commands are recorded into the list and not executed until glEndList.
// The name comes from make_list in init, since 0 is not a valid list.
void list_open() { glNewList(list, GL_COMPILE); }

// GL keeps this pointer and writes hit records through it after select_mode has returned, so the
// array cannot be a local.
GLuint hits[64];
void select_mode() {
    // The buffer must be given first: entering GL_SELECT without one is an error. While selecting,
    // drawing produces no pixels.
    glSelectBuffer(64, hits);
    glRenderMode(GL_SELECT);
}

// Builds a 64x64 target with colour and no depth. The renderbuffer's name can be a local because
// the framebuffer holds the attachment; binding 0 at the end sends the first frame's scene to the
// default framebuffer.
void make_framebuffer() {
    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
void framebuffer_on() { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }
void framebuffer_off() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

// Also stops glClear from clearing the depth buffer, so old depths survive into the next frame
// while it is off.
void depth_mask_off() { glDepthMask(GL_FALSE); }
void depth_mask_on() { glDepthMask(GL_TRUE); }

void scissor_on() {
    // The scissor box limits glClear too: outside these 200x150 pixels at the lower left, a clear
    // changes nothing.
    glScissor(0, 0, 200, 150);
    glEnable(GL_SCISSOR_TEST);
}
void scissor_off() { glDisable(GL_SCISSOR_TEST); }

// Moves where glReadPixels writes. For RGBA bytes a row takes 5000 * 4 = 20000 bytes, so the first
// pixel lands at 300 * 20000 + 77 * 4 = 6000308 bytes past the pointer given.
void pack_rows() {
    glPixelStorei(GL_PACK_ROW_LENGTH, 5000);
    glPixelStorei(GL_PACK_SKIP_ROWS, 300);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 77);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
}
void make_pack_buffer() {
    glGenBuffers(1, &pack_buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack_buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, 4096, nullptr, GL_STREAM_READ);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}
// While a pack buffer is bound, the pointer given to glReadPixels is taken as an offset into it,
// and client memory is not written. Its 4096 bytes hold 1024 RGBA pixels.
void pack_buffer_on() { glBindBuffer(GL_PIXEL_PACK_BUFFER, pack_buffer); }
void read_front() { glReadBuffer(GL_FRONT); }
// Changes colours on their way through pixel reads, pixel draws and texture uploads: (1, 0.25,
// 0.5) becomes (0, 0.75, 0.5).
void pixel_transfer_dark() {
    glPixelTransferf(GL_RED_SCALE, 0);
    glPixelTransferf(GL_GREEN_BIAS, 0.5f);
}

// ---- unbalanced stacks

void push_modelview() { glPushMatrix(); }
// One unmatched push per call. GL promises a projection stack of only 2 entries, so this can
// overflow far sooner than the modelview's, which has at least 32. The modelview mode is restored
// so that the stack depth is all that changes.
void push_projection() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
}
void push_texture() {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
}
void push_attrib() { glPushAttrib(GL_ALL_ATTRIB_BITS); }
// The client stack is separate from the one push_attrib fills; it saves pixel storage and vertex
// array state.
void push_client_attrib() { glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS); }

// ---- light 0 set by the program itself

void light0_red() {
    // Ambient and position are left as they were, and nothing in this case sets the colours again
    // in later frames.
    const GLfloat red[4] = {1, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
    glLightfv(GL_LIGHT0, GL_SPECULAR, red);
}
void light0_off() { glDisable(GL_LIGHT0); }
// The cutoff is the half-angle, so the cone is 24 degrees wide. GL's default of 180 means no cone
// at all.
void light0_spot() { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 12); }
// Given under the camera's view, so the spot follows the scene: from the
// light's place (5, 2, 10) down to the origin.
void spot_at_origin() {
    // The origin minus (5, 2, 10). GL turns the direction by the modelview current at the call,
    // which is why this runs in at_start at every frame.
    const GLfloat down[3] = {-5, -2, -10};
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, down);
}

// ---- textures named by hand, without glGenTextures, as old programs do:
// made lazily in the draw function, then bound at every frame

const GLubyte kMagenta[4 * 4] = {255, 0, 255, 255, 255, 0, 255, 255,
                                 255, 0, 255, 255, 255, 0, 255, 255};
bool hand_named_made = false;

void hand_named_textures() {
    for (GLuint name = 1; name <= 8; ++name) {
        // Binding an unused name creates the texture. If a name from 1 to 8 already belongs to
        // another texture, the upload below replaces that texture's image.
        glBindTexture(GL_TEXTURE_2D, name);
        if (!hand_named_made) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kMagenta);
        }
    }
    // Set after the loop, so all eight names get their image in the first frame and later frames
    // only bind.
    hand_named_made = true;
    glBindTexture(GL_TEXTURE_2D, 1);
}

// Buffers named by hand the same way, from the frame after the key b on,
// filled once and unbound.
bool hand_named_buffers_wanted = false, hand_named_buffers_made = false;

// Draw calls this at every frame in every case, but it works once, in the first frame after b is
// pressed. The key itself only raises the flag.
void hand_named_buffers() {
    if (!hand_named_buffers_wanted || hand_named_buffers_made) return;
    const GLfloat data[4] = {0, 0, 0, 0};
    for (GLuint name = 1; name <= 8; ++name) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    }
    // With a buffer left bound here, vertex array pointers set later would be read as offsets into
    // it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    hand_named_buffers_made = true;
}

// ---- the toolkit's setters, with values other than the defaults, called
// while the modelview holds more than the camera's view

void moved_view(void (*set)()) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(2, 1, 0);
    glRotated(35, 0, 0, 1);
    set();
    glPopMatrix();
}

// The _now functions take no arguments so that moved_view can call them through its pointer; the
// matching function without _now is what the table uses.
void set_ambient_now() { q4v_SetLightAmbient(0.1f, 0.3f, 0.1f); }
void set_ambient() { moved_view(set_ambient_now); }
void set_diffuse_now() { q4v_SetLightDiffuse(0.9f, 0.6f, 0.2f); }
void set_diffuse() { moved_view(set_diffuse_now); }
void set_specular_now() { q4v_SetLightSpecular(0.2f, 0.2f, 1.0f); }
void set_specular() { moved_view(set_specular_now); }
void set_position_now() { q4v_SetLightPosition(-6, -1, 3); }
void set_position() { moved_view(set_position_now); }
void set_direction_now() { q4v_SetLightDirection(1, 1, -0.5f); }
void set_direction() { moved_view(set_direction_now); }
void set_perspective_now() { q4v_SetPerspective(25, 60, 0.5f); }
void set_perspective() { moved_view(set_perspective_now); }

// Names must be unique, because main keeps the last match. A case with nothing as at_start has no
// undo here: its state lasts until other code resets it.
const Case kCases[] = {
    {"none", nothing, nothing, nothing, nothing, nullptr},
    {"texgen", nothing, nothing, texgen_off, texgen_on, nullptr},
    {"texture-3d", nothing, make_texture_3d, texture_3d_off, texture_3d_on, nullptr},
    {"cube-map", nothing, make_cube_map, cube_map_off, cube_map_on, nullptr},
    {"texture-matrix", nothing, nothing, texture_matrix_identity, texture_matrix_scaled, nullptr},
    {"texture-unit", nothing, make_texture_unit1, unit1_off, unit1_on, nullptr},
    {"clip-plane", nothing, nothing, clip_plane_off, clip_plane_on, nullptr},
    {"alpha-test", nothing, nothing, alpha_test_off, alpha_test_on, nullptr},
    {"logic-op", nothing, nothing, logic_op_off, logic_op_on, nullptr},
    {"blend-equation", nothing, nothing, blend_add, blend_reverse, nullptr},
    {"colour-mask", nothing, nothing, colour_mask_all, colour_mask_red, nullptr},
    {"fog", nothing, nothing, fog_off, fog_on, nullptr},
    {"polygon-stipple", nothing, nothing, stipple_off, stipple_on, nullptr},
    {"colour-sum", nothing, nothing, colour_sum_off, colour_sum_on, nullptr},
    {"polygon-mode", nothing, nothing, lines_off, lines_on, nullptr},
    {"begin-open", nothing, nothing, nothing, begin_open, nullptr},
    {"list-open", nothing, make_list, nothing, list_open, nullptr},
    {"select-mode", nothing, nothing, nothing, select_mode, nullptr},
    {"framebuffer", nothing, make_framebuffer, framebuffer_off, framebuffer_on, nullptr},
    {"depth-mask", nothing, nothing, depth_mask_on, depth_mask_off, nullptr},
    {"scissor", nothing, nothing, scissor_off, scissor_on, nullptr},
    {"pack-rows", nothing, nothing, nothing, pack_rows, nullptr},
    {"pack-buffer", nothing, make_pack_buffer, nothing, pack_buffer_on, nullptr},
    {"read-front", nothing, nothing, nothing, read_front, nullptr},
    {"pixel-transfer", nothing, nothing, nothing, pixel_transfer_dark, nullptr},
    {"hand-named-textures", nothing, nothing, nothing, hand_named_textures, nullptr},
    {"push-modelview", nothing, nothing, nothing, push_modelview, nothing},
    {"push-projection", nothing, nothing, nothing, push_projection, nothing},
    {"push-texture", nothing, nothing, nothing, push_texture, nothing},
    {"push-attrib", nothing, nothing, nothing, push_attrib, nothing},
    {"push-client-attrib", nothing, nothing, nothing, push_client_attrib, nothing},
    {"push-projection-in-anim", nothing, nothing, nothing, nothing, push_projection},
    {"light0-red", nothing, light0_red, nothing, nothing, nullptr},
    {"light0-off", nothing, light0_off, nothing, nothing, nullptr},
    {"light0-spot", nothing, light0_spot, spot_at_origin, nothing, nullptr},
    {"ambient-in-draw", nothing, nothing, set_ambient, nothing, nullptr},
    {"ambient-in-main", set_ambient, nothing, nothing, nothing, nullptr},
    {"diffuse-in-draw", nothing, nothing, set_diffuse, nothing, nullptr},
    {"diffuse-in-main", set_diffuse, nothing, nothing, nothing, nullptr},
    {"specular-in-draw", nothing, nothing, set_specular, nothing, nullptr},
    {"specular-in-main", set_specular, nothing, nothing, nothing, nullptr},
    {"position-in-draw", nothing, nothing, set_position, nothing, nullptr},
    {"position-in-main", set_position, nothing, nothing, nothing, nullptr},
    {"direction-in-draw", nothing, nothing, set_direction, nothing, nullptr},
    {"direction-in-main", set_direction, nothing, nothing, nothing, nullptr},
    {"perspective-in-draw", nothing, nothing, set_perspective, nothing, nullptr},
    {"perspective-in-main", set_perspective, nothing, nothing, nothing, nullptr},
};

// main sets this before registering any callback, so Init, Draw and Anim use it unchecked.
const Case *the_case = &kCases[0];

void Init() { the_case->in_init(); }

void Draw() {
    ++frames;
    // Undoing comes before any drawing, otherwise the scene itself would be drawn under the state
    // left by the frame before.
    the_case->at_start();
    q4v_Material(&kFloor, 0.3f, 0.7f, 0.2f, 0.2f, 1);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(-3, -3, 0);
    glVertex3d(3, -3, 0);
    glVertex3d(3, 3, 0);
    glVertex3d(-3, 3, 0);
    glEnd();
    if (FLAG_BOULE && !sphere_hidden) {
        q4v_Material(&kWhite, 0.2f, 0.8f, 0.5f, 0.3f, 1);
        glPushMatrix();
        // The centre sits one radius above hauteur, so the lowest point stays at hauteur whatever
        // the size: 0.5 + 1.0 puts the centre at 1.5 and the bottom at 0.5.
        glTranslated(0, 0, hauteur + taille);
        glutSolidSphere(taille, 48, 32);
        glPopMatrix();
    }
    the_case->at_end();
    hand_named_buffers();
}

// Registered only when in_anim is not null, so the pointer needs no check.
void Anim() { the_case->in_anim(); }

void Exit() {
    std::printf("probe frames=%ld\n", frames);
    std::fflush(stdout);
}

void hide() { sphere_hidden = !sphere_hidden; }
// In the diffuse-in-draw case the red does not last, as at_start sets that case's own colour again
// at the next frame.
void red_light() { q4v_SetLightDiffuse(1, 0, 0); }
void want_buffers() { hand_named_buffers_wanted = true; }

}  // namespace

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "none";
    // Cleared so that an unknown name can be told from the default; the program then returns 2
    // before asking for a window.
    the_case = nullptr;
    for (const Case &c : kCases)
        if (std::strcmp(c.name, name) == 0) the_case = &c;
    if (!the_case) {
        std::fprintf(stderr, "glstate_probe: no case named \"%s\"\n", name);
        return 2;
    }
    q4v_InitWindow(argv[0], 640, 480);
    Point3 target = {0, 0, 1};
    q4v_SetCameraSpheric(0.6, 0.5, 9, &target);
    q4v_CreateSwitch("boule", &FLAG_BOULE, "montre la boule");
    q4v_CreateScrollv_d("taille", &taille, 0.5, 1.5, 1.0, "rayon de la boule");
    q4v_CreateScrollh_d("hauteur", &hauteur, 0, 2, 1.0, "hauteur de la boule");
    q4v_SetKeyAction('h', hide, "cache la boule");
    q4v_SetKeyAction('l', red_light, "lumiere rouge");
    q4v_SetKeyAction('b', want_buffers, "tampons nommes a la main");
    // Setters called here act before the main loop starts and before the init function is
    // registered, unlike the in-draw cases, which repeat them at every frame.
    the_case->in_main();
    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(Draw);
    // Left out for cases without in_anim, since having an animation function is what keeps frames
    // coming.
    if (the_case->in_anim) q4v_SetAnimFunction(Anim);
    q4v_SetExitFunction(Exit);
    return q4v_MainStart();
}
