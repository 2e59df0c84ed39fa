// Names for the toolkit's own GL objects. Programs written for old GL often
// pick texture, buffer and list names by hand (texture 1, say) without
// glGen*, and GL's generated names start at 1 too: an object of the
// toolkit's made with glGen* could then be overwritten by the program. So
// the toolkit binds its textures, buffers and framebuffers under names from
// the top of the name space, counting down, which no hand-picked name and
// no generated one reaches in practice (generated names count up, from 1 or
// from the highest name in use).
#pragma once

#include <GL/gl.h>

namespace q4v {

enum class GlObject { Texture, Buffer, Framebuffer };

// A name of the given kind that no object has now; binding it creates the
// object. Names are not handed out twice in a process, even after the
// object is deleted.
GLuint own_gl_name(GlObject kind);

// Whether `name` is one of the toolkit's names (for the tests' checks).
bool is_own_gl_name(GLuint name);

}  // namespace q4v
