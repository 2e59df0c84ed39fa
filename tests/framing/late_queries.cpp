// Preloaded into a program, makes the GL answer each occlusion query late,
// as a busy machine's software GL does: the first time a query's result is
// asked whether it is there, it is not yet.
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <set>

namespace {

std::set<GLuint> g_fresh;  // ended, and not yet asked about
GLuint g_current = 0;

template <class F>
F next(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void glBeginQuery(GLenum target, GLuint id) {
    static auto real = next<void (*)(GLenum, GLuint)>("glBeginQuery");
    g_current = id;
    real(target, id);
}

extern "C" void glEndQuery(GLenum target) {
    static auto real = next<void (*)(GLenum)>("glEndQuery");
    g_fresh.insert(g_current);
    real(target);
}

extern "C" void glGetQueryObjectuiv(GLuint id, GLenum pname, GLuint *params) {
    static auto real = next<void (*)(GLuint, GLenum, GLuint *)>("glGetQueryObjectuiv");
    if (pname == GL_QUERY_RESULT_AVAILABLE && g_fresh.erase(id)) {
        *params = 0;
        return;
    }
    real(id, pname, params);
}
