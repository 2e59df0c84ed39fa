/*
 * lists - a GLUT-style demo ported to the toolkit: six coloured gears built
 * once into display lists, turning together.
 *
 * As a GLUT program it would have made its lists in main after
 * glutCreateWindow, turned the gears in an idle function and drawn them in
 * a display function that also cleared the window and placed the camera.
 * Here the lists are made in the init function (the GL context is current
 * there), under names from glGenLists, never picked by hand; the anim
 * function turns them by the clock; the draw function only draws. Keys
 * that GLUT's keyboard function handled become key actions: s starts and
 * stops the turn.
 */
#include <GL/glut.h>
#include <math.h>

#include <q4v.h>

#define NGEARS 6
#define PI 3.14159265358979

static GLuint first_list; /* NGEARS lists from glGenLists */
static double angle = 0;  /* degrees */
static int turning = 1;
static double turn_start = 0, turn_from = 0;

/* A flat gear of `teeth` teeth in the xy plane, `width` thick, centred on
   the origin: the classic demo's shape, faces and tooth sides. */
static void gear(double inner, double outer, double width, int teeth, double tooth)
{
    double da = 2 * PI / teeth / 4;
    double r1 = outer - tooth / 2, r2 = outer + tooth / 2;
    int i;
    for (int side = -1; side <= 1; side += 2) {
        glNormal3d(0, 0, side);
        glBegin(GL_QUAD_STRIP);
        for (i = 0; i <= teeth; i++) {
            double a = i * 2 * PI / teeth;
            glVertex3d(inner * cos(a), inner * sin(a), side * width / 2);
            glVertex3d(r1 * cos(a), r1 * sin(a), side * width / 2);
            glVertex3d(inner * cos(a), inner * sin(a), side * width / 2);
            glVertex3d(r1 * cos(a + 3 * da), r1 * sin(a + 3 * da), side * width / 2);
        }
        glEnd();
        glBegin(GL_QUADS);
        for (i = 0; i < teeth; i++) {
            double a = i * 2 * PI / teeth;
            glVertex3d(r1 * cos(a), r1 * sin(a), side * width / 2);
            glVertex3d(r2 * cos(a + da), r2 * sin(a + da), side * width / 2);
            glVertex3d(r2 * cos(a + 2 * da), r2 * sin(a + 2 * da), side * width / 2);
            glVertex3d(r1 * cos(a + 3 * da), r1 * sin(a + 3 * da), side * width / 2);
        }
        glEnd();
    }
    /* The outside: tooth after tooth. */
    glBegin(GL_QUAD_STRIP);
    for (i = 0; i < teeth; i++) {
        double a = i * 2 * PI / teeth;
        double steps[4] = {a, a + da, a + 2 * da, a + 3 * da};
        double radii[4] = {r1, r2, r2, r1};
        for (int k = 0; k < 4; k++) {
            glNormal3d(cos(steps[k]), sin(steps[k]), 0);
            glVertex3d(radii[k] * cos(steps[k]), radii[k] * sin(steps[k]), width / 2);
            glVertex3d(radii[k] * cos(steps[k]), radii[k] * sin(steps[k]), -width / 2);
        }
    }
    glNormal3d(1, 0, 0);
    glVertex3d(r1, 0, width / 2);
    glVertex3d(r1, 0, -width / 2);
    glEnd();
}

static void Init(void)
{
    Color colours[NGEARS];
    q4v_FillColorMap(colours, NGEARS);
    first_list = glGenLists(NGEARS);
    for (int i = 0; i < NGEARS; i++) {
        glNewList(first_list + i, GL_COMPILE);
        q4v_Material(&colours[i], 0.25f, 0.75f, 0.5f, 0.3f, 1);
        gear(0.3, 1.0, 0.4, 12 + 2 * i, 0.25);
        glEndList();
    }
}

static void Draw(void)
{
    for (int i = 0; i < NGEARS; i++) {
        double a = i * 2 * PI / NGEARS;
        glPushMatrix();
        glTranslated(2.6 * cos(a), 2.6 * sin(a), 0);
        glRotated((i % 2 ? -1 : 1) * angle, 0, 0, 1);
        glCallList(first_list + i);
        glPopMatrix();
    }
}

static void Anim(void)
{
    if (turning) angle = turn_from + 45 * (q4v_GetTime() - turn_start);
}

static void start_stop(void)
{
    turning = !turning;
    turn_from = angle;
    turn_start = q4v_GetTime();
}

int main(int argc, char **argv)
{
    (void)argc;
    q4v_InitWindow(argv[0], 640, 480);
    q4v_SetCameraSpheric(-1.2, 0.8, 9, NULL);
    q4v_SetBackground(0.12f, 0.12f, 0.14f);
    q4v_SetKeyAction('s', start_stop, "start or stop the gears");
    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(Anim);
    return q4v_MainStart();
}
