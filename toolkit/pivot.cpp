// Pivot where you click: a double-click on drawn geometry makes the point
// under the pointer the camera's target, so the view turns about it from
// then on. The depth is read right after the frame's scene is drawn (the
// picture the user clicked on), and unprojected with that frame's own
// matrices. The eye stays where it is and the view turns to the new target
// in a flight, so the picture never jumps; on the background nothing
// happens.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdio>

#include "frame.h"
#include "state.h"

namespace q4v {
namespace {

PivotState &pv() { return state().pivot; }

int gl_version() {
    static int version = [] {
        int major = 1, minor = 1;
        const char *v = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        if (v) std::sscanf(v, "%d.%d", &major, &minor);
        return major * 10 + minor;
    }();
    return version;
}

// The window's depth at pixel (x, y), bottom row 0, whatever framebuffer,
// pack buffer or pixel store the program left.
float depth_at(int x, int y) {
    GLint read_framebuffer = 0, pack_buffer = 0;
    if (gl_version() >= 30) {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    if (gl_version() >= 21) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelTransferf(GL_DEPTH_SCALE, 1.0f);
    glPixelTransferf(GL_DEPTH_BIAS, 0.0f);
    glReadBuffer(GL_BACK);
    GLfloat depth = 1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glPopAttrib();
    glPopClientAttrib();
    if (gl_version() >= 21) glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
    if (gl_version() >= 30)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer));
    return depth;
}

}  // namespace

void pivot_at(int x, int y) {
    pv().pending = true;
    pv().x = x;
    pv().y = y;
    request_redraw();
}

void pivot_step() {
    State &s = state();
    PivotState &p = pv();
    if (!p.pending) return;
    p.pending = false;
    if (p.x < 0 || p.y < 0 || p.x >= s.width || p.y >= s.height) return;
    int row = s.height - 1 - p.y;
    float depth = depth_at(p.x, row);
    if (!(depth < 1.0f)) return;  // the background
    GLint viewport[4] = {0, 0, s.width, s.height};
    Point3 at{};
    if (gluUnProject(p.x + 0.5, row + 0.5, depth, s.gl.view, s.gl.projection, viewport, &at.x,
                     &at.y, &at.z) != GL_TRUE)
        return;
    fly_about(at);
}

}  // namespace q4v
