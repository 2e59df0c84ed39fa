// The scene's one light.
#include <GL/gl.h>

#include <cmath>

#include "frame.h"
#include "messages.h"
#include "state.h"

namespace q4v {
namespace {

bool finite3(float a, float b, float c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

void set_colour(float *dst, const char *what, float r, float g, float b) {
    if (!check_ready(what)) return;
    if (!finite3(r, g, b)) return warn(Msg::BadNumber, what, "a colour component");
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
    dst[3] = 1.0f;
    request_redraw();
}

}  // namespace

void apply_light() {
    const Light &l = state().light;
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, l.ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, l.diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, l.specular);
    const float *dir = l.direction;
    bool distant = dir[0] != 0.0f || dir[1] != 0.0f || dir[2] != 0.0f;
    // Given under the camera's view, so the light keeps its place in the scene.
    if (distant) {
        const float towards_light[4] = {-dir[0], -dir[1], -dir[2], 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, towards_light);
    } else {
        const float pos[4] = {l.position[0], l.position[1], l.position[2], 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, pos);
    }
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_SetLightAmbient(float r, float g, float b) {
    set_colour(state().light.ambient, "q4v_SetLightAmbient", r, g, b);
}

extern "C" Q4V_API void q4v_SetLightDiffuse(float r, float g, float b) {
    set_colour(state().light.diffuse, "q4v_SetLightDiffuse", r, g, b);
}

extern "C" Q4V_API void q4v_SetLightSpecular(float r, float g, float b) {
    set_colour(state().light.specular, "q4v_SetLightSpecular", r, g, b);
}

extern "C" Q4V_API void q4v_SetLightPosition(float x, float y, float z) {
    if (!check_ready("q4v_SetLightPosition")) return;
    if (!finite3(x, y, z)) return warn(Msg::BadNumber, "q4v_SetLightPosition", "a coordinate");
    float *p = state().light.position;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    request_redraw();
}

extern "C" Q4V_API void q4v_SetLightDirection(float x, float y, float z) {
    if (!check_ready("q4v_SetLightDirection")) return;
    if (!finite3(x, y, z)) return warn(Msg::BadNumber, "q4v_SetLightDirection", "a component");
    float *d = state().light.direction;
    d[0] = x;
    d[1] = y;
    d[2] = z;
    request_redraw();
}
