// The scene's one light, GL_LIGHT0. The toolkit enables it and gives it its
// colours once, when the window opens, and again only when a q4v_SetLight*
// call changes a colour; at every frame it gives only the light's position
// (or, for a distant light, its direction), under the camera's view. The
// rest of GL_LIGHT0 is the program's to set.
#include "light.h"

#include <GL/gl.h>

#include <cmath>

#include "camera.h"
#include "gl_state.h"
#include "loop_requests.h"
#include "messages.h"
#include "state.h"

namespace q4v {
namespace {

bool finite3(float a, float b, float c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// Compared with what GL holds, not with the last call: the program may have
// set the colour itself with glLightfv since.
void set_colour(float *dst, GLenum which, const char *what, float r, float g, float b) {
    if (!check_ready(what)) return;
    if (!finite3(r, g, b)) return warn(Msg::BadNumber, what, "a colour component");
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
    dst[3] = 1.0f;
    GLfloat now[4] = {0, 0, 0, 0};
    glGetLightfv(GL_LIGHT0, which, now);
    if (now[0] == dst[0] && now[1] == dst[1] && now[2] == dst[2] && now[3] == dst[3]) return;
    glLightfv(GL_LIGHT0, which, dst);
    if (!in_draw_function()) request_redraw();
}

bool set_vector(float *dst, float x, float y, float z) {
    if (dst[0] == x && dst[1] == y && dst[2] == z) return false;
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
    return true;
}

// After a change of place: while drawing, the rest of the frame has it at
// once, given under the frame's view whatever the modelview holds now;
// otherwise the next frame places it.
void light_moved() {
    if (!in_draw_function()) return request_redraw();
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    GLdouble modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    load_frame_view();
    place_light();
    glLoadMatrixd(modelview);
    glMatrixMode(static_cast<GLenum>(mode));
}

}  // namespace

void init_light() {
    const Light &l = state().light;
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, l.ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, l.diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, l.specular);
}

void place_light() {
    const Light &l = state().light;
    const float *dir = l.direction;
    bool distant = dir[0] != 0.0f || dir[1] != 0.0f || dir[2] != 0.0f;
    if (distant) {
        const float towards_light[4] = {-dir[0], -dir[1], -dir[2], 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, towards_light);
    } else {
        const float pos[4] = {l.position[0], l.position[1], l.position[2], 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, pos);
    }
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_SetLightAmbient(float r, float g, float b) {
    set_colour(state().light.ambient, GL_AMBIENT, __func__, r, g, b);
}

extern "C" Q4V_API void q4v_SetLightDiffuse(float r, float g, float b) {
    set_colour(state().light.diffuse, GL_DIFFUSE, __func__, r, g, b);
}

extern "C" Q4V_API void q4v_SetLightSpecular(float r, float g, float b) {
    set_colour(state().light.specular, GL_SPECULAR, __func__, r, g, b);
}

extern "C" Q4V_API void q4v_SetLightPosition(float x, float y, float z) {
    if (!check_ready(__func__)) return;
    if (!finite3(x, y, z)) return warn(Msg::BadNumber, __func__, "a coordinate");
    if (set_vector(state().light.position, x, y, z)) light_moved();
}

extern "C" Q4V_API void q4v_SetLightDirection(float x, float y, float z) {
    if (!check_ready(__func__)) return;
    if (!finite3(x, y, z)) return warn(Msg::BadNumber, __func__, "a component");
    if (set_vector(state().light.direction, x, y, z)) light_moved();
}
