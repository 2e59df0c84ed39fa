/*
 * viewer_probe - a small program for the viewer's own windowed tests: a
 * scene with a moving part, one control of each kind and two key actions.
 * Everything it does is reported on stdout, so a test can read back what a
 * control wrote or whether a key reached the program.
 *
 * With the ball shows a strip of twelve squares at the bottom of the window,
 * unlit, that spell the step count in binary (lowest bit on the left, white
 * for one, grey for zero), so every picture tells which step it shows.
 *
 * Controls: the switch "mobile" shows the orbiting ball; the vertical
 * scrollbar "taille" sizes the cube, the horizontal one "hauteur" raises the
 * ball, the vertical int scrollbar "nombre" sets the ball's tessellation.
 * Keys: p prints every variable; the marker key prints "marker".
 *
 * Arguments: "key=C" makes C the marker key instead of m ("key=space" for a
 * blank); "still" starts with the ball hidden, so the picture holds still
 * while the animation runs on.
 */
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "q4v.h"

static int FLAG_MOBILE = 1;
static int slow_key = 0; /* "slow": the s key makes every frame take 200 ms, or no longer */
static int slow_ms = 0;
static double taille = 1.0;
static double hauteur = 0.25;
static int nombre = 50;
static long pas = 0;  // animation steps so far
static char marker_key = 'm';

// The step count, drawn over the scene in window pixels.
static void draw_steps(void) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, vp[2], 0, vp[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    double x0 = vp[2] / 2.0 - 72;
    for (int bit = 0; bit < 12; bit++) {
        double g = (pas >> bit) & 1 ? 1.0 : 0.3;
        glColor3d(g, g, g);
        double x = x0 + bit * 12;
        glBegin(GL_QUADS);
        glVertex2d(x, 6);
        glVertex2d(x + 8, 6);
        glVertex2d(x + 8, 14);
        glVertex2d(x, 14);
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

static void Draw(void) {
    if (slow_ms) usleep(slow_ms * 1000);
    Color orange = {1.0f, 0.55f, 0.1f, 1};
    Color bleu = {0.2f, 0.4f, 1.0f, 1};
    Color vert = {0.2f, 0.9f, 0.3f, 1};

    glPushMatrix();
    glScalef(taille, taille, taille);
    q4v_Material(&orange, 0.3f, 0.7f, 0.3f, 0.3f, 1);
    glutSolidCube(1.5);
    glPopMatrix();

    // A cone along +x makes every view of the scene tell its side.
    glPushMatrix();
    glTranslatef(1.2f, 0, 0);
    glRotatef(90, 0, 1, 0);
    q4v_Material(&vert, 0.3f, 0.7f, 0.3f, 0.3f, 1);
    glutSolidCone(0.4, 1.2, 24, 4);
    glPopMatrix();

    if (FLAG_MOBILE) {
        // Angle from the step count alone, so one step always draws the same.
        double a = (pas % 120) * 3.0 * M_PI / 180.0;
        glPushMatrix();
        glTranslated(2.6 * std::cos(a), 2.6 * std::sin(a), hauteur);
        q4v_Material(&bleu, 0.3f, 0.7f, 0.5f, 0.5f, 1);
        glutSolidSphere(0.45, nombre < 3 ? 3 : nombre, nombre < 3 ? 3 : nombre);
        glPopMatrix();
        draw_steps();
    }
}

static void Anim(void) { ++pas; }

static void print_vars(void) {
    std::printf("vars mobile=%d taille=%.17g hauteur=%.17g nombre=%d pas=%ld\n", FLAG_MOBILE,
                taille, hauteur, nombre, pas);
    std::fflush(stdout);
}

static void toggle_slow(void) { slow_ms = slow_ms ? 0 : 200; }

static void marker(void) {
    std::printf("marker\n");
    std::fflush(stdout);
}

static void Exit(void) {
    std::printf("exit pas=%ld\n", pas);
    std::fflush(stdout);
}

int main(int argc, char **argv) {
    Point3 cible = {0, 0, 0};

    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "key=space") == 0)
            marker_key = ' ';
        else if (std::strncmp(argv[i], "key=", 4) == 0 && argv[i][4])
            marker_key = argv[i][4];
        else if (std::strcmp(argv[i], "still") == 0)
            FLAG_MOBILE = 0;
        else if (std::strcmp(argv[i], "slow") == 0)
            slow_key = 1;
    }

    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetPerspective(40, 100, 1);
    q4v_SetCameraSpheric(0.6, 0.45, 9, &cible);
    q4v_CreateSwitch("mobile", &FLAG_MOBILE, "montrer la boule");
    q4v_CreateScrollv_d("taille", &taille, 0.5, 2.0, 1.0, "taille du cube");
    q4v_CreateScrollv_i("nombre", &nombre, 0, 200, 1.0, "facettes");
    q4v_CreateScrollh_d("hauteur", &hauteur, -1.0, 3.0, 2.0, "hauteur de la boule");
    q4v_SetKeyAction('p', print_vars, "print every variable");
    q4v_SetKeyAction(marker_key, marker, "print a marker");
    if (slow_key) q4v_SetKeyAction('s', toggle_slow, "slow frames, or not");
    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(Anim);
    q4v_SetExitFunction(Exit);
    return q4v_MainStart();
}
