#!/usr/bin/python3
"""bistro - a furnished dining room on a grey checkerboard floor.

The room holds two tea tables (a teapot, four chairs and four translucent
glasses each) and two fruit tables (a plate with a rim, four fruits and
three chairs each). Everything is built from GLUT's cubes, tori and teapot
and from this program's own cylinders, discs and floor quads.

The viewer toolkit handles all input:
  left-drag          orbit the camera around the centre of the room
  wheel, right-drag  zoom in and out
  middle-drag        pan
  Escape, or the window's close button, quits.

Every routine draws in its own frame with z up and leaves the modelview
matrix as it found it. Numbers the C program keeps in single precision are
rounded to it here (f32), so that both draw the same frames.
"""
import math
import struct
import sys

from OpenGL.GL import (GL_BLEND, GL_FRONT_AND_BACK, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR,
                       GL_SHININESS, GL_ONE_MINUS_SRC_ALPHA, GL_POLYGON, GL_QUADS,
                       GL_QUAD_STRIP, GL_SRC_ALPHA, glBegin, glBlendFunc, glDisable, glEnable,
                       glEnd, glMaterialf, glMaterialfv, glNormal3d, glPopMatrix, glPushMatrix,
                       glRotatef, glScalef, glTranslatef, glVertex3d)
from OpenGL.GLUT import glutSolidCube, glutSolidTeapot, glutSolidTorus

import q4v


def f32(x):
    """x rounded to single precision, as C's float holds it."""
    return struct.unpack("f", struct.pack("f", x))[0]


def colour(r, g, b):
    return q4v.Color(f32(r), f32(g), f32(b), 0.0)


# The palette. Only red, green and blue are ever read.
glass = colour(0.9, 0.9, 1.0)
metal = colour(0.6, 0.75, 0.95)
vert2 = colour(0.5, 0.75, 0.0)
orange = colour(0.75, 0.5, 0.0)
cyan = colour(0.0, 1.0, 1.0)
jaune = colour(1.0, 1.0, 0.0)
bleu = colour(0.0, 0.0, 1.0)
vert = colour(0.0, 1.0, 0.0)
rouge = colour(1.0, 0.0, 0.0)
marron2 = colour(0.5, 0.4, 0.2)
marron1 = colour(0.3, 0.2, 0.1)

# Fixed-function lighting refuses a shininess above this; a refused call
# would silently leave the previous surface's shininess in force.
max_shininess = 128.0


def Material(c, ambient, diffuse, specular, shininess, alpha):
    """Sets the current material of both faces straight through OpenGL: the
    colour scaled by each coefficient, with `alpha` as the opacity used when
    blending. Each product of two singles is exact in double, so rounding
    it once more to single gives C's float product."""
    ambient, diffuse, specular = f32(ambient), f32(diffuse), f32(specular)
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT,
                 (c.r * ambient, c.g * ambient, c.b * ambient, alpha))
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE,
                 (c.r * diffuse, c.g * diffuse, c.b * diffuse, alpha))
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR,
                 (c.r * specular, c.g * specular, c.b * specular, alpha))

    # The 256 scale makes coefficients above one half reach the limit, so
    # every value is kept within what GL accepts.
    sh = f32(f32(shininess) * 256.0)
    sh = min(max(sh, 0.0), max_shininess)
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, sh)


def gl_Cylinder(n):
    """An open tube of radius 1 around the z axis, from z = -1 to z = 1, with
    `n` facets and no end caps. A negative count gives an empty strip."""
    step = 2.0 * math.pi / n
    a = 0.0

    glBegin(GL_QUAD_STRIP)
    if n >= 0:
        for k in range(n + 1):
            c, s = 1.0, 0.0
            if k > 0:
                # A running sum: the last pair lands back on the first
                # within rounding, which closes the tube.
                a += step
                s, c = math.sin(a), math.cos(a)
            glNormal3d(c, s, 0.0)
            glVertex3d(c, s, -1.0)
            glVertex3d(c, s, 1.0)
    glEnd()


def pied(carre):
    """One leg, 1.98 high, centred on the origin: a square block when `carre`
    is true, a round tube otherwise."""
    glPushMatrix()
    if carre:
        glScalef(0.1, 0.1, 0.99)
        Material(marron1, 0.25, 0.75, 0.0, 0.0, 1.0)
        glutSolidCube(2.0)
    else:
        glScalef(0.12, 0.12, 0.99)
        Material(marron1, 0.25, 0.75, 0.0, 0.0, 1.0)
        gl_Cylinder(20)
    glPopMatrix()


# Where the table's legs stand, in the order they are drawn.
table_legs = ((1.6, 0.8), (1.6, -0.8), (-1.6, -0.8), (-1.6, 0.8))


def table(carre):
    """A 3.6 x 2 table standing on z = 0, its top surface at height 2."""
    glPushMatrix()
    glTranslatef(0.0, 0.0, 1.0)

    glPushMatrix()
    glTranslatef(0.0, 0.0, 1.0)
    glTranslatef(0.0, 0.0, -0.1)
    glScalef(1.8, 1.0, 0.1)
    Material(marron2, 0.25, 0.5, 0.0, 0.0, 1.0)
    glutSolidCube(2.0)
    glPopMatrix()

    for x, y in table_legs:
        glPushMatrix()
        glTranslatef(x, y, 0.0)
        pied(carre)
        glPopMatrix()

    glPopMatrix()


# Where the chair's legs stand, in its half-size frame.
chaise_legs = ((0.8, 0.8), (0.8, -0.8), (-0.8, -0.8), (-0.8, 0.8))


def chaise(carre):
    """A chair standing on z = 0, seat at height 1, back towards -x. The seat
    and back keep the caller's material, so the caller picks the chair's
    colour."""
    glPushMatrix()
    glTranslatef(0.0, 0.0, 1.0)
    glScalef(0.5, 0.5, 0.5)
    glPushMatrix()

    glPushMatrix()
    glScalef(1.0, 1.0, 0.1)
    glutSolidCube(2.0)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(-1.1, 0.0, 1.0)
    glRotatef(75.0, 0.0, 1.0, 0.0)
    glScalef(1.0, 1.0, 0.1)
    glutSolidCube(2.0)
    glPopMatrix()

    glTranslatef(0.0, 0.0, -1.0)
    for x, y in chaise_legs:
        glPushMatrix()
        glTranslatef(x, y, 0.0)
        pied(carre)
        glPopMatrix()

    glPopMatrix()
    glPopMatrix()


def verre():
    """A glass 0.3 high and 0.1 in radius, open at the top, standing on the
    origin. It is drawn in the caller's material, translucent through that
    material's alpha."""
    glEnable(GL_BLEND)
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)

    glPushMatrix()
    glScalef(0.1, 0.1, 0.3)

    glNormal3d(0.0, 0.0, 1.0)
    glBegin(GL_POLYGON)
    glVertex3d(1.0, 0.0, 0.0)
    for k in range(1, 40):
        a = f32(k * f32(0.15707964))
        glVertex3d(math.cos(a), math.sin(a), 0.0)
    glEnd()

    glPushMatrix()
    glTranslatef(0.0, 0.0, 0.5)
    glScalef(1.0, 1.0, 0.5)
    gl_Cylinder(40)
    glPopMatrix()

    glPopMatrix()
    glDisable(GL_BLEND)


# Where the tea table's glasses stand, just above its top.
lot1_glasses = ((-1.4, 0.0), (0.0, -0.75), (0.0, 0.75), (1.4, 0.0))


def lot1():
    """The tea table: square legs, a teapot, four chairs and four glasses."""
    glPushMatrix()
    table(True)

    glPushMatrix()
    glTranslatef(0.0, 0.0, 2.0)
    glRotatef(120.0, 0.0, 0.0, 1.0)
    glPushMatrix()
    glScalef(0.3, 0.3, 0.3)
    glPushMatrix()
    glTranslatef(0.0, 0.0, 0.75)
    # GLUT's teapot stands along y; this puts it upright on the table.
    glRotatef(90.0, 1.0, 0.0, 0.0)
    Material(metal, 0.1, 0.75, 0.25, 1.0, 1.0)
    glutSolidTeapot(1.0)
    glPopMatrix()
    glPopMatrix()
    glPopMatrix()

    glPushMatrix()
    glTranslatef(-1.5, 0.0, 0.0)
    Material(rouge, 0.25, 0.5, 0.0, 1.0, 1.0)
    chaise(False)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(0.0, -0.8, 0.0)
    glRotatef(70.0, 0.0, 0.0, 1.0)
    Material(vert, 0.25, 0.5, 0.0, 1.0, 1.0)
    chaise(True)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(0.0, 0.8, 0.0)
    glRotatef(-80.0, 0.0, 0.0, 1.0)
    Material(bleu, 0.25, 0.5, 0.0, 1.0, 1.0)
    chaise(False)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(1.5, 0.0, 0.0)
    glRotatef(170.0, 0.0, 0.0, 1.0)
    Material(cyan, 0.25, 0.5, 0.0, 1.0, 1.0)
    chaise(True)
    glPopMatrix()

    # The glasses come last so that they blend over the table, the teapot
    # and the chairs already drawn.
    Material(glass, 0.6, 0.85, 0.5, 1.0, 0.5)
    for x, y in lot1_glasses:
        glPushMatrix()
        glTranslatef(x, y, 2.01)
        verre()
        glPopMatrix()

    glPopMatrix()


def lot2():
    """The fruit table: round legs, a plate with a rim and four fruits, and
    three chairs."""
    glPushMatrix()
    table(False)

    glPushMatrix()
    glTranslatef(0.5, 0.2, 2.1)
    glRotatef(60.0, 0.0, 0.0, 1.0)
    glPushMatrix()
    glScalef(0.4, 0.4, 0.4)

    Material(metal, 0.2, 0.75, 0.25, 1.0, 1.0)
    glNormal3d(0.0, 0.0, 1.0)
    glBegin(GL_POLYGON)
    glVertex3d(1.0, 0.0, 0.01)
    for k in range(1, 30):
        a = f32(k * f32(0.20943952))
        glVertex3d(math.cos(a), math.sin(a), 0.01)
    glEnd()

    glPushMatrix()
    glScalef(1.0, 1.0, 2.0)
    glutSolidTorus(0.1, 1.0, 30, 30)
    glPopMatrix()

    # A torus whose tube is wider than its ring closes into a round body.
    glPushMatrix()
    glTranslatef(0.55, -0.1, 0.28)
    glScalef(0.18, 0.18, 0.3)
    Material(orange, 0.2, 0.75, 0.5, 0.2, 1.0)
    glutSolidTorus(1.1, 1.0, 30, 30)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(-0.1, 0.55, 0.28)
    glRotatef(90.0, 0.0, 1.0, 0.0)
    glScalef(0.18, 0.18, 0.3)
    Material(vert2, 0.25, 0.75, 1.0, 0.2, 1.0)
    glutSolidTorus(1.1, 1.0, 30, 30)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(-0.4, -0.4, 0.28)
    glScalef(0.18, 0.18, 0.3)
    Material(jaune, 0.1, 0.75, 0.7, 0.2, 1.0)
    glutSolidTorus(1.1, 1.0, 30, 30)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(0.0, 0.0, 0.74)
    glRotatef(30.0, 1.0, 1.0, 0.0)
    glScalef(0.18, 0.18, 0.3)
    Material(rouge, 0.2, 0.75, 0.4, 0.2, 1.0)
    glutSolidTorus(1.1, 1.0, 30, 30)
    glPopMatrix()

    glPopMatrix()
    glPopMatrix()

    # The chairs stand in the table's frame, not the turned plate's.
    glPushMatrix()
    glTranslatef(-1.75, 0.0, 0.0)
    glRotatef(40.0, 0.0, 0.0, 1.0)
    Material(bleu, 0.25, 0.5, 0.0, 1.0, 1.0)
    chaise(True)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(0.0, -1.2, 0.0)
    glRotatef(100.0, 0.0, 0.0, 1.0)
    Material(rouge, 0.25, 0.5, 0.0, 1.0, 1.0)
    chaise(False)
    glPopMatrix()

    glPushMatrix()
    glTranslatef(2.5, 0.0, 0.0)
    glRotatef(140.0, 0.0, 0.0, 1.0)
    Material(vert, 0.25, 0.5, 0.0, 1.0, 1.0)
    chaise(False)
    glPopMatrix()

    glPopMatrix()


def Dessin():
    """The frame: a 12 x 12 checkerboard floor centred on the origin, then
    the four table groups placed on it."""
    tenth = f32(0.1)
    glPushMatrix()
    glScalef(6.0, 6.0, 1.0)
    glPushMatrix()
    glNormal3d(0.0, 0.0, 1.0)
    for i in range(20):
        for j in range(20):
            g = 0.7 if (i + j) % 2 else 0.3
            tile = colour(g, g, g)
            Material(tile, 0.25, 0.5, 0.25, 0.0, 1.0)
            x0 = f32(tenth * i) - 1.0
            x1 = f32(tenth * (i + 1)) - 1.0
            y0 = f32(tenth * j) - 1.0
            y1 = f32(tenth * (j + 1)) - 1.0
            glBegin(GL_QUADS)
            glVertex3d(x0, y0, 0.0)
            glVertex3d(x0, y1, 0.0)
            glVertex3d(x1, y1, 0.0)
            glVertex3d(x1, y0, 0.0)
            glEnd()
    glPopMatrix()
    glPopMatrix()

    glPushMatrix()
    glTranslatef(-3.0, -2.5, 0.0)
    glRotatef(-40.0, 0.0, 0.0, 1.0)
    lot1()
    glPopMatrix()

    glPushMatrix()
    glTranslatef(3.0, 3.5, 0.0)
    glRotatef(40.0, 0.0, 0.0, 1.0)
    lot1()
    glPopMatrix()

    glPushMatrix()
    glTranslatef(2.75, -3.0, 0.0)
    glRotatef(45.0, 0.0, 0.0, 1.0)
    lot2()
    glPopMatrix()

    glPushMatrix()
    glTranslatef(-3.0, 2.75, 0.0)
    glRotatef(-130.0, 0.0, 0.0, 1.0)
    lot2()
    glPopMatrix()


def Exit():
    pass


def main():
    target = q4v.Point3(0.0, 0.0, 0.0)

    q4v.init_window(sys.argv[0], 768, 512)
    q4v.set_camera_spheric(0.0, math.pi / 4, 15.0, target)
    q4v.set_exit_function(Exit)
    q4v.set_draw_function(Dessin)
    return q4v.main_start()


if __name__ == "__main__":
    sys.exit(main())
