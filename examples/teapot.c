/*
 * teapot - a whole scene on the toolkit, written in C: a golden teapot
 * standing on a blue tile, turning while its switch is on.
 *
 * The switch "spin" starts and stops it, the scrollbar "size" scales it and
 * the key c gives it the next colour of a small palette. Everything else
 * (orbit, zoom, help on F1, Escape to quit) comes with the toolkit.
 */
#include <GL/glut.h>

#include <q4v.h>

#define NCOLOURS 6

static Color gold = {0.9f, 0.7f, 0.2f, 1};
static Color tile = {0.2f, 0.3f, 0.8f, 1};
static Color palette[NCOLOURS];
static int colour = -1; /* gold until c is first typed */

/* The controls write these directly; Draw reads them at every frame. */
static int SPIN = 1;
static double size = 1.0;
static double angle = 0; /* degrees about the vertical axis */

static void next_colour(void)
{
    colour = (colour + 1) % NCOLOURS;
}

static void Draw(void)
{
    q4v_Material(&tile, 0.3f, 0.7f, 0.1f, 0.1f, 1);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(-2, -2, 0);
    glVertex3d(2, -2, 0);
    glVertex3d(2, 2, 0);
    glVertex3d(-2, 2, 0);
    glEnd();

    glPushMatrix();
    glRotated(angle, 0, 0, 1);
    /* GLUT's teapot stands along +y with its base 0.75 * size below its
       origin; the scene's up is +z. */
    glTranslated(0, 0, 0.75 * size);
    glRotated(90, 1, 0, 0);
    q4v_Material(colour < 0 ? &gold : &palette[colour], 0.25f, 0.7f, 0.6f, 0.4f, 1);
    glutSolidTeapot(size);
    glPopMatrix();
}

static void Anim(void)
{
    if (SPIN) {
        angle += 1;
        if (angle >= 360) angle -= 360;
    }
}

int main(int argc, char **argv)
{
    Point3 target = {0, 0, 0.6};

    (void)argc;
    q4v_InitWindow(argv[0], 640, 480);
    q4v_SetCameraSpheric(-1.0, 0.45, 7, &target);
    q4v_SetLightPosition(3, -4, 6);
    q4v_FillColorMap(palette, NCOLOURS);

    q4v_CreateSwitch("spin", &SPIN, "turn the teapot");
    q4v_CreateScrollv_d("size", &size, 0.3, 1.6, 1.0, "size of the teapot");
    q4v_SetKeyAction('c', next_colour, "next colour");

    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(Anim);
    return q4v_MainStart();
}
