/*
 * unlit - a GLUT-style demo ported to the toolkit: a colour cube and its
 * colour wheel, unlit, each vertex with its own colour.
 *
 * As a GLUT program it cleared to white with glClearColor in its display
 * function, set up its projection in a reshape function and turned the
 * cube with the mouse. Here the toolkit clears every frame to its
 * background, so the colour is set once with q4v_SetBackground; the
 * projection and the window's size are the toolkit's (q4v_SetPerspective
 * if the defaults do not suit); the mouse orbits the camera by itself, and
 * what the program wants of a click goes into a click function. The
 * toolkit turns lighting on for every frame, so an unlit scene turns it off
 * at the start of its draw function (and the toolkit's labels and controls
 * are not affected by what it leaves).
 */
#include <GL/glut.h>
#include <math.h>
#include <stdio.h>

#include <q4v.h>

static void corner(int x, int y, int z)
{
    glColor3f((float)x, (float)y, (float)z);
    glVertex3d(x - 0.5, y - 0.5, z);
}

static void Draw(void)
{
    static const int faces[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
    };
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; f++)
        for (int v = 0; v < 4; v++) corner(faces[f][v][0], faces[f][v][1], faces[f][v][2]);
    glEnd();

    /* The hue circle on the ground around it, grey at the centre. */
    glBegin(GL_TRIANGLE_FAN);
    glColor3f(0.5f, 0.5f, 0.5f);
    glVertex3d(0, 0, 0);
    for (int i = 0; i <= 36; i++) {
        double a = i * 2 * 3.14159265358979 / 36, h = fmod(i * 10.0 / 60.0, 6.0);
        double x = 1 - fabs(fmod(h, 2.0) - 1);
        double r = 0, g = 0, b = 0;
        if (h < 1)
            r = 1, g = x;
        else if (h < 2)
            r = x, g = 1;
        else if (h < 3)
            g = 1, b = x;
        else if (h < 4)
            g = x, b = 1;
        else if (h < 5)
            r = x, b = 1;
        else
            r = 1, b = x;
        glColor3d(r, g, b);
        glVertex3d(2.5 * cos(a), 2.5 * sin(a), 0);
    }
    glEnd();
}

static void clicked(void)
{
    Point3 p;
    if (q4v_GetClickPoint(&p)) printf("unlit: clicked at %.2f %.2f %.2f\n", p.x, p.y, p.z);
    fflush(stdout);
}

int main(int argc, char **argv)
{
    Point3 target = {0, 0, 0.5};
    (void)argc;
    q4v_InitWindow(argv[0], 640, 480);
    q4v_SetBackground(0.95f, 0.95f, 0.95f);
    q4v_SetCameraSpheric(0.7, 0.6, 7, &target);
    q4v_SetDrawFunction(Draw);
    q4v_SetClickFunction(clicked);
    return q4v_MainStart();
}
