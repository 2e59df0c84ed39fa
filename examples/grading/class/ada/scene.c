/*
 * scene - the model solution of a small exercise: a red ball resting on a
 * blue tile, a yellow cone for a hat, lit from above and to the front.
 *
 * The scrollbar "radius" sizes the ball (the hat stays on top of it), the
 * switch "hat" shows or hides the cone, and "hue" colours the ball.
 */
#include <GL/glut.h>

#include <q4v.h>

static double radius = 1.0;
static int HAT = 1;
static Color ball = {0.85f, 0.15f, 0.1f, 1};
static const Color tile = {0.2f, 0.3f, 0.8f, 1};
static const Color straw = {0.95f, 0.8f, 0.2f, 1};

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
    glTranslated(0, 0, radius);
    q4v_Material(&ball, 0.25f, 0.7f, 0.6f, 0.4f, 1);
    glutSolidSphere(radius, 40, 24);
    if (HAT) {
        glTranslated(0, 0, 0.8 * radius);
        q4v_Material(&straw, 0.25f, 0.7f, 0.3f, 0.2f, 1);
        glutSolidCone(0.5 * radius, 0.9 * radius, 24, 3);
    }
    glPopMatrix();
}

int main(int argc, char **argv)
{
    Point3 target = {0, 0, 1};

    (void)argc;
    q4v_InitWindow(argv[0], 480, 360);
    q4v_SetCameraSpheric(-1.2, 0.5, 8, &target);
    q4v_SetLightPosition(2, -3, 6);
    q4v_SetBackground(0.1f, 0.12f, 0.15f);

    q4v_CreateScrollv_d("radius", &radius, 0.3, 1.5, 1.0, "size of the ball");
    q4v_CreateSwitch("hat", &HAT, "show the hat");
    q4v_CreateColor("hue", &ball, "colour of the ball");

    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
