/*
 * framing_probe - a scene for the tests of framing, pivots, flights, the
 * orientation aids and the stored views: one orange cube, lit by a
 * directional light so that it shades the same at every size.
 *
 * Arguments: "scale=S" draws a cube of side S centred at (0, 20 S, 0), off
 * the camera's view (the default is a cube of side 2 at the origin, in
 * view); "tiny=S" draws a cube of side S at the origin, in view; "empty"
 * draws nothing at all; "click" prints each click as
 * "click X Y Z" (the scene point under it) or "click background", and labels
 * the top face's centre (0, 0, 1) "top"; "take" binds F8, F9 and F10 to the
 * program, each printing "program F8" and so on; "arrows" binds the four
 * arrows, PageUp and PageDown to the program, each printing "program key". The camera looks at the
 * origin from theta 0.6, phi 0.45, distance 10; no perspective is set, so
 * the toolkit's defaults hold.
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
static int label = 0;

static void Draw(void) {
    if (empty) return;
    Color orange = {1.0f, 0.55f, 0.1f, 1};
    glPushMatrix();
    glTranslated(0, offset_y, 0);
    glScaled(side, side, side);
    q4v_Material(&orange, 0.3f, 0.8f, 0.2f, 0.3f, 1);
    glutSolidCube(1.0);
    glPopMatrix();
    if (label) {
        Point3 top = {0, 0, 1};
        q4v_DrawText(&top, "top");
    }
}

static void clicked(void) {
    Point3 p;
    if (q4v_GetClickPoint(&p))
        std::printf("click %.9g %.9g %.9g\n", p.x, p.y, p.z);
    else
        std::printf("click background\n");
    std::fflush(stdout);
}

static void said(const char *what) {
    std::printf("program %s\n", what);
    std::fflush(stdout);
}
static void f8(void) { said("F8"); }
static void f9(void) { said("F9"); }
static void f10(void) { said("F10"); }

static void program_key(void) { said("key"); }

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
        } else if (std::strncmp(argv[i], "tiny=", 5) == 0) {
            side = std::strtod(argv[i] + 5, nullptr);
        } else if (std::strcmp(argv[i], "empty") == 0) {
            empty = 1;
        } else if (std::strcmp(argv[i], "click") == 0) {
            label = 1;
        }
    }
    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetCameraSpheric(0.6, 0.45, 10, &cible);
    q4v_SetLightDirection(-0.4f, -0.3f, -1.0f);
    q4v_SetKeyAction('3', digit, "print a digit");
    q4v_SetDrawFunction(Draw);
    if (label) q4v_SetClickFunction(clicked);
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "arrows") != 0) continue;
        const int keys[] = {Q4V_KEY_LEFT, Q4V_KEY_RIGHT,   Q4V_KEY_UP,
                            Q4V_KEY_DOWN, Q4V_KEY_PAGE_UP, Q4V_KEY_PAGE_DOWN};
        for (int k : keys) q4v_SetSpecialKeyAction(k, program_key, "the program's own");
    }
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "take") != 0) continue;
        /* Greek help texts: the help must show them, not marks. */
        q4v_SetSpecialKeyAction(Q4V_KEY_F8, f8, "θέα αλλιώς");
        q4v_SetSpecialKeyAction(Q4V_KEY_F9, f9, "program nine");
        q4v_SetSpecialKeyAction(Q4V_KEY_F10, f10, "program ten");
    }
    return q4v_MainStart();
}
