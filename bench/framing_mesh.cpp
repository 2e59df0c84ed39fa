/*
 * framing_mesh - a scene for timing F8: a square surface of about V vertices
 * sent as separate triangles in one glBegin(GL_TRIANGLES), around the
 * camera's target, drawn with the toolkit (no controls).
 *   framing_mesh V
 * The first draw prints "ready" on stdout, each frame whose camera has left
 * the opening one "framed", and each that is back at it "home", so that a
 * driver knows when to press F8 (or Home) and when it took effect; each run
 * of the draw function under the toolkit's measuring shader prints
 * "measured T ms", its time to the end of GL's work.
 */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "q4v.h"

static int side = 10;  // cells along each edge; 6 vertices a cell
static double start_d = 0.0;
static int away = 0, ready = 0;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void Draw(void) {
    // A shader bound while drawing is the toolkit's measuring run: timed.
    GLint measuring = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &measuring);
    double t0 = now_ms();
    Color grey = {0.7f, 0.7f, 0.75f, 1};
    double step = 8.0 / side;
    q4v_Material(&grey, 0.3f, 0.8f, 0.2f, 0.3f, 1);
    glNormal3f(0, 0, 1);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < side; i++) {
        double x0 = -4 + i * step, x1 = x0 + step;
        for (int j = 0; j < side; j++) {
            double y0 = -4 + j * step, y1 = y0 + step;
            double z = 0.3 * std::sin(x0) * std::cos(y0);
            glVertex3d(x0, y0, z);
            glVertex3d(x1, y0, z);
            glVertex3d(x1, y1, z);
            glVertex3d(x0, y0, z);
            glVertex3d(x1, y1, z);
            glVertex3d(x0, y1, z);
        }
    }
    glEnd();
    if (measuring) {
        glFinish();
        std::printf("measured %.1f ms\n", now_ms() - t0);
        std::fflush(stdout);
    }
    if (!ready) {
        ready = 1;
        std::printf("ready\n");
        std::fflush(stdout);
    }
    double d = q4v_GetCamera()->d;
    if (away != (d != start_d)) {
        away = d != start_d;
        std::printf(away ? "framed\n" : "home\n");
        std::fflush(stdout);
    }
}

int main(int argc, char **argv) {
    Point3 target = {0, 0, 0};
    long vertices = argc > 1 ? std::atol(argv[1]) : 600;
    side = (int)std::lround(std::sqrt(vertices / 6.0));
    if (side < 1) side = 1;
    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetCameraSpheric(0.6, 0.7, 30, &target);
    start_d = q4v_GetCamera()->d;
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
