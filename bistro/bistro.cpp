/*
 * bistro - a furnished dining room on a grey checkerboard floor.
 *
 * The room holds two tea tables (a teapot, four chairs and four translucent
 * glasses each) and two fruit tables (a plate with a rim, four fruits and
 * three chairs each). Everything is built from GLUT's cubes, tori and teapot
 * and from this program's own cylinders, discs and floor quads.
 *
 * The viewer toolkit handles all input:
 *   left-drag          orbit the camera around the centre of the room
 *   wheel, right-drag  zoom in and out
 *   middle-drag        pan
 *   Escape, or the window's close button, quits.
 *
 * Every routine draws in its own frame with z up and leaves the modelview
 * matrix as it found it.
 */

#include <math.h>

#include <GL/glut.h>

#include "q4v.h"

/* The palette. Only red, green and blue are ever read. */
static const Color glass = {0.9f, 0.9f, 1.0f, 0.0f};
static const Color metal = {0.6f, 0.75f, 0.95f, 0.0f};
static const Color vert2 = {0.5f, 0.75f, 0.0f, 0.0f};
static const Color orange = {0.75f, 0.5f, 0.0f, 0.0f};
static const Color cyan = {0.0f, 1.0f, 1.0f, 0.0f};
static const Color jaune = {1.0f, 1.0f, 0.0f, 0.0f};
static const Color bleu = {0.0f, 0.0f, 1.0f, 0.0f};
static const Color vert = {0.0f, 1.0f, 0.0f, 0.0f};
static const Color rouge = {1.0f, 0.0f, 0.0f, 0.0f};
static const Color marron2 = {0.5f, 0.4f, 0.2f, 0.0f};
static const Color marron1 = {0.3f, 0.2f, 0.1f, 0.0f};

/* Fixed-function lighting refuses a shininess above this; a refused call
 * would silently leave the previous surface's shininess in force. */
static const float max_shininess = 128.0f;

/* Sets the current material of both faces straight through OpenGL: the
 * colour scaled by each coefficient, with `alpha` as the opacity used when
 * blending. */
void Material(const Color *c, float ambient, float diffuse, float specular, float shininess,
              float alpha)
{
    float v[4];
    v[3] = alpha;

    v[0] = c->r * ambient;
    v[1] = c->g * ambient;
    v[2] = c->b * ambient;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, v);

    v[0] = c->r * diffuse;
    v[1] = c->g * diffuse;
    v[2] = c->b * diffuse;
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, v);

    v[0] = c->r * specular;
    v[1] = c->g * specular;
    v[2] = c->b * specular;
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, v);

    /* The 256 scale makes coefficients above one half reach the limit, so
     * every value is kept within what GL accepts. */
    float sh = shininess * 256.0f;
    if (sh > max_shininess) sh = max_shininess;
    if (sh < 0.0f) sh = 0.0f;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, sh);
}

/* An open tube of radius 1 around the z axis, from z = -1 to z = 1, with
 * `n` facets and no end caps. A negative count gives an empty strip. */
void gl_Cylinder(int n)
{
    double step = 2.0 * M_PI / n;
    double a = 0.0;

    glBegin(GL_QUAD_STRIP);
    if (n >= 0) {
        for (int k = 0; k <= n; k++) {
            double c = 1.0, s = 0.0;
            if (k > 0) {
                /* A running sum: the last pair lands back on the first
                 * within rounding, which closes the tube. */
                a += step;
                sincos(a, &s, &c);
            }
            glNormal3d(c, s, 0.0);
            glVertex3d(c, s, -1.0);
            glVertex3d(c, s, 1.0);
        }
    }
    glEnd();
}

/* One leg, 1.98 high, centred on the origin: a square block when `carre`
 * is non-zero, a round tube otherwise. */
static void pied(int carre)
{
    glPushMatrix();
    if (carre) {
        glScalef(0.1f, 0.1f, 0.99f);
        Material(&marron1, 0.25f, 0.75f, 0.0f, 0.0f, 1.0f);
        glutSolidCube(2.0);
    } else {
        glScalef(0.12f, 0.12f, 0.99f);
        Material(&marron1, 0.25f, 0.75f, 0.0f, 0.0f, 1.0f);
        gl_Cylinder(20);
    }
    glPopMatrix();
}

/* Where the table's legs stand, in the order they are drawn. */
static const float table_legs[4][2] = {{1.6f, 0.8f}, {1.6f, -0.8f}, {-1.6f, -0.8f}, {-1.6f, 0.8f}};

/* A 3.6 x 2 table standing on z = 0, its top surface at height 2. */
static void table(int carre)
{
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 1.0f);

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 1.0f);
    glTranslatef(0.0f, 0.0f, -0.1f);
    glScalef(1.8f, 1.0f, 0.1f);
    Material(&marron2, 0.25f, 0.5f, 0.0f, 0.0f, 1.0f);
    glutSolidCube(2.0);
    glPopMatrix();

    for (int k = 0; k < 4; k++) {
        glPushMatrix();
        glTranslatef(table_legs[k][0], table_legs[k][1], 0.0f);
        pied(carre);
        glPopMatrix();
    }

    glPopMatrix();
}

/* Where the chair's legs stand, in its half-size frame. */
static const float chaise_legs[4][2] = {{0.8f, 0.8f}, {0.8f, -0.8f}, {-0.8f, -0.8f}, {-0.8f, 0.8f}};

/* A chair standing on z = 0, seat at height 1, back towards -x. The seat and
 * back keep the caller's material, so the caller picks the chair's colour. */
static void chaise(int carre)
{
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 1.0f);
    glScalef(0.5f, 0.5f, 0.5f);
    glPushMatrix();

    glPushMatrix();
    glScalef(1.0f, 1.0f, 0.1f);
    glutSolidCube(2.0);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-1.1f, 0.0f, 1.0f);
    glRotatef(75.0f, 0.0f, 1.0f, 0.0f);
    glScalef(1.0f, 1.0f, 0.1f);
    glutSolidCube(2.0);
    glPopMatrix();

    glTranslatef(0.0f, 0.0f, -1.0f);
    for (int k = 0; k < 4; k++) {
        glPushMatrix();
        glTranslatef(chaise_legs[k][0], chaise_legs[k][1], 0.0f);
        pied(carre);
        glPopMatrix();
    }

    glPopMatrix();
    glPopMatrix();
}

/* A glass 0.3 high and 0.1 in radius, open at the top, standing on the
 * origin. It is drawn in the caller's material, translucent through that
 * material's alpha. */
static void verre(void)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glPushMatrix();
    glScalef(0.1f, 0.1f, 0.3f);

    glNormal3d(0.0, 0.0, 1.0);
    glBegin(GL_POLYGON);
    glVertex3d(1.0, 0.0, 0.0);
    for (int k = 1; k < 40; k++) {
        float a = k * 0.15707964f;
        double c, s;
        sincos((double)a, &s, &c);
        glVertex3d(c, s, 0.0);
    }
    glEnd();

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 0.5f);
    glScalef(1.0f, 1.0f, 0.5f);
    gl_Cylinder(40);
    glPopMatrix();

    glPopMatrix();
    glDisable(GL_BLEND);
}

/* Where the tea table's glasses stand, just above its top. */
static const float lot1_glasses[4][2] = {
    {-1.4f, 0.0f}, {0.0f, -0.75f}, {0.0f, 0.75f}, {1.4f, 0.0f}};

/* The tea table: square legs, a teapot, four chairs and four glasses. */
static void lot1(void)
{
    glPushMatrix();
    table(1);

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 2.0f);
    glRotatef(120.0f, 0.0f, 0.0f, 1.0f);
    glPushMatrix();
    glScalef(0.3f, 0.3f, 0.3f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 0.75f);
    /* GLUT's teapot stands along y; this puts it upright on the table. */
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    Material(&metal, 0.1f, 0.75f, 0.25f, 1.0f, 1.0f);
    glutSolidTeapot(1.0);
    glPopMatrix();
    glPopMatrix();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-1.5f, 0.0f, 0.0f);
    Material(&rouge, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
    chaise(0);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.0f, -0.8f, 0.0f);
    glRotatef(70.0f, 0.0f, 0.0f, 1.0f);
    Material(&vert, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
    chaise(1);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.0f, 0.8f, 0.0f);
    glRotatef(-80.0f, 0.0f, 0.0f, 1.0f);
    Material(&bleu, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
    chaise(0);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(1.5f, 0.0f, 0.0f);
    glRotatef(170.0f, 0.0f, 0.0f, 1.0f);
    Material(&cyan, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
    chaise(1);
    glPopMatrix();

    /* The glasses come last so that they blend over the table, the teapot
     * and the chairs already drawn. */
    Material(&glass, 0.6f, 0.85f, 0.5f, 1.0f, 0.5f);
    for (int k = 0; k < 4; k++) {
        glPushMatrix();
        glTranslatef(lot1_glasses[k][0], lot1_glasses[k][1], 2.01f);
        verre();
        glPopMatrix();
    }

    glPopMatrix();
}

/* The fruit table: round legs, a plate with a rim and four fruits, and
 * three chairs. */
static void lot2(void)
{
    glPushMatrix();
    table(0);

    glPushMatrix();
    glTranslatef(0.5f, 0.2f, 2.1f);
    glRotatef(60.0f, 0.0f, 0.0f, 1.0f);
    glPushMatrix();
    glScalef(0.4f, 0.4f, 0.4f);

    Material(&metal, 0.2f, 0.75f, 0.25f, 1.0f, 1.0f);
    glNormal3d(0.0, 0.0, 1.0);
    glBegin(GL_POLYGON);
    glVertex3d(1.0, 0.0, 0.01);
    for (int k = 1; k < 30; k++) {
        float a = k * 0.20943952f;
        double c, s;
        sincos((double)a, &s, &c);
        glVertex3d(c, s, 0.01);
    }
    glEnd();

    glPushMatrix();
    glScalef(1.0f, 1.0f, 2.0f);
    glutSolidTorus(0.1, 1.0, 30, 30);
    glPopMatrix();

    /* A torus whose tube is wider than its ring closes into a round body. */
    glPushMatrix();
    glTranslatef(0.55f, -0.1f, 0.28f);
    glScalef(0.18f, 0.18f, 0.3f);
    Material(&orange, 0.2f, 0.75f, 0.5f, 0.2f, 1.0f);
    glutSolidTorus(1.1, 1.0, 30, 30);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-0.1f, 0.55f, 0.28f);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glScalef(0.18f, 0.18f, 0.3f);
    Material(&vert2, 0.25f, 0.75f, 1.0f, 0.2f, 1.0f);
    glutSolidTorus(1.1, 1.0, 30, 30);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-0.4f, -0.4f, 0.28f);
    glScalef(0.18f, 0.18f, 0.3f);
    Material(&jaune, 0.1f, 0.75f, 0.7f, 0.2f, 1.0f);
    glutSolidTorus(1.1, 1.0, 30, 30);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 0.74f);
    glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
    glScalef(0.18f, 0.18f, 0.3f);
    Material(&rouge, 0.2f, 0.75f, 0.4f, 0.2f, 1.0f);
    glutSolidTorus(1.1, 1.0, 30, 30);
    glPopMatrix();

    glPopMatrix();
    glPopMatrix();

    /* The chairs stand in the table's frame, not the turned plate's. */
    glPushMatrix();
    glTranslatef(-1.75f, 0.0f, 0.0f);
    glRotatef(40.0f, 0.0f, 0.0f, 1.0f);
    Material(&bleu, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
    chaise(1);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.0f, -1.2f, 0.0f);
    glRotatef(100.0f, 0.0f, 0.0f, 1.0f);
    Material(&rouge, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
    chaise(0);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(2.5f, 0.0f, 0.0f);
    glRotatef(140.0f, 0.0f, 0.0f, 1.0f);
    Material(&vert, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f);
    chaise(0);
    glPopMatrix();

    glPopMatrix();
}

/* The frame: a 12 x 12 checkerboard floor centred on the origin, then the
 * four table groups placed on it. */
static void Dessin(void)
{
    glPushMatrix();
    glScalef(6.0f, 6.0f, 1.0f);
    glPushMatrix();
    glNormal3d(0.0, 0.0, 1.0);
    for (int i = 0; i < 20; i++) {
        for (int j = 0; j < 20; j++) {
            float g = ((i + j) % 2) ? 0.7f : 0.3f;
            Color tile = {g, g, g, 0.0f};
            Material(&tile, 0.25f, 0.5f, 0.25f, 0.0f, 1.0f);
            double x0 = 0.1f * i - 1.0;
            double x1 = 0.1f * (i + 1) - 1.0;
            double y0 = 0.1f * j - 1.0;
            double y1 = 0.1f * (j + 1) - 1.0;
            glBegin(GL_QUADS);
            glVertex3d(x0, y0, 0.0);
            glVertex3d(x0, y1, 0.0);
            glVertex3d(x1, y1, 0.0);
            glVertex3d(x1, y0, 0.0);
            glEnd();
        }
    }
    glPopMatrix();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-3.0f, -2.5f, 0.0f);
    glRotatef(-40.0f, 0.0f, 0.0f, 1.0f);
    lot1();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(3.0f, 3.5f, 0.0f);
    glRotatef(40.0f, 0.0f, 0.0f, 1.0f);
    lot1();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(2.75f, -3.0f, 0.0f);
    glRotatef(45.0f, 0.0f, 0.0f, 1.0f);
    lot2();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-3.0f, 2.75f, 0.0f);
    glRotatef(-130.0f, 0.0f, 0.0f, 1.0f);
    lot2();
    glPopMatrix();
}

static void Exit(void)
{
}

int main(int argc, char **argv)
{
    (void)argc;
    Point3 target = {0.0, 0.0, 0.0};

    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetCameraSpheric(0.0, M_PI / 4, 15.0, &target);
    q4v_SetExitFunction(Exit);
    q4v_SetDrawFunction(Dessin);
    return q4v_MainStart();
}
