"""Q4V_SHOTS with showcase: each shot's picture is the one a separate run with
Q4V_STATE and Q4V_FRAMES gives, byte for byte; a bad part fails only its shot
(status 1); two runs give identical files."""

import argparse
import filecmp
import os
import shutil
import sys
import time

import subprocess

from xserver import XServer, clean_env, run

parser = argparse.ArgumentParser()
parser.add_argument("--showcase", required=True)
parser.add_argument("--changes", required=True)
parser.add_argument("--work", required=True)
args = parser.parse_args()

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


shutil.rmtree(args.work, ignore_errors=True)
os.makedirs(args.work)

# Each shot: (name, state line, frames). The second comes back from the
# first's camera and values to the start's; the last steps the animation
# (showcase's ring keeps its own angle, which no shot puts back).
SHOTS = [
    ("front", "camera target=0,0,0 theta=0 phi=0.3 d=6 fovy=40 ray=1.2 teapot=0 alf=0.9", 1),
    ("start", "", 1),
    ("hidden", "hidden=1 shin=0.9 diff=0.8 paused=1", 1),
    ("turned", "camera target=0.5,0,0 theta=2.2 phi=0.9 d=9 ang=120 \"cone  \"=0", 3),
]

shots_file = os.path.join(args.work, "shots.txt")
with open(shots_file, "w") as f:
    f.write("# showcase at four states\n\n")
    for name, line, frames in SHOTS:
        extra = " frames=%d" % frames if frames != 1 else ""
        f.write("%s: %s%s   # a comment\n" % (name, line, extra))

with XServer() as x:
    started = time.monotonic()
    runs = []
    for k in range(2):
        out = os.path.join(args.work, "run%d" % k)
        os.makedirs(out)
        status, err = run(args.showcase, x.display, Q4V_SHOTS=shots_file, Q4V_CAPTURE_DIR=out)
        check(status == 0, "run %d of every shot ends with status 0 (%d)" % (k, status))
        check(sorted(os.listdir(out)) == sorted(n + ".png" for n, _, _ in SHOTS),
              "run %d saves one picture per shot, by name: %s" % (k, sorted(os.listdir(out))))
        runs.append(out)
    print("two runs of %d shots: %.2f s" % (len(SHOTS), time.monotonic() - started))
    for name, _, _ in SHOTS:
        a, b = (os.path.join(r, name + ".png") for r in runs)
        check(os.path.exists(a) and os.path.exists(b) and filecmp.cmp(a, b, shallow=False),
              "%s.png is byte for byte the same in both runs" % name)

    # Separate runs: one program start per state.
    for name, line, frames in SHOTS:
        out = os.path.join(args.work, "separate-" + name)
        os.makedirs(out)
        settings = {"Q4V_FRAMES": frames, "Q4V_CAPTURE_DIR": out}
        if line:
            settings["Q4V_STATE"] = line
        status, err = run(args.showcase, x.display, **settings)
        single = os.path.join(out, "showcase-0001.png")
        shot = os.path.join(runs[0], name + ".png")
        check(status == 0 and os.path.exists(single) and os.path.exists(shot) and
              filecmp.cmp(single, shot, shallow=False),
              "shot %s is byte for byte what Q4V_STATE + Q4V_FRAMES=%d give" % (name, frames))

    # Bad parts fail their own shot only; a name that is no plain file name
    # is refused; an old picture of a failed shot's name does not survive.
    bad_file = os.path.join(args.work, "bad.txt")
    with open(bad_file, "w") as f:
        f.write("front: %s\n" % SHOTS[0][1])
        f.write("unknown: ray=1 nosuch=3\n")
        f.write("range: ray=7\n")
        f.write("../outside: ray=1\n")
        f.write("frames: frames=0\n")
        f.write("no colon here\n")
        f.write("front: ray=1\n")
        f.write("hidden: %s\n" % SHOTS[2][1])
    out = os.path.join(args.work, "bad")
    os.makedirs(out)
    with open(os.path.join(out, "range.png"), "w") as f:
        f.write("an old picture")
    status, err = run(args.showcase, x.display, Q4V_SHOTS=bad_file, Q4V_CAPTURE_DIR=out)
    print(err, end="")
    check(status == 1, "a run with failed shots ends with status 1 (%d)" % status)
    check(sorted(os.listdir(out)) == ["front.png", "hidden.png"],
          "only the good shots are saved: %s" % sorted(os.listdir(out)))
    for name in ("front", "hidden"):
        a, b = os.path.join(out, name + ".png"), os.path.join(runs[0], name + ".png")
        check(os.path.exists(a) and filecmp.cmp(a, b, shallow=False),
              "%s after failed shots is the same picture as without them" % name)
    lines = err.splitlines()
    expected = [
        ("bad.txt:2: shot unknown not taken: no control is labelled nosuch", 1),
        ("bad.txt:3: shot range not taken: ray=7 is outside its range", 1),
        ("bad.txt:4: not a shot: \"../outside\" is not a plain file name", 1),
        ("bad.txt:5: not a shot: shot frames: frames=0 needs a whole number", 1),
        ("bad.txt:6: not a shot: needs \"name: state line\"", 1),
        ("bad.txt:7: not a shot: shot front is already on line 1", 1),
        ("6 of the 8 shots in", 1),
    ]
    for text, count in expected:
        found = sum(text in line for line in lines)
        check(found == count, "one line says: %s (%d)" % (text, found))
    check(not os.path.exists(os.path.join(args.work, "outside.png")),
          "the refused name wrote nothing outside the folder")

    # An unreadable shots file: said, nothing saved, status 1.
    out = os.path.join(args.work, "none")
    os.makedirs(out)
    status, err = run(args.showcase, x.display, Q4V_SHOTS=os.path.join(args.work, "nosuch.txt"),
                      Q4V_CAPTURE_DIR=out)
    check(status == 1 and "cannot read the shots from" in err and not os.listdir(out),
          "a missing shots file is said, saves nothing, status 1 (%d)" % status)

    # A value a shot sets runs its change function, and so does its going
    # back to the start for the next shot; each shot's clock starts at 0.
    changes_file = os.path.join(args.work, "changes.txt")
    with open(changes_file, "w") as f:
        f.write("three: level=3 frames=3\nsame: level=3\nstart: frames=2\n")
    out = os.path.join(args.work, "changes")
    os.makedirs(out)
    done = subprocess.run([args.changes], env=clean_env(x.display, Q4V_SHOTS=changes_file,
                                                        Q4V_CAPTURE_DIR=out),
                          capture_output=True, text=True, timeout=120)
    lines = [l for l in done.stdout.splitlines() if l]
    print("\n".join(lines))
    # (The second shot's value is the first one's, but from the start's 1, as a
    # run of its own would see it: its change function runs once.)
    want = ["level changed to 3", "anim at 0.0167", "anim at 0.0333", "level changed to 3",
            "level changed to 1", "anim at 0.0167"]
    check(done.returncode == 0 and lines == want,
          "change functions run for a shot's values and for their going back; the clock "
          "starts at 0 for each shot")

print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)
