#!/usr/bin/python3
"""primer - the smallest program on the toolkit: a lit red sphere whose
tessellation one scrollbar chooses.

Controls: the scrollbar "n" sets the number of slices and stacks (3 to 100).
Mouse: left-drag orbits, the wheel and right-drag zoom, middle-drag pans.
Keys: Escape quits.
"""
import math
import sys

from OpenGL.GLUT import glutSolidSphere

import q4v

n = None


def init():
    global n
    n = q4v.create_scrollv_i("n", 50, 3, 100, 1.0, "résolution")


def draw():
    rouge = q4v.Color(1, 0, 0, 1)

    q4v.material(rouge, 0.25, 0.5, 0.5, 0.5, 0)
    glutSolidSphere(1.0, n.value, n.value)


def main():
    cible = q4v.Point3(0, 0, 0)

    q4v.init_window(sys.argv[0], 768, 512)
    q4v.set_perspective(40, 100, 1)
    q4v.set_camera_spheric(math.pi / 4, math.pi / 4, 6, cible)
    q4v.set_init_function(init)
    q4v.set_draw_function(draw)
    q4v.set_anim_function(None)
    q4v.set_exit_function(None)
    return q4v.main_start()


if __name__ == "__main__":
    sys.exit(main())
