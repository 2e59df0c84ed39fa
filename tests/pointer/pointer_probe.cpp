/*
 * pointer_probe - a small program for the windowed tests of the pointer in
 * the scene, picking by name, drawing on top and keys held: three named
 * spheres and an unnamed floor, seen from a fixed camera.
 *
 *   sphere 1  centre (0, 0, 0),    radius 1, red
 *   sphere 2  centre (2.5, 0, 0),  radius 0.7, green
 *   sphere 3  centre (1.84, -1.73, 1.29), radius 0.6, blue, drawn before
 *             sphere 1 and hiding part of it
 *   floor     unnamed, z = -1.5, 10 x 10
 *
 * Arguments (any number):
 *   claim=all|none|odd  what the pointer function answers for presses (all:
 *                       every one, odd: the 1st, 3rd, ...; default none)
 *   nopointer           no pointer function (the click function only)
 *   state=textured      the draw function draws with a texture, blending and
 *                       alpha test on, as a program of its own might
 *   overlay             an overlay function: a green rectangle from (20, 30)
 *                       to (60, 50) and the text "HUD 42" at (-10, -10), and
 *                       "TOP" at (10, 70) from the draw function
 *   keys                an anim function that prints each change of
 *                       q4v_IsKeyDown('w') and of the Left arrow
 *   many=N              N more small named spheres (names 100.., 16 slices
 *                       each), for timing
 *   nulls               the pointer function also makes each pointer query
 *                       with a null pointer, at every press
 *   again               the draw function prints "drawn N" for its N-th run and
 *                       asks for the next frame until it has drawn 120; the
 *                       key q asks for a frame fifty times over
 *   tall                a window of 768 x 1000 (room for the whole help)
 *   light               the pointer function asks for the name and the point
 *                       under the pointer at presses only, the click function
 *                       never, and the spheres are coarser (for storms)
 * Lines on stdout:
 *   pointer phase=P button=B pixel=X,Y name=N point=X,Y,Z|none
 *           ray=OX,OY,OZ,DX,DY,DZ pick_us=T
 *   click name=N pixel=X,Y point=X,Y,Z|none
 *   camera THETA PHI D TX TY TZ   (key p)
 *   key w down|up, key left down|up, action w N
 */
#include <GL/glut.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "q4v.h"

static int claim = 0;  // 0 none, 1 all, 2 odd
static int presses = 0;
static int textured = 0, many = 0, light = 0, again = 0, drawn = 0, nulls = 0;
static int w_down = 0, left_down = 0, w_actions = 0;
static GLuint texture = 0;

static void sphere(int name, double x, double y, double z, double r, float red, float green,
                   float blue, int slices = 96) {
    Color c = {red, green, blue, 0.6f};
    q4v_Material(&c, 0.4f, 0.8f, 0.2f, 0.3f, textured ? 0.6f : 1.0f);
    q4v_SetPickName(name);
    glPushMatrix();
    glTranslated(x, y, z);
    if (light) slices = 24;
    glutSolidSphere(r, slices, slices / 2);
    glPopMatrix();
}

static void Draw(void) {
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.1f);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    q4v_SetPickName(0);
    Color grey = {0.5f, 0.5f, 0.5f, 1};
    q4v_Material(&grey, 0.4f, 0.6f, 0.0f, 0.0f, 1);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-5, -5, -1.5f);
    glVertex3f(5, -5, -1.5f);
    glVertex3f(5, 5, -1.5f);
    glVertex3f(-5, 5, -1.5f);
    glEnd();
    sphere(3, 1.84, -1.73, 1.29, 0.6, 0.2f, 0.3f, 1.0f);
    sphere(1, 0, 0, 0, 1.0, 1.0f, 0.2f, 0.2f);
    sphere(2, 2.5, 0, 0, 0.7, 0.2f, 1.0f, 0.2f);
    for (int i = 0; i < many; i++)
        sphere(100 + i, -4 + (i % 40) * 0.2, 4, -1.0 + (i / 40) * 0.2, 0.08, 1, 1, 0, 16);
    q4v_SetPickName(0);
    if (again) {
        std::printf("drawn %d\n", ++drawn);
        std::fflush(stdout);
        if (drawn < 120) q4v_RequestFrame();
    }
    if (textured) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }
}

static void print_point(const char *what, int hit, const Point3 &p) {
    if (hit)
        std::printf(" %s=%.9g,%.9g,%.9g", what, p.x, p.y, p.z);
    else
        std::printf(" %s=none", what);
}

static int Pointer(int phase, int button) {
    bool ask = !light || phase == Q4V_PRESS;
    auto t0 = std::chrono::steady_clock::now();
    int name = ask ? q4v_GetPickName() : -1;
    auto t1 = std::chrono::steady_clock::now();
    Point3 p = {0, 0, 0}, o = {0, 0, 0}, d = {0, 0, 0};
    int hit = ask ? q4v_GetPointerPoint(&p) : 0;
    q4v_GetPointerRay(&o, &d);
    int x = -1, y = -1;
    q4v_GetPointerPixel(&x, &y);
    std::printf("pointer phase=%d button=%d pixel=%d,%d name=%d", phase, button, x, y, name);
    print_point("point", hit, p);
    std::printf(" ray=%.12g,%.12g,%.12g,%.12g,%.12g,%.12g pick_us=%.1f\n", o.x, o.y, o.z, d.x, d.y,
                d.z, std::chrono::duration<double, std::micro>(t1 - t0).count());
    std::fflush(stdout);
    if (phase != Q4V_PRESS) return 0;
    if (nulls) {
        q4v_GetPointerRay(NULL, &d);
        q4v_GetPointerRay(&o, NULL);
        q4v_GetPointerPoint(NULL);
        q4v_GetPointerPixel(NULL, &y);
    }
    ++presses;
    return claim == 1 || (claim == 2 && presses % 2 == 1);
}

static void Click(void) {
    int x = -1, y = -1;
    q4v_GetPointerPixel(&x, &y);
    Point3 p = {0, 0, 0};
    int hit = q4v_GetPointerPoint(&p);
    std::printf("click name=%d pixel=%d,%d", light ? -1 : q4v_GetPickName(), x, y);
    print_point("point", hit, p);
    std::printf("\n");
    std::fflush(stdout);
}

static void Overlay(void) {
    glColor3f(0, 1, 0);
    glRecti(20, 30, 60, 50);
    q4v_DrawTextAt(-10, -10, "HUD 42");
}

static void DrawWithText(void) {
    Draw();
    q4v_DrawTextAt(10, 70, "TOP");
}

static void Anim(void) {
    int w = q4v_IsKeyDown('w'), left = q4v_IsKeyDown(Q4V_SPECIAL(Q4V_KEY_LEFT));
    if (w != w_down) std::printf("key w %s\n", w ? "down" : "up");
    if (left != left_down) std::printf("key left %s\n", left ? "down" : "up");
    w_down = w;
    left_down = left;
    std::fflush(stdout);
}

static void CountW(void) {
    std::printf("action w %d\n", ++w_actions);
    std::fflush(stdout);
}

static void PrintCamera(void) {
    Camera *c = q4v_GetCamera();
    std::printf("camera %.17g %.17g %.17g %.17g %.17g %.17g\n", c->theta, c->phi, c->d,
                c->target->x, c->target->y, c->target->z);
    std::fflush(stdout);
}

static void AskMany(void) {
    for (int i = 0; i < 50; i++) q4v_RequestFrame();
}

static void Init(void) {
    // A checkerboard whose dark squares are nearly transparent.
    unsigned char pixels[8 * 8 * 4];
    for (int i = 0; i < 64; i++) {
        int on = ((i % 8) + (i / 8)) % 2;
        unsigned char *p = pixels + 4 * i;
        p[0] = p[1] = p[2] = on ? 255 : 40;
        p[3] = on ? 255 : 120;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

int main(int argc, char **argv) {
    int pointer = 1, overlay = 0, keys = 0, height = 512;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "claim=all")) claim = 1;
        if (!std::strcmp(argv[i], "claim=odd")) claim = 2;
        if (!std::strcmp(argv[i], "nopointer")) pointer = 0;
        if (!std::strcmp(argv[i], "state=textured")) textured = 1;
        if (!std::strcmp(argv[i], "overlay")) overlay = 1;
        if (!std::strcmp(argv[i], "keys")) keys = 1;
        if (!std::strcmp(argv[i], "light")) light = 1;
        if (!std::strcmp(argv[i], "again")) again = 1;
        if (!std::strcmp(argv[i], "nulls")) nulls = 1;
        if (!std::strcmp(argv[i], "tall")) height = 1000;
        std::sscanf(argv[i], "many=%d", &many);
    }
    q4v_InitWindow(argv[0], 768, height);
    Point3 target = {0.5, 0.5, 0};
    q4v_SetCameraSpheric(-1.2, 0.5, 9, &target);
    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(overlay ? DrawWithText : Draw);
    if (pointer) q4v_SetPointerFunction(Pointer);
    q4v_SetClickFunction(Click);
    if (overlay) q4v_SetOverlayFunction(Overlay);
    if (keys) {
        q4v_SetAnimFunction(Anim);
        q4v_SetKeyAction('w', CountW, "count the presses of w");
    }
    q4v_SetKeyAction('p', PrintCamera, "print the camera exactly");
    if (again) q4v_SetKeyAction('q', AskMany, "ask for a frame fifty times");
    return q4v_MainStart();
}
