/*
 * showcase - a tour of what the viewer toolkit offers a program.
 *
 * An opaque red sphere pokes through a translucent green cube at the
 * origin; a teapot, a torus, a cone and an icosahedron can be shown or
 * hidden with the switches and are turned by the "ang" scrollbar; a ring of
 * 25 small cubes, coloured from the toolkit's colour map, turns and tumbles
 * on its own. The other scrollbars set the sphere's radius ("ray"), the
 * cube's opacity ("alf") and the material coefficients shared by every
 * object ("shin", "spec", "diff", "ambi").
 *
 * Keys:
 *   g   shift each primary colour towards the next (red to green, green to
 *       blue, blue to red)
 *   G   shift them back the other way
 *   c   print the camera's position, target and spherical coordinates on
 *       stderr
 * plus the keys and mouse gestures the toolkit handles itself (Escape quits).
 */
#include <cmath>
#include <cstdio>

#include <GL/glut.h>

#include "q4v.h"

static int FLAG_TEAPOT = 1;
static int FLAG_TORUS = 1;
static int FLAG_CONE = 1;
static int FLAG_ICOS = 1;

static double rayon = 0.66;
static double angle = 0;
static double alpha = 0.5;

static double shin = 0.5;
static double spec = 0.4;
static double diff = 0.3;
static double ambi = 0.2;

// The program never reads the fourth float: every material call passes its
// own alpha.
static Color rouge = {1, 0, 0, 0};
static Color vert = {0, 1, 0, 0};
static Color bleu = {0, 0, 1, 0};
static Color jaune = {1, 1, 0, 0};
static Color cyan = {0, 1, 1, 0};
static Color magenta = {1, 0, 1, 0};

// One colour per cube of the ring.
static Color colmap[25];

// Ring animation: W is the tumbling axis of each cube, b the angle that
// drives both the tumbling and the ring's own turn.
static double W[3] = {1, 2, 3};
static double b = 0.1;

static void material(const Color *c, double a)
{
    q4v_Material(c, (float)ambi, (float)diff, (float)spec, (float)shin, (float)a);
}

static void Dessin()
{
    // The sphere must be drawn before the cube so that it shows through the
    // cube's faces once those are blended over it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    material(&rouge, 1);
    glutSolidSphere(rayon, 40, 40);
    material(&vert, alpha);
    glutSolidCube(1);
    glDisable(GL_BLEND);

    if (FLAG_TEAPOT) {
        glPushMatrix();
        glTranslatef(0, 0, 1);
        glRotatef((float)angle, 0, 0, 1);
        glRotatef(90, 1, 0, 0);
        material(&bleu, 1);
        // GLUT's teapot is not wound consistently: culling would punch holes
        // in it. Culling stays on afterwards for every later shape.
        glDisable(GL_CULL_FACE);
        glutSolidTeapot(0.5);
        glEnable(GL_CULL_FACE);
        glPopMatrix();
    }

    if (FLAG_TORUS) {
        glPushMatrix();
        glTranslatef(0, 0, -1);
        glRotatef(-(float)angle, 0, 0, 1);
        glRotatef(45, 1, 0, 0);
        glScalef(0.5, 0.5, 0.5);
        material(&jaune, 1);
        glutSolidTorus(0.2, 1, 20, 40);
        glPopMatrix();
    }

    if (FLAG_CONE) {
        // Rotating before translating makes the cone circle the origin.
        glPushMatrix();
        glRotatef((float)angle, 0, 0, 1);
        glTranslatef(-2, 0, 0);
        glScalef(0.5, 0.5, 0.5);
        material(&cyan, 1);
        glutSolidCone(1, 1, 20, 20);
        glPopMatrix();
    }

    if (FLAG_ICOS) {
        // Translating first makes the icosahedron turn in place.
        glPushMatrix();
        glTranslatef(2, 0, 0);
        glRotatef((float)angle, 0, 0, 1);
        glScalef(0.5, 0.5, 0.5);
        material(&magenta, 1);
        glutSolidIcosahedron();
        glPopMatrix();
    }

    // Only the sign of W[2] matters for the ring's turn: GL normalises the
    // axis, so the ring flips direction whenever W[2] crosses zero.
    glPushMatrix();
    glRotatef((float)(-2 * b), 0, 0, (float)W[2]);
    for (int i = 0; i < 25; i++) {
        material(&colmap[i], 1);
        // Accumulates: cube i sits at 14.4 * (i + 1) degrees, the last one
        // closing the full turn.
        glRotatef(14.4f, 0, 0, 1);
        glPushMatrix();
        glTranslatef(1, 0, 0);
        glRotatef((float)(i * 14.4), 1, 0, 0);
        glRotatef((float)(20 * b), (float)W[0], (float)W[1], (float)W[2]);
        glutSolidCube(M_PI / 20);
        glPopMatrix();
    }
    glPopMatrix();
}

void Anim()
{
    static double pas = 0.1;

    b += pas;
    W[0] += pas;
    W[1] -= pas;
    W[2] += pas;
    // Strict bounds, and written so that a NaN leaves the direction alone.
    if (W[0] < -10 || W[0] > 10) pas = -pas;
}

// The colours are stored as floats but stepped in double: each press rounds
// once, so g then G lands back on the start within float rounding.
static void action1()
{
    rouge.r = (float)(rouge.r - 0.01);
    rouge.g = (float)(rouge.g + 0.01);
    vert.g = (float)(vert.g - 0.01);
    vert.b = (float)(vert.b + 0.01);
    bleu.b = (float)(bleu.b - 0.01);
    bleu.r = (float)(bleu.r + 0.01);
}

static void action2()
{
    rouge.r = (float)(rouge.r + 0.01);
    rouge.g = (float)(rouge.g - 0.01);
    vert.g = (float)(vert.g + 0.01);
    vert.b = (float)(vert.b - 0.01);
    bleu.b = (float)(bleu.b + 0.01);
    bleu.r = (float)(bleu.r - 0.01);
}

// The toolkit keeps its camera record up to date, so it is read in place at
// the moment the key is typed.
static void camera_info()
{
    Camera *cam = q4v_GetCamera();
    fprintf(stderr, "position (x:%lf,y:%lf,z:%lf)\n", cam->position->x, cam->position->y,
            cam->position->z);
    fprintf(stderr, "cible    (x:%lf,y:%lf,z:%lf)\n", cam->target->x, cam->target->y,
            cam->target->z);
    fprintf(stderr, "coord. spheriques (d:%lf,theta:%lf,phi:%lf)\n", cam->d, cam->theta, cam->phi);
}

static void Exit()
{
    fwrite("\nbye !\n", 1, 7, stdout);
    // The toolkit may end the process in ways that skip the stdio flush at
    // exit (a signal, for one); the farewell must not be lost.
    fflush(stdout);
}

int main(int argc, char **argv)
{
    (void)argc;
    Point3 target = {0, 0, 0};

    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetPerspective(40, 100, 1);
    q4v_SetCameraSpheric(M_PI / 4, M_PI / 4, 6, &target);

    q4v_SetLightAmbient(1, 1, 1);
    q4v_SetLightDiffuse(1, 1, 1);
    q4v_SetLightSpecular(1, 1, 1);
    q4v_SetLightPosition(10, 10, 10);
    q4v_SetLightDirection(0, 0, 0);

    q4v_CreateSwitch("teapot", &FLAG_TEAPOT, "affiche/masques la theiere  ");
    q4v_CreateSwitch("torus ", &FLAG_TORUS, "affiche/masques le tore     ");
    q4v_CreateSwitch("cone  ", &FLAG_CONE, "affiche/masques le cone     ");
    q4v_CreateSwitch("icos  ", &FLAG_ICOS, "affiche/masques l'icosahedre");

    q4v_SetScrollWidth(6);
    q4v_CreateScrollv_d("ray", &rayon, 0.1, 2.0, 1.0, "rayon sphere     ");
    q4v_CreateScrollv_d("ang", &angle, 0, 360, 1.0, "angle rotation   ");
    q4v_CreateScrollv_d("alf", &alpha, 0, 1, 1.0, "transparence cube");

    q4v_SetScrollWidth(4);
    q4v_CreateScrollh_d("shin", &shin, 0, 1, 1.0, "intensite lumiere brillance ");
    q4v_CreateScrollh_d("spec", &spec, 0, 1, 1.0, "intensite lumiere speculaire");
    q4v_CreateScrollh_d("diff", &diff, 0, 1, 1.0, "intensite lumiere diffuse   ");
    q4v_CreateScrollh_d("ambi", &ambi, 0, 1, 1.0, "intensite lumiere ambiante  ");

    q4v_SetKeyAction('g', action1, "variation de couleur");
    q4v_SetKeyAction('G', action2, "variation de couleur");
    q4v_SetKeyAction('c', camera_info, "pos./dir. de la camera => terminal");

    q4v_FillColorMap(colmap, 25);

    q4v_SetExitFunction(Exit);
    q4v_SetDrawFunction(Dessin);
    q4v_SetAnimFunction(Anim);

    return q4v_MainStart();
}
