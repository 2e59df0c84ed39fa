// The material call that programs use instead of raw glMaterial.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "messages.h"
#include "state.h"

extern "C" Q4V_API void q4v_Material(const Color *color, float ambient, float diffuse,
                                     float specular, float shininess, float alpha) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!color) return warn(Msg::NullArgument, __func__, "the colour");
    const float k[3] = {ambient, diffuse, specular};
    const GLenum which[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    for (int i = 0; i < 3; ++i) {
        const float v[4] = {color->r * k[i], color->g * k[i], color->b * k[i], alpha};
        glMaterialfv(GL_FRONT_AND_BACK, which[i], v);
    }
    // GL accepts 0..128 only; anything else would be an error and leave the
    // previous shininess in force.
    float s = std::isnan(shininess) ? 0.0f : std::clamp(shininess * 128.0f, 0.0f, 128.0f);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s);
}
