// Recording fakes of the GL and GLUT calls the programs make, for tests that
// compile a program's source without a display or a GL library. Each call is
// logged with the modelview matrix, the front material and the switches a
// real GL would hold at that moment; misuse a real GL would flag (a pop on
// an empty stack, a push past the 32 entries GL guarantees, matrix or state
// calls inside glBegin/glEnd, a shininess outside 0..128) is collected as an
// error.
#pragma once

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "gl_model.h"

namespace glfake {

using glmodel::Mat;

// A face's material, starting from GL's defaults.
struct Mtl {
    std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1.0f};
    std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
    bool operator==(const Mtl &o) const {
        return ambient == o.ambient && diffuse == o.diffuse && specular == o.specular &&
               shininess == o.shininess;
    }
};

// One logged call.
struct Ev {
    std::string fn;
    std::vector<double> a;    // the numeric arguments, in order
    const void *p = nullptr;  // a pointer argument, where the call has one
    Mat m;                    // modelview when the call was made
    Mtl mtl;                  // front material when the call was made
    bool blend = false, cull = false;
    int depth = 0;  // matrix stack depth below the current matrix
};

struct GlState {
    Mat cur = glmodel::identity();
    std::vector<Mat> stack;
    int max_depth = 0;
    Mtl front, back;
    bool blend = false, cull = false;
    GLenum bsrc = GL_ONE, bdst = GL_ZERO;
    bool in_begin = false;
    std::vector<Ev> evs;
    std::vector<std::string> errors;
};

extern GlState gs;

// A fresh GL state whose modelview matrix is `start`.
void reset(const Mat &start = glmodel::identity());

// Logs a call that is not GL's (a fake of the toolkit, say) in order with
// the GL calls, with the state of the moment.
void log_call(const char *fn, std::vector<double> a = {}, const void *p = nullptr);

}  // namespace glfake
