// The toolkit's one door to GL beyond plain drawing: what the context
// offers (its version, its extensions, the entry points of its functions),
// the names of the toolkit's own GL objects, the GL state that the toolkit
// and the program share, and every read and upload of pixels. The
// program's callbacks may leave any state behind; the toolkit repairs what
// it cannot live with (open glBegin, unbalanced stacks), sets what each
// frame's clear depends on, and draws, reads and uploads its own pixels
// under a neutral state that it saves and restores around them, so what
// the program set carries over. Pictures, the video, the depth under a
// click and the controls' textures all come through here; nothing else in
// the toolkit sets pixel store or transfer state or looks up a GL function.
//
// gl_state.cpp holds the capabilities, the repairs, the neutral states and
// the read-back; gl_names.cpp the toolkit's own names. Below them is only
// GL itself and the message table, for what a repair says.
#pragma once

#include <GL/gl.h>

#include "q4v.h"

namespace q4v {

// ---------------------------------------------------------------- what the context offers

// Its version as major * 10 + minor, and whether it names an extension.
int gl_version();
bool gl_has_extension(const char *name);
// Whether this thread has a GL context current: GL names may be deleted
// only then (not after the window is gone, or at the program's exit).
bool gl_context_current();

// The address of the GL function `name` (glBindFramebufferEXT, say), or
// null where the library has none. An address may come back for a function
// the context does not offer, so ask gl_version() or gl_has_extension()
// first; looked up in the one way the toolkit knows its driver's functions.
using GlFunction = void (*)();
GlFunction gl_entry_point(const char *name);
// The same, as the function's own pointer type (a PFNGL...PROC).
template <class F>
F gl_entry_point(const char *name) {
    return reinterpret_cast<F>(gl_entry_point(name));
}

// ---------------------------------------------------------------- the toolkit's own names

// Programs written for old GL often pick texture, buffer and list names by
// hand (texture 1, say) without glGen*, and GL's generated names start at
// 1 too: an object of the toolkit's made with glGen* could then be
// overwritten by the program. So the toolkit binds its textures, buffers
// and framebuffers under names from the top of the name space, counting
// down, which no hand-picked name and no generated one reaches in practice
// (generated names count up, from 1 or from the highest name in use).
enum class GlObject { Texture, Buffer, Framebuffer };

// A name of the given kind that no object has now; binding it creates the
// object. Names are not handed out twice in a process, even after the
// object is deleted.
GLuint own_gl_name(GlObject kind);

// Whether `name` is one of the toolkit's names (for the tests' checks).
bool is_own_gl_name(GLuint name);

// ---------------------------------------------------------------- the shared state

// Runs the draw function; in_draw_function() is true meanwhile, so that a
// setter called from it applies to the frame being drawn.
void run_draw_function(q4v_Function draw);
bool in_draw_function();
// The same for the overlay function, drawn over the scene.
void run_overlay_function(q4v_Function overlay);
bool in_overlay_function();

// Who ran before a repair, for the line that says what was left behind.
enum class Culprit {
    BeforeFrame,  // init, anim or key actions, run since the last frame
    Draw,
    Overlay,
};

// Ends an open glBegin or glNewList, leaves selection or feedback mode, and
// brings every matrix and attribute stack back to the depth the toolkit
// keeps between callbacks, saying once for each what was left.
void repair_after_callbacks(Culprit who);

// Makes the frame's clear reach the whole window's colour and depth:
// the window's back buffer, every mask on, no scissor, depth cleared to 1.
void prepare_clear();

// While one of these lives, the state that affects the toolkit's own
// drawing is neutral (no texturing but unit 0's 2D texture, no texture
// matrix, no fragment tests but what the drawing sets itself, no fog, clip
// planes, stipple, logic op or odd blend equation, full colour mask, the
// window's back buffer, no shader, buffer or vertex array object bound).
// Everything is restored as the program left it when it goes.
class NeutralDrawing {
public:
    NeutralDrawing();
    ~NeutralDrawing();
    NeutralDrawing(const NeutralDrawing &) = delete;
    NeutralDrawing &operator=(const NeutralDrawing &) = delete;

private:
    GLint program_ = 0, draw_framebuffer_ = 0, vertex_array_ = 0, array_buffer_ = 0,
          element_buffer_ = 0, client_unit_ = 0, sampler_ = 0;
};

// While one of these lives, uploads of pixels from the program's memory
// (glTexImage2D, say) read them as given: tightly packed rows at the
// alignment asked for, no pixel map, scale or bias, no unpack buffer bound.
// The program's unpack and pixel transfer state come back when it goes.
class NeutralUnpack {
public:
    explicit NeutralUnpack(GLint alignment = 4);
    ~NeutralUnpack();
    NeutralUnpack(const NeutralUnpack &) = delete;
    NeutralUnpack &operator=(const NeutralUnpack &) = delete;

private:
    GLint unpack_buffer_ = 0;
};

// Reads the window's back buffer as tightly packed RGB rows, bottom row
// first, whatever pack state, pack buffer, read buffer or framebuffer the
// program left; restores them afterwards.
void read_back_buffer(int width, int height, unsigned char *rgb);
// The same for any rectangle and format (GL_DEPTH_COMPONENT, say), from the
// window or from the toolkit's own `framebuffer`. With a `pack_buffer`, the
// pixels go into that pixel-buffer object, `out` being the offset in it;
// pictures, videos and depth reads all come through here.
void read_back_pixels(int x, int y, int width, int height, GLenum format, GLenum type, void *out,
                      unsigned framebuffer = 0, GLuint pack_buffer = 0);

// The next GL error of the frame: first one that a repair took out of GL's
// error flag on the way, then glGetError's.
GLenum next_gl_error();

}  // namespace q4v
