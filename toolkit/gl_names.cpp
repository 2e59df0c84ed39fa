// The toolkit's own GL names, part of the GL door (see gl_state.h): names
// from the top of the name space, checked against what the program holds.
// Calls only GL and the door's entry points.
#include "gl_state.h"

namespace q4v {
namespace {

// The first name handed out; a few below the very top, whose neighbours a
// driver may treat specially.
constexpr GLuint kTop = 0xFFFFFF00u;
// How many names the toolkit may ever take, so that is_own_gl_name is exact.
constexpr GLuint kSpan = 1u << 20;

using IsProc = GLboolean (*)(GLuint);

IsProc is_proc(GlObject kind) {
    // Looked up once per process: what the driver offers.
    static IsProc buffer = gl_entry_point<IsProc>("glIsBuffer");
    static IsProc framebuffer = gl_entry_point<IsProc>("glIsFramebuffer");
    switch (kind) {
    case GlObject::Texture: return glIsTexture;
    case GlObject::Buffer: return buffer;
    case GlObject::Framebuffer: return framebuffer;
    }
    return nullptr;
}

}  // namespace

GLuint own_gl_name(GlObject kind) {
    // One counter for every kind: a name is the toolkit's whatever it names.
    static GLuint next = kTop;
    IsProc in_use = is_proc(kind);
    for (;;) {
        GLuint name = next--;
        if (next < kTop - kSpan) next = kTop;  // only after a million objects
        if (!in_use || !in_use(name)) return name;
    }
}

bool is_own_gl_name(GLuint name) { return name <= kTop && name > kTop - kSpan; }

}  // namespace q4v
