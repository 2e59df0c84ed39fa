/*
 * buffers_probe - a window asked for with q4v_SetWindowBuffers, and a draw
 * function that counts on those buffers being cleared at every frame.
 *
 *   stencil      the left half of the window is marked in the stencil
 *                buffer (incremented) and a red square drawn where the mark
 *                is exactly 1: red in every frame only if the stencil
 *                buffer starts each frame cleared
 *   accum        a grey square (0.4) added to the accumulation buffer at
 *                half weight and returned: 0.2 in every frame only if the
 *                accumulation buffer starts each frame cleared
 *   multisample  asks for multisampling
 *   late         asks for a stencil buffer after q4v_InitWindow
 *   unknown      asks with bits that name no buffer
 *
 * The first frame prints "buffers stencil=S accum=A samples=N", the bits
 * the window has.
 */
#include <GL/glut.h>

#include <cstdio>
#include <cstring>

#include "q4v.h"

namespace {

const char *mode = "stencil";

void square(double x0, double y0, double x1, double y1) {
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

void print_buffers() {
    GLint stencil = 0, accum = 0, samples = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    std::printf("buffers stencil=%d accum=%d samples=%d\n", stencil, accum, samples);
    std::fflush(stdout);
}

void Draw() {
    static bool printed = false;
    if (!printed) print_buffers();
    printed = true;
    // In window coordinates, unlit.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (std::strcmp(mode, "accum") == 0) {
        glColor3f(0.4f, 0.4f, 0.4f);
        square(0.25, 0.25, 0.75, 0.75);
        glAccum(GL_ACCUM, 0.5f);
        glAccum(GL_RETURN, 1.0f);
    } else {
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        square(0, 0, 0.5, 1);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, 1, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glColor3f(1, 0, 0);
        square(0.1, 0.1, 0.9, 0.9);
        glDisable(GL_STENCIL_TEST);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) mode = argv[1];
    if (std::strcmp(mode, "stencil") == 0) q4v_SetWindowBuffers(Q4V_STENCIL);
    if (std::strcmp(mode, "accum") == 0) q4v_SetWindowBuffers(Q4V_ACCUM);
    if (std::strcmp(mode, "multisample") == 0) q4v_SetWindowBuffers(Q4V_MULTISAMPLE);
    if (std::strcmp(mode, "unknown") == 0) q4v_SetWindowBuffers(Q4V_STENCIL | 0x30);
    q4v_InitWindow(argv[0], 320, 240);
    if (std::strcmp(mode, "late") == 0) q4v_SetWindowBuffers(Q4V_STENCIL);
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
