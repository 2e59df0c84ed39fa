#!/usr/bin/python3
"""A scene for the tests: what it does is chosen by its arguments.

    fixture_scene.py controls      one switch, one scrollbar, one choice, one
                                   colour; each change function prints a line
    fixture_scene.py raise-draw N  the draw function raises at frame N
    fixture_scene.py raise-init    the init function raises
    fixture_scene.py exit-draw N   the draw function calls sys.exit(3) at frame N
    fixture_scene.py raise-exit    the exit function raises
    fixture_scene.py raise-anim N  the anim function raises at its N-th step
Every run prints "exit function" from its exit function, and the values of
the controls as "values ..." when it ends.
"""
import gc
import sys

from OpenGL.GL import glPopMatrix, glPushMatrix, glTranslatef
from OpenGL.GLUT import glutSolidSphere

import q4v

mode = sys.argv[1]
frames = 0
made = {}


def report():
    values = " ".join(f"{k}={v.value!r}" for k, v in made.items())
    print(f"values {values}", flush=True)


def changed(name):
    return lambda: print(f"changed {name} {made[name].value!r}", flush=True)


def draw():
    global frames
    frames += 1
    # The change functions are lambdas nothing else refers to: the package
    # keeps them alive however often the collector runs.
    gc.collect()
    q4v.material((0.2, 0.6, 1.0), 0.3, 0.7, 0.3, 0.5, 1)
    glPushMatrix()
    glTranslatef(0, -0.8, 0)
    glutSolidSphere(0.7, 30, 30)
    glPopMatrix()
    if mode in ("raise-draw", "exit-draw") and frames == int(sys.argv[2]):
        if mode == "exit-draw":
            sys.exit(3)
        raise ValueError(f"failed at frame {frames}")
    # Only drawn when the draw function did not fail in this frame: the
    # first sphere shows on the left, this one on the right.
    glTranslatef(0, 0.8, 0)
    glutSolidSphere(0.7, 30, 30)


def bye():
    report()
    print("exit function", flush=True)
    if mode == "raise-exit":
        raise RuntimeError("the exit function failed")


def main():
    q4v.init_window("fixture", 640, 480)
    q4v.set_draw_function(draw)
    q4v.set_exit_function(bye)
    if mode == "controls":
        made["flag"] = q4v.create_switch("flag", False, "a switch")
        made["level"] = q4v.create_scrollh_d("level", 0.25, 0, 1, 1.0, "a scrollbar")
        made["shape"] = q4v.create_choice("shape", 0, ["sphere", "cube", "torus"])
        made["tint"] = q4v.create_color("tint", (1, 0.5, 0.25, 1))
        for name, control in made.items():
            control.on_change(changed(name))

        @q4v.key("t", "says t")
        def t():
            print(f"key t {q4v.get_modifiers()}", flush=True)

        @q4v.special_key(q4v.Q4V_KEY_F2, "says F2")
        def f2():
            print(f"special F2 {q4v.get_modifiers()}", flush=True)
    if mode == "raise-anim":
        steps = []

        @q4v.anim
        def anim():
            steps.append(1)
            if len(steps) == int(sys.argv[2]):
                raise OSError(f"failed at step {len(steps)}")
    if mode == "raise-init":
        @q4v.init
        def init():
            raise KeyError("no such thing")
    return q4v.main_start()


sys.exit(main())
