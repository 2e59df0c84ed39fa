"""Controls made from Python, driven by real X input (xdotool): `.value`
follows, change functions run, and the state line round-trips."""
import os
import re
import shutil
import subprocess
import time

from conftest import ARTIFACTS, HERE, PYTHON, environment, run

FIXTURE = os.path.join(HERE, "fixture_scene.py")

# Where the fixture's controls stand in its 640 x 480 window (the picture
# python-controls.png in the test artifacts shows them): the switch's box,
# the choice's right arrow, and the horizontal scrollbar's track.
SWITCH = (25, 26)
CHOICE_NEXT = (104, 51)
TRACK = (16, 208, 453)


class Scene:
    def __init__(self, display):
        self.env = environment(display)
        self.proc = subprocess.Popen([PYTHON, FIXTURE, "controls"], env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        started = time.monotonic()
        found = self.xdotool("search", "--sync", "--name", "^fixture$")
        self.window = found.split()[0]
        print(f"window after {time.monotonic() - started:.2f} s")

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=60, check=True).stdout

    def click(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.3)
        self.xdotool("mousemove", "--window", self.window, "400", "300")
        time.sleep(0.3)

    def finish(self):
        self.xdotool("key", "Escape")
        out, err = self.proc.communicate(timeout=60)
        return self.proc.returncode, out, err


def values(out):
    line = [ln for ln in out.splitlines() if ln.startswith("values ")][-1]
    return dict(re.findall(r"(\w+)=(Color\(.*?\)|\S+)", line))


def test_x_input_changes_values_and_runs_change_functions(display):
    scene = Scene(display)
    scene.click(*SWITCH)
    scene.click(*CHOICE_NEXT)
    x0, x1, y = TRACK
    scene.click(x0 + (x1 - x0) * 3 // 4, y)
    scene.xdotool("key", "t")
    scene.xdotool("key", "shift+F2")
    time.sleep(0.5)  # Escape ends the loop before events queued behind it
    status, out, err = scene.finish()
    assert status == 0, err
    got = values(out)
    assert got["flag"] == "True", out
    assert got["shape"] == "1", out
    assert abs(float(got["level"]) - 0.75) < 0.05, out
    assert "changed flag True" in out
    assert "changed shape 1" in out
    assert re.search(r"changed level 0\.7", out)
    assert "key t 0" in out
    assert f"special F2 {1}" in out  # Q4V_MOD_SHIFT
    assert "tint" not in "".join(ln for ln in out.splitlines() if ln.startswith("changed"))


def test_state_line_round_trips(display, tmp_path):
    settings = {"Q4V_STATE": "flag=1 level=0.625 shape=torus tint=0.5,0.25,0.125,1"}
    done = run([PYTHON, FIXTURE, "controls"], display, Q4V_FRAMES="2",
               Q4V_CAPTURE_DIR=str(tmp_path), Q4V_STATE_FILE=str(tmp_path / "state"),
               Q4V_FRAMES_CONTROLS="1", **settings)
    assert done.returncode == 0, done.stderr
    os.makedirs(ARTIFACTS, exist_ok=True)
    shutil.copy(tmp_path / "fixture-0001.png", os.path.join(ARTIFACTS, "python-controls.png"))
    got = values(done.stdout)
    assert got["flag"] == "True" and got["level"] == "0.625" and got["shape"] == "2"
    assert got["tint"] == "Color(r=0.5, g=0.25, b=0.125, a=1.0)"
    # Change functions ran for what the state set, as for the user's input.
    assert "changed level 0.625" in done.stdout
    line = (tmp_path / "state").read_text()
    again = run([PYTHON, FIXTURE, "controls"], display, Q4V_FRAMES="2",
                Q4V_CAPTURE_DIR=str(tmp_path), Q4V_STATE=line.strip())
    assert again.returncode == 0, again.stderr
    assert values(again.stdout) == got
