"""Every operation of q4v.h has its Python face, the library exports it, and
the face's help is the header's text. Needs no window."""
import os
import re
import subprocess
import sys

import pytest

from conftest import BUILD, PYTHON, SOURCE, environment

HEADER = os.path.join(SOURCE, "toolkit", "q4v.h")
sys.path.insert(0, os.path.join(SOURCE, "python"))
os.environ["Q4V_LIBRARY"] = os.path.join(BUILD, "toolkit", "libq4v.so.0")
import q4v  # noqa: E402
import make_docs  # noqa: E402


def header_operations():
    with open(HEADER, encoding="utf-8") as f:
        return make_docs.operations(f.read())


def test_the_header_lists_operations():
    ops = header_operations()
    print(f"{len(ops)} operations in q4v.h")
    assert "q4v_InitWindow" in ops and "q4v_Material" in ops and len(ops) > 30


@pytest.mark.parametrize("cname", header_operations())
def test_operation_has_a_python_face(cname):
    assert cname in q4v.OPERATIONS, (
        f"{cname} is in q4v.h but has no face in the q4v package: add it to "
        "python/q4v/__init__.py (its function and OPERATIONS) and run python/make_docs.py")
    face = q4v.OPERATIONS[cname]
    assert callable(face)
    assert getattr(q4v, face.__name__) is face
    assert cname in q4v._SIGNATURES, f"{cname} has no ctypes signature"
    assert hasattr(q4v._lib, cname), f"the library does not export {cname}"


def test_no_face_without_an_operation():
    assert sorted(q4v.OPERATIONS) == sorted(header_operations())


def test_docs_are_the_headers_text():
    with open(HEADER, encoding="utf-8") as f:
        docs = make_docs.header_docs(f.read())
    assert q4v._DOCS == {k: docs[k] for k in header_operations()}, (
        "python/q4v/_docs.py is older than q4v.h: run "
        "python/make_docs.py toolkit/q4v.h python/q4v/_docs.py")
    for cname, face in q4v.OPERATIONS.items():
        assert docs[cname], f"{cname} has no comment in q4v.h"
        assert docs[cname] in face.__doc__


def test_constants_are_the_headers():
    with open(HEADER, encoding="utf-8") as f:
        defined = dict(re.findall(r"#define (Q4V_(?:KEY|MOD)_\w+) (\d+)", f.read()))
    assert defined
    for name, value in defined.items():
        assert getattr(q4v, name) == int(value), name


def test_types_are_tuples():
    p = q4v.Point3(1, 2, 3)
    x, y, z = p
    assert (x, y, z) == (1, 2, 3) and p.y == 2
    assert tuple(q4v.Color(0.5, 0.25, 0)) == (0.5, 0.25, 0, 1.0)
    cam = q4v.Camera(p, q4v.Point3(0, 0, 0), 0.1, 0.2, 3.0)
    assert cam[4] == 3.0 and cam.target == (0, 0, 0)


# Misuse before the window opens raises an error that names the operation;
# a wrong argument raises TypeError or ValueError, whatever the phase.
MISUSE = [
    ("create_switch", ("x",), q4v.Error, "q4v_CreateSwitch): called before"),
    ("set_background", (0, 0, 0), q4v.Error, "q4v_SetBackground"),
    ("main_start", (), q4v.Error, "q4v_MainStart): called before"),
    ("main_end", (1,), q4v.Error, "q4v_MainEnd"),
    ("get_camera", (), q4v.Error, "q4v_GetCamera"),
    ("fill_color_map", (3,), q4v.Error, "q4v_FillColorMap"),
    ("init_window", (12,), TypeError, "q4v_InitWindow): the name must be a str"),
    ("init_window", ("x", "wide", 3), TypeError, "the width must be an int"),
    ("set_window_buffers", ("stencil",), TypeError, "q4v_SetWindowBuffers): buffers must be an int"),
]


@pytest.mark.parametrize("name,args,kind,text", MISUSE)
def test_misuse_before_the_window_names_the_operation(name, args, kind, text):
    with pytest.raises(kind) as raised:
        getattr(q4v, name)(*args)
    assert text in str(raised.value)


def test_library_not_found_says_where_it_looked(tmp_path):
    env = dict(os.environ, Q4V_LIBRARY=str(tmp_path / "nowhere.so"),
               PYTHONPATH=os.path.join(SOURCE, "python"))
    done = subprocess.run([PYTHON, "-c", "import q4v"], env=env, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 1
    assert "cannot load the toolkit's library libq4v.so.0" in done.stderr
    assert "nowhere.so (Q4V_LIBRARY)" in done.stderr


def test_c_operations_say_their_misuse_through_the_message_function():
    """The two operations the package rests on, called as C would: before
    the window opens each refusal arrives as one line, naming itself."""
    lines = []
    q4v.set_message_function(lines.append)
    try:
        q4v._lib.q4v_MainEnd(0)
        assert q4v._lib.q4v_MainStart() == 1
    finally:
        q4v.set_message_function(None)
    assert [ln.split(": ", 1)[1] for ln in lines] == [
        "q4v_MainEnd: called before q4v_InitWindow; call ignored",
        "q4v_MainStart: called before q4v_InitWindow; call ignored",
    ]
