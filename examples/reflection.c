/*
 * reflection - the course classic, a stencil reflection, ported to the
 * toolkit: an orange torus above a blue mirror floor, seen again in it.
 *
 * The stencil buffer is asked for with q4v_SetWindowBuffers before the
 * window opens (glutInitDisplayMode's GLUT_STENCIL), and the toolkit clears
 * it at every frame with the colour and depth buffers. The draw function
 * marks the floor in the stencil buffer, draws the torus mirrored where
 * the mark is, blends the floor over it and draws the torus itself. The
 * light stays where the toolkit placed it (under the camera's view, in
 * scene coordinates): the mirrored torus is lit from the mirrored side, as
 * a reflection is. Nothing here moves the camera: that is the toolkit's.
 */
#include <GL/glut.h>

#include <q4v.h>

static const Color orange = {0.95f, 0.55f, 0.1f, 1};
static double angle = 0;

static void floor_quad(void)
{
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(-3, -3, 0);
    glVertex3d(3, -3, 0);
    glVertex3d(3, 3, 0);
    glVertex3d(-3, 3, 0);
    glEnd();
}

static void torus(void)
{
    glPushMatrix();
    glTranslated(0, 0, 1.3);
    glRotated(angle, 0, 0, 1);
    glRotated(60, 1, 0, 0);
    q4v_Material(&orange, 0.25f, 0.75f, 0.6f, 0.3f, 1);
    glutSolidTorus(0.3, 0.8, 32, 48);
    glPopMatrix();
}

static void Draw(void)
{
    /* 1. The floor into the stencil buffer only. */
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    floor_quad();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    /* 2. The torus mirrored in the floor, only where the floor is. */
    glStencilFunc(GL_EQUAL, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glPushMatrix();
    glScaled(1, 1, -1);
    glFrontFace(GL_CW); /* the mirror turns the faces inside out */
    torus();
    glFrontFace(GL_CCW);
    glPopMatrix();
    glDisable(GL_STENCIL_TEST);

    /* 3. The floor, half see-through, over the reflection. */
    const Color mirror = {0.2f, 0.35f, 0.8f, 0.6f};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    q4v_Material(&mirror, 0.3f, 0.7f, 0.2f, 0.2f, 0.6f);
    floor_quad();
    glDisable(GL_BLEND);

    /* 4. The torus itself. */
    torus();
}

static void Anim(void)
{
    angle = 40 * q4v_GetTime();
}

int main(int argc, char **argv)
{
    Point3 target = {0, 0, 0.4};
    (void)argc;
    q4v_SetWindowBuffers(Q4V_STENCIL);
    q4v_InitWindow(argv[0], 640, 480);
    q4v_SetCameraSpheric(-0.9, 0.42, 8, &target);
    q4v_SetBackground(0.1f, 0.1f, 0.12f);
    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(Anim);
    return q4v_MainStart();
}
