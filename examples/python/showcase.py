#!/usr/bin/python3
"""showcase - a tour of what the viewer toolkit offers a program.

An opaque red sphere pokes through a translucent green cube at the origin;
a teapot, a torus, a cone and an icosahedron can be shown or hidden with the
switches and are turned by the "ang" scrollbar; a ring of 25 small cubes,
coloured from the toolkit's colour map, turns and tumbles on its own. The
other scrollbars set the sphere's radius ("ray"), the cube's opacity
("alf") and the material coefficients shared by every object ("shin",
"spec", "diff", "ambi").

Keys:
  g   shift each primary colour towards the next (red to green, green to
      blue, blue to red)
  G   shift them back the other way
  c   print the camera's position, target and spherical coordinates on
      stderr
plus the keys and mouse gestures the toolkit handles itself (Escape quits).
"""
import math
import struct
import sys

from OpenGL.GL import (GL_BLEND, GL_CULL_FACE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                       glBlendFunc, glDisable, glEnable, glPopMatrix, glPushMatrix, glRotatef,
                       glScalef, glTranslatef)
from OpenGL.GLUT import (glutSolidCone, glutSolidCube, glutSolidIcosahedron, glutSolidSphere,
                         glutSolidTeapot, glutSolidTorus)

import q4v


def f32(x):
    """x rounded to single precision, as C's float holds it."""
    return struct.unpack("f", struct.pack("f", x))[0]


# The controls, made in main.
FLAG_TEAPOT = FLAG_TORUS = FLAG_CONE = FLAG_ICOS = None
rayon = angle = alpha = None
shin = spec = diff = ambi = None

# The program never reads the fourth float: every material call passes its
# own alpha.
rouge = q4v.Color(1, 0, 0, 0)
vert = q4v.Color(0, 1, 0, 0)
bleu = q4v.Color(0, 0, 1, 0)
jaune = q4v.Color(1, 1, 0, 0)
cyan = q4v.Color(0, 1, 1, 0)
magenta = q4v.Color(1, 0, 1, 0)

# One colour per cube of the ring.
colmap = []

# Ring animation: W is the tumbling axis of each cube, b the angle that
# drives both the tumbling and the ring's own turn.
W = [1.0, 2.0, 3.0]
b = 0.1
pas = 0.1


def material(c, a):
    q4v.material(c, ambi.value, diff.value, spec.value, shin.value, a)


def Dessin():
    # The sphere must be drawn before the cube so that it shows through the
    # cube's faces once those are blended over it.
    glEnable(GL_BLEND)
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)
    material(rouge, 1)
    glutSolidSphere(rayon.value, 40, 40)
    material(vert, alpha.value)
    glutSolidCube(1)
    glDisable(GL_BLEND)

    if FLAG_TEAPOT.value:
        glPushMatrix()
        glTranslatef(0, 0, 1)
        glRotatef(angle.value, 0, 0, 1)
        glRotatef(90, 1, 0, 0)
        material(bleu, 1)
        # GLUT's teapot is not wound consistently: culling would punch holes
        # in it. Culling stays on afterwards for every later shape.
        glDisable(GL_CULL_FACE)
        glutSolidTeapot(0.5)
        glEnable(GL_CULL_FACE)
        glPopMatrix()

    if FLAG_TORUS.value:
        glPushMatrix()
        glTranslatef(0, 0, -1)
        glRotatef(-angle.value, 0, 0, 1)
        glRotatef(45, 1, 0, 0)
        glScalef(0.5, 0.5, 0.5)
        material(jaune, 1)
        glutSolidTorus(0.2, 1, 20, 40)
        glPopMatrix()

    if FLAG_CONE.value:
        # Rotating before translating makes the cone circle the origin.
        glPushMatrix()
        glRotatef(angle.value, 0, 0, 1)
        glTranslatef(-2, 0, 0)
        glScalef(0.5, 0.5, 0.5)
        material(cyan, 1)
        glutSolidCone(1, 1, 20, 20)
        glPopMatrix()

    if FLAG_ICOS.value:
        # Translating first makes the icosahedron turn in place.
        glPushMatrix()
        glTranslatef(2, 0, 0)
        glRotatef(angle.value, 0, 0, 1)
        glScalef(0.5, 0.5, 0.5)
        material(magenta, 1)
        glutSolidIcosahedron()
        glPopMatrix()

    # Only the sign of W[2] matters for the ring's turn: GL normalises the
    # axis, so the ring flips direction whenever W[2] crosses zero.
    glPushMatrix()
    glRotatef(-2 * b, 0, 0, W[2])
    for i in range(25):
        material(colmap[i], 1)
        # Accumulates: cube i sits at 14.4 * (i + 1) degrees, the last one
        # closing the full turn.
        glRotatef(14.4, 0, 0, 1)
        glPushMatrix()
        glTranslatef(1, 0, 0)
        glRotatef(i * 14.4, 1, 0, 0)
        glRotatef(20 * b, W[0], W[1], W[2])
        glutSolidCube(math.pi / 20)
        glPopMatrix()
    glPopMatrix()


def Anim():
    global b, pas
    b += pas
    W[0] += pas
    W[1] -= pas
    W[2] += pas
    # Strict bounds, and written so that a NaN leaves the direction alone.
    if W[0] < -10 or W[0] > 10:
        pas = -pas


# The colours are stored as floats but stepped in double: each press rounds
# once, so g then G lands back on the start within float rounding.
def action1():
    global rouge, vert, bleu
    rouge = rouge._replace(r=f32(rouge.r - 0.01), g=f32(rouge.g + 0.01))
    vert = vert._replace(g=f32(vert.g - 0.01), b=f32(vert.b + 0.01))
    bleu = bleu._replace(b=f32(bleu.b - 0.01), r=f32(bleu.r + 0.01))


def action2():
    global rouge, vert, bleu
    rouge = rouge._replace(r=f32(rouge.r + 0.01), g=f32(rouge.g - 0.01))
    vert = vert._replace(g=f32(vert.g + 0.01), b=f32(vert.b - 0.01))
    bleu = bleu._replace(b=f32(bleu.b + 0.01), r=f32(bleu.r - 0.01))


# The toolkit keeps its camera record up to date, so it is read at the
# moment the key is typed.
def camera_info():
    cam = q4v.get_camera()
    p, t = cam.position, cam.target
    print(f"position (x:{p.x:f},y:{p.y:f},z:{p.z:f})", file=sys.stderr)
    print(f"cible    (x:{t.x:f},y:{t.y:f},z:{t.z:f})", file=sys.stderr)
    print(f"coord. spheriques (d:{cam.d:f},theta:{cam.theta:f},phi:{cam.phi:f})",
          file=sys.stderr)


def Exit():
    sys.stdout.write("\nbye !\n")
    sys.stdout.flush()


def main():
    global FLAG_TEAPOT, FLAG_TORUS, FLAG_CONE, FLAG_ICOS
    global rayon, angle, alpha, shin, spec, diff, ambi, colmap
    target = q4v.Point3(0, 0, 0)

    q4v.init_window(sys.argv[0], 768, 512)
    q4v.set_perspective(40, 100, 1)
    q4v.set_camera_spheric(math.pi / 4, math.pi / 4, 6, target)

    q4v.set_light_ambient(1, 1, 1)
    q4v.set_light_diffuse(1, 1, 1)
    q4v.set_light_specular(1, 1, 1)
    q4v.set_light_position(10, 10, 10)
    q4v.set_light_direction(0, 0, 0)

    FLAG_TEAPOT = q4v.create_switch("teapot", True, "affiche/masques la theiere  ")
    FLAG_TORUS = q4v.create_switch("torus ", True, "affiche/masques le tore     ")
    FLAG_CONE = q4v.create_switch("cone  ", True, "affiche/masques le cone     ")
    FLAG_ICOS = q4v.create_switch("icos  ", True, "affiche/masques l'icosahedre")

    q4v.set_scroll_width(6)
    rayon = q4v.create_scrollv_d("ray", 0.66, 0.1, 2.0, 1.0, "rayon sphere     ")
    angle = q4v.create_scrollv_d("ang", 0, 0, 360, 1.0, "angle rotation   ")
    alpha = q4v.create_scrollv_d("alf", 0.5, 0, 1, 1.0, "transparence cube")

    q4v.set_scroll_width(4)
    shin = q4v.create_scrollh_d("shin", 0.5, 0, 1, 1.0, "intensite lumiere brillance ")
    spec = q4v.create_scrollh_d("spec", 0.4, 0, 1, 1.0, "intensite lumiere speculaire")
    diff = q4v.create_scrollh_d("diff", 0.3, 0, 1, 1.0, "intensite lumiere diffuse   ")
    ambi = q4v.create_scrollh_d("ambi", 0.2, 0, 1, 1.0, "intensite lumiere ambiante  ")

    q4v.set_key_action("g", action1, "variation de couleur")
    q4v.set_key_action("G", action2, "variation de couleur")
    q4v.set_key_action("c", camera_info, "pos./dir. de la camera => terminal")

    colmap = q4v.fill_color_map(25)

    q4v.set_exit_function(Exit)
    q4v.set_draw_function(Dessin)
    q4v.set_anim_function(Anim)

    return q4v.main_start()


if __name__ == "__main__":
    sys.exit(main())
