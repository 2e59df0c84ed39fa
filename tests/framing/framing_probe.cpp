/*
 * framing_probe - a scene for the tests of framing, pivots, flights, the
 * orientation aids and the stored views: one orange cube, lit by a
 * directional light so that it shades the same at every size.
 *
 * Arguments: "scale=S" draws a cube of side S centred at (0, 20 S, 0), off
 * the camera's view (the default is a cube of side 2 at the origin, in
 * view); "empty" draws nothing at all. The camera looks at the origin from
 * theta 0.6, phi 0.45, distance 10; no perspective is set, so the toolkit's
 * defaults hold.
 * Keys: 3 prints "digit 3".
 */
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "q4v.h"

static double side = 2.0;
static double offset_y = 0.0;
static int empty = 0;

static void Draw(void) {
    if (empty) return;
    Color orange = {1.0f, 0.55f, 0.1f, 1};
    glPushMatrix();
    glTranslated(0, offset_y, 0);
    glScaled(side, side, side);
    q4v_Material(&orange, 0.3f, 0.8f, 0.2f, 0.3f, 1);
    glutSolidCube(1.0);
    glPopMatrix();
}

static void digit(void) {
    std::printf("digit 3\n");
    std::fflush(stdout);
}

int main(int argc, char **argv) {
    Point3 cible = {0, 0, 0};
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "scale=", 6) == 0) {
            side = std::strtod(argv[i] + 6, nullptr);
            offset_y = 20 * side;
        } else if (std::strcmp(argv[i], "empty") == 0) {
            empty = 1;
        }
    }
    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetCameraSpheric(0.6, 0.45, 10, &cible);
    q4v_SetLightDirection(-0.4f, -0.3f, -1.0f);
    q4v_SetKeyAction('3', digit, "print a digit");
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
