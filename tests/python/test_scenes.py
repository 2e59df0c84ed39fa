"""Scenes in Python in real windows: the examples draw the C programs'
pictures, an exception in a callback ends the run as Python would, misuse
raises, Ctrl+C says farewell, and the toolkit's lines reach sys.stderr."""
import os
import shutil
import signal
import subprocess
import time

import pytest

from test_operations import q4v
from conftest import ARTIFACTS, BUILD, HERE, PYTHON, SOURCE, environment, read_png, run

EXAMPLES = os.path.join(SOURCE, "examples", "python")
FIXTURE = os.path.join(HERE, "fixture_scene.py")

# The same states for the C program and its Python twin: frames counted,
# settings. Python's doubles feed GL exactly the floats C's do (the
# examples round to single precision where C computes in it), so the
# pictures must be identical: the bound is 0 levels.
STATES = [
    ("primer", "3", {}),
    ("primer", "2", {"Q4V_STATE": "n=7", "Q4V_CAMERA": "camera target=0,0,0 theta=1 phi=0.3 d=4"}),
    ("bistro", "3", {}),
    ("bistro", "2", {"Q4V_CAMERA": "camera target=0,0,0 theta=0 phi=1.5 d=15"}),
    ("showcase", "1", {}),
    ("showcase", "90", {}),
    ("showcase", "30", {"Q4V_STATE": "ray=1.2 ang=30 alf=0.3 shin=0.9 paused=0"}),
    ("showcase", "5", {"Q4V_FRAMES_CONTROLS": "1"}),
]
MAX_LEVELS = 0


def picture(command, display, tmp, name, frames, settings):
    out = os.path.join(tmp, name)
    os.makedirs(out)
    # Mesa says each GL error with MESA_DEBUG=1; a frame raises none.
    done = run(command, display, Q4V_FRAMES=frames, Q4V_CAPTURE_DIR=out, MESA_DEBUG="1",
               **settings)
    assert done.returncode == 0, done.stderr
    assert "Mesa: User error" not in done.stderr and "GL_INVALID" not in done.stderr, \
        done.stderr
    files = [f for f in os.listdir(out) if f.endswith(".png")]
    assert len(files) == 1, (files, done.stderr)
    return os.path.join(out, files[0])


@pytest.mark.parametrize("program,frames,settings", STATES,
                         ids=[f"{p}-{n}-{i}" for i, (p, n, _) in enumerate(STATES)])
def test_example_draws_the_c_programs_picture(display, tmp_path, program, frames, settings):
    c = picture([os.path.join(BUILD, program, program)], display, tmp_path, "c", frames,
                settings)
    py = picture([PYTHON, os.path.join(EXAMPLES, program + ".py")], display, tmp_path, "py",
                 frames, settings)
    os.makedirs(ARTIFACTS, exist_ok=True)
    os.replace(py, os.path.join(ARTIFACTS, f"python-{program}-{frames}.png"))
    py = os.path.join(ARTIFACTS, f"python-{program}-{frames}.png")
    w1, h1, n1, rows1 = read_png(c)
    w2, h2, n2, rows2 = read_png(py)
    assert (w1, h1, n1) == (w2, h2, n2)
    if rows1 == rows2:
        print("identical pictures")
        return
    worst = max(abs(a - b) for r1, r2 in zip(rows1, rows2) for a, b in zip(r1, r2))
    print(f"largest difference: {worst} levels")
    assert worst <= MAX_LEVELS


def test_every_operation_runs_in_a_scene(display, tmp_path):
    done = run([PYTHON, os.path.join(HERE, "every_operation.py")], display, Q4V_FRAMES="10",
               Q4V_CAPTURE_DIR=str(tmp_path), MESA_DEBUG="1")
    assert done.returncode == 0, done.stderr
    ran = {ln.split()[1] for ln in done.stdout.splitlines() if ln.startswith("ok ")}
    faces = {face.__name__ for face in q4v.OPERATIONS.values()}
    assert ran == faces, f"not run: {sorted(faces - ran)}"
    # The loop ended at the third frame, through main_end, with its picture.
    assert os.listdir(tmp_path) == ["every_operation.py-0001.png"]
    assert "ended after" not in done.stderr
    assert "Mesa: User error" not in done.stderr


def test_exception_in_draw_ends_with_status_1_and_one_traceback(display, tmp_path):
    done = run([PYTHON, FIXTURE, "raise-draw", "3"], display, Q4V_FRAMES="10",
               Q4V_CAPTURE_DIR=str(tmp_path))
    assert done.returncode == 1
    assert done.stderr.count("Traceback (most recent call last):") == 1, done.stderr
    assert done.stderr.count("ValueError: failed at frame 3") == 1
    assert "q4v/__init__.py" not in done.stderr, "the package's own frame shows"
    assert "exit function" in done.stdout
    # The frame that failed is the last, and its picture is whole: the first
    # sphere is in it, the second (after the raise) is not.
    files = os.listdir(tmp_path)
    assert files == ["fixture-0001.png"], (files, done.stderr)
    w, h, n, rows = read_png(os.path.join(tmp_path, files[0]))
    assert (w, h) == (640, 480)
    middle = rows[h // 2]
    background = middle[:n]
    drawn = [x for x in range(w) if middle[x * n:(x + 1) * n] != background]
    assert drawn, "the frame that failed shows nothing"
    assert max(drawn) < w // 2, "the part after the raise was drawn"
    os.makedirs(ARTIFACTS, exist_ok=True)
    os.replace(os.path.join(tmp_path, files[0]), os.path.join(ARTIFACTS, "python-raised.png"))
    assert "saved" in done.stderr and "no picture saved" not in done.stderr


def test_exception_completes_the_counted_video(display, tmp_path):
    done = run([PYTHON, FIXTURE, "raise-draw", "4"], display, Q4V_FRAMES="30",
               Q4V_RECORD="mp4", Q4V_CAPTURE_DIR=str(tmp_path))
    assert done.returncode == 1, done.stderr
    assert done.stderr.count("Traceback") == 1
    assert "recorded 4 frames into" in done.stderr, done.stderr
    videos = [f for f in os.listdir(tmp_path) if f.endswith(".mp4")]
    assert len(videos) == 1 and os.path.getsize(tmp_path / videos[0]) > 0


@pytest.mark.parametrize("mode,status,expected", [
    ("raise-init", 1, "KeyError: 'no such thing'"),
    ("exit-draw 2", 3, None),
    ("raise-exit", 1, "RuntimeError: the exit function failed"),
])
def test_callback_that_ends_the_program(display, tmp_path, mode, status, expected):
    done = run([PYTHON, FIXTURE, *mode.split()], display, Q4V_FRAMES="10",
               Q4V_CAPTURE_DIR=str(tmp_path))
    assert done.returncode == status, done.stderr
    assert "exit function" in done.stdout
    if expected:
        assert done.stderr.count("Traceback") == 1 and expected in done.stderr
    else:
        assert "Traceback" not in done.stderr
    assert len(os.listdir(tmp_path)) == 1, "the last frame's picture was not saved"
    assert "q4v_MainEnd" not in done.stderr


@pytest.mark.parametrize("frames", [None, "40"], ids=["live", "counted"])
def test_exception_in_anim_ends_the_loop(display, tmp_path, frames):
    """Between frames: a live loop ends at once, a counted one after one
    more frame, whose picture is saved."""
    settings = {"Q4V_FRAMES": frames, "Q4V_CAPTURE_DIR": str(tmp_path)} if frames else {}
    done = run([PYTHON, FIXTURE, "raise-anim", "5"], display, **settings)
    assert done.returncode == 1, done.stderr
    assert done.stderr.count("Traceback") == 1 and "OSError: failed at step 5" in done.stderr
    assert "exit function" in done.stdout
    if frames:
        assert len(os.listdir(tmp_path)) == 1, done.stderr


def test_ctrl_c_says_farewell_with_status_0(display):
    proc = subprocess.Popen([PYTHON, os.path.join(EXAMPLES, "showcase.py")],
                            env=environment(display), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    started = time.monotonic()
    # The window shows once the loop runs; wait for it with xdotool.
    subprocess.run(["xdotool", "search", "--sync", "--name", "^showcase.py$"],
                   env=environment(display), timeout=60, capture_output=True)
    print(f"window after {time.monotonic() - started:.2f} s")
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=60)
    assert proc.returncode == 0, err
    assert out == "\nbye !\n"
    assert "KeyboardInterrupt" not in err


SNIPPETS = [
    # (code run after init_window, the error's type, text it holds)
    ("q4v.create_scrollv_d('x', 0.5, 1, 0)", "ValueError",
     "q4v.create_scrollv_d (q4v_CreateScrollv_d): 'x': min (1) is not below max (0)"),
    ("q4v.create_switch(3)", "TypeError", "q4v_CreateSwitch): the label must be a str"),
    ("q4v.set_perspective(40, 1, 10)", "ValueError", "q4v_SetPerspective): fovy 40"),
    ("q4v.set_scene_bounds((0, 0, 0), -1)", "ValueError",
     "q4v_SetSceneBounds): radius -1 is negative"),
    ("q4v.set_special_key_action(5000, print)", "ValueError", "key 5000 is not one"),
    ("q4v.set_key_action('ab', print)", "ValueError", "the key must be one character"),
    ("q4v.set_change_function(3, print)", "TypeError", "q4v_SetChangeFunction"),
    ("q4v.draw_text((0, 0, 0), 'x')", "Error",
     "q4v.draw_text (q4v_DrawText): called outside the draw function; call ignored"),
    ("try:\n        q4v.draw_text((0, 0, 0), 'x')\n    except q4v.Error:\n        pass\n"
     "    q4v.draw_text((0, 0, 0), 'again')", "Error",
     "q4v.draw_text (q4v_DrawText): called outside the draw function; call ignored"),
    ("q4v.init_window('again', 10, 10)", "Error", "q4v_InitWindow): called again"),
    ("q4v.set_draw_function(lambda: None); q4v.main_end(0); q4v.main_start(); "
     "q4v.set_background(1, 1, 1)", "Error",
     "q4v_SetBackground): called after the main loop ended"),
]


@pytest.mark.parametrize("code,kind,text", SNIPPETS)
def test_misuse_raises_naming_the_operation(display, code, kind, text):
    program = ("import q4v, sys\nq4v.init_window('misuse', 320, 240)\n"
               f"try:\n    {code}\nexcept Exception as e:\n"
               "    print(type(e).__name__, e)\n    sys.exit(0)\nsys.exit(7)\n")
    done = run([PYTHON, "-c", program], display)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(kind + " "), done.stdout
    assert text in done.stdout
    assert text not in done.stderr, "the refusal was also printed"


def test_messages_reach_sys_stderr_and_a_message_function(display):
    program = (
        "import io, sys, q4v\n"
        "caught = io.StringIO(); sys.stderr = caught\n"
        "q4v.init_window('lines', 320, 240)\n"
        "q4v.set_scroll_width(40)\n"
        "got = []; q4v.set_message_function(got.append)\n"
        "q4v.set_scroll_width(1)\n"
        "q4v.set_message_function(None)\n"
        "sys.__stdout__.write(repr((caught.getvalue(), got)))\n")
    done = run([PYTHON, "-c", program], display)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    caught, got = eval(done.stdout)
    assert caught == "lines: q4v_SetScrollWidth: width 40 is outside 2 to 16; using 16\n"
    assert got == ["lines: q4v_SetScrollWidth: width 1 is outside 2 to 16; using 2"]


def test_readme_program_runs(display, tmp_path):
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.index("```python\n", text.index("## Scenes in Python")) + len("```python\n")
    program = tmp_path / "sphere.py"
    program.write_text(text[start:text.index("```", start)])
    assert "PYTHONPATH=build/python /usr/bin/python3 sphere.py" in text
    # As the README runs it: the build tree's package, which finds the
    # library it was built with (no Q4V_LIBRARY).
    env = environment(display, Q4V_FRAMES="2", Q4V_CAPTURE_DIR=str(tmp_path),
                      PYTHONPATH=os.path.join(BUILD, "python"))
    del env["Q4V_LIBRARY"]
    done = subprocess.run([PYTHON, str(program)], env=env, capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    pictures = [f for f in os.listdir(tmp_path) if f.endswith(".png")]
    assert pictures == ["sphere.py-0001.png"]
    os.makedirs(ARTIFACTS, exist_ok=True)
    shutil.copy(tmp_path / pictures[0], os.path.join(ARTIFACTS, "python-readme.png"))
