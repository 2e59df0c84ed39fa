#!/usr/bin/env python3
"""The GL door's walls, read from the toolkit's object files: only the door
(gl_state and gl_names) reads pixels back, sets the pixel store or pixel
transfer state that reads and uploads go through, looks up a GL function
by name, or asks GLX for the current context; every other file asks the
door. Prints each file that does any of it itself; exits 1 when one does.

    gl_door.py OBJECT..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import call_graph  # noqa: E402

DOOR = {"gl_state", "gl_names"}

# What only the door calls, and why.
KEPT = {
    "glReadPixels": "reads pixels back",
    "glReadnPixels": "reads pixels back",
    "glReadnPixelsARB": "reads pixels back",
    "glPixelStorei": "sets the pixel store",
    "glPixelStoref": "sets the pixel store",
    "glPixelTransferi": "sets the pixel transfer",
    "glPixelTransferf": "sets the pixel transfer",
    "glXGetProcAddress": "looks up a GL function",
    "glXGetProcAddressARB": "looks up a GL function",
    "glXGetCurrentContext": "asks GLX for the current context",
    "dlsym": "looks up a function",
}


def main():
    # One argument may hold several paths separated by ";" (a CMake list).
    objects = [o for a in sys.argv[1:] for o in a.split(";") if o]
    if not objects:
        print("gl_door.py: no object files given")
        return 2
    names = {call_graph.module(o) for o in objects}
    if not DOOR & names:
        print("no object of the GL door among those given")
        return 2
    faults = []
    for obj in sorted(objects):
        name = call_graph.module(obj)
        if name in DOOR:
            continue
        _, undefined = call_graph.symbols(obj)
        for sym in sorted(undefined & KEPT.keys()):
            faults.append(f"{name} {KEPT[sym]} itself ({sym}): the GL door (gl_state.h) does it")
    for f in faults:
        print(f)
    if not faults:
        print(f"only the GL door reads pixels, sets their store and transfer, and looks up GL "
              f"functions ({len(objects)} objects)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
