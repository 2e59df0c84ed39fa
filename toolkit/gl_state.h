// The GL state that the toolkit and the program share. The program's
// callbacks may leave any state behind; the toolkit repairs what it cannot
// live with (open glBegin, unbalanced stacks), sets what each frame's clear
// depends on, and draws and reads its own pixels under a neutral state that
// it saves and restores around them, so what the program set carries over.
#pragma once

#include <GL/gl.h>

#include "q4v.h"

namespace q4v {

// Runs the draw function; in_draw_function() is true meanwhile, so that a
// setter called from it applies to the frame being drawn.
void run_draw_function(q4v_Function draw);
bool in_draw_function();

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

// What the context offers: its version as major * 10 + minor, and whether
// it names an extension.
int gl_version();
bool gl_has_extension(const char *name);

// The next GL error of the frame: first one that a repair took out of GL's
// error flag on the way, then glGetError's.
GLenum next_gl_error();

}  // namespace q4v
