/*
 * curve - a Bezier curve editor on the toolkit, written in C: four control
 * points on the ground plane and the cubic curve they shape.
 *
 * Drag a control point with the left button to move it on the plane; the
 * point under the pointer is highlighted, and a heads-up line at the
 * bottom-left corner gives the curve's length. A drag that starts off the
 * points orbits the camera as usual. The key r puts the points back; the
 * switch "polygon" shows or hides the control polygon. Everything else
 * (zoom, help on F1, Escape to quit) comes with the toolkit.
 */
#include <GL/glut.h>
#include <math.h>
#include <stdio.h>

#include <q4v.h>

#define NPOINTS 4
#define STEPS 200

static const Point3 start[NPOINTS] = {{-3, -1, 0}, {-1, 2.5, 0}, {1, -2.5, 0}, {3, 1, 0}};
static Point3 points[NPOINTS];
static int hovered = 0; /* name of the point under the pointer, 0 for none */
static int dragged = 0; /* name of the point being dragged, 0 for none */
static int polygon = 1;

static void reset(void)
{
    int i;
    for (i = 0; i < NPOINTS; i++) points[i] = start[i];
}

static Point3 bezier(double t)
{
    double u = 1 - t;
    double b[NPOINTS] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    Point3 p = {0, 0, 0};
    int i;
    for (i = 0; i < NPOINTS; i++) {
        p.x += b[i] * points[i].x;
        p.y += b[i] * points[i].y;
        p.z += b[i] * points[i].z;
    }
    return p;
}

static double curve_length(void)
{
    double length = 0;
    Point3 a = bezier(0);
    int i;
    for (i = 1; i <= STEPS; i++) {
        Point3 b = bezier((double)i / STEPS);
        length +=
            sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        a = b;
    }
    return length;
}

/* Where the ray under the pointer meets the plane z = 0; 0 when it runs
   parallel to it or points away. */
static int on_plane(Point3 *at)
{
    Point3 o, d;
    double t;
    q4v_GetPointerRay(&o, &d);
    if (fabs(d.z) < 1e-9) return 0;
    t = -o.z / d.z;
    if (t < 0) return 0;
    at->x = o.x + t * d.x;
    at->y = o.y + t * d.y;
    at->z = 0;
    return 1;
}

static int Pointer(int phase, int button)
{
    Point3 at;
    switch (phase) {
    case Q4V_MOVE: hovered = q4v_GetPickName(); return 0;
    case Q4V_PRESS:
        if (button != Q4V_BUTTON_LEFT) return 0;
        dragged = q4v_GetPickName();
        return dragged != 0; /* a press on a point is ours, the rest orbits */
    case Q4V_DRAG:
        if (dragged && on_plane(&at)) points[dragged - 1] = at;
        return 0;
    case Q4V_RELEASE:
        hovered = dragged;
        dragged = 0;
        return 0;
    }
    return 0;
}

static void Draw(void)
{
    const Color ground = {0.25f, 0.3f, 0.35f, 1};
    const Color plain = {0.9f, 0.9f, 0.9f, 1};
    const Color lit = {1.0f, 0.6f, 0.1f, 1};
    int i;

    q4v_Material(&ground, 0.4f, 0.6f, 0.0f, 0.0f, 1);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(-5, -4, -0.01);
    glVertex3d(5, -4, -0.01);
    glVertex3d(5, 4, -0.01);
    glVertex3d(-5, 4, -0.01);
    glEnd();

    for (i = 0; i < NPOINTS; i++) {
        int name = i + 1;
        int picked = name == dragged || (!dragged && name == hovered);
        q4v_SetPickName(name);
        q4v_Material(picked ? &lit : &plain, 0.3f, 0.7f, 0.5f, 0.5f, 1);
        glPushMatrix();
        glTranslated(points[i].x, points[i].y, points[i].z);
        glutSolidSphere(picked ? 0.22 : 0.18, 24, 12);
        glPopMatrix();
    }
    q4v_SetPickName(0);

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    if (polygon) {
        glLineWidth(1);
        glColor3f(0.5f, 0.55f, 0.6f);
        glBegin(GL_LINE_STRIP);
        for (i = 0; i < NPOINTS; i++) glVertex3d(points[i].x, points[i].y, points[i].z + 0.01);
        glEnd();
    }
    glLineWidth(3);
    glColor3f(0.3f, 0.8f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (i = 0; i <= STEPS; i++) {
        Point3 p = bezier((double)i / STEPS);
        glVertex3d(p.x, p.y, p.z + 0.02);
    }
    glEnd();
    glPopAttrib();
}

/* The heads-up line, in window pixels at the bottom-left corner. */
static void Overlay(void)
{
    char line[64];
    snprintf(line, sizeof line, "length %.3f", curve_length());
    q4v_DrawTextAt(10, -10, line);
}

int main(int argc, char **argv)
{
    Point3 target = {0, 0, 0};

    (void)argc;
    reset();
    q4v_InitWindow(argv[0], 640, 480);
    q4v_SetCameraSpheric(-1.57, 0.9, 11, &target);
    q4v_CreateSwitch("polygon", &polygon, "show the control polygon");
    q4v_SetKeyAction('r', reset, "put the points back");
    q4v_SetPointerFunction(Pointer);
    q4v_SetOverlayFunction(Overlay);
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
