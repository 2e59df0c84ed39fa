"""q4v-compare on a table of picture pairs: each pair's verdict at the
default threshold and exit status, its ssim beside scikit-image's, the JSON,
the difference pictures and the offline report."""

import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys

import numpy as np
from skimage.filters import gaussian
from skimage.io import imread, imsave
from skimage.metrics import structural_similarity

from xserver import XServer, run

parser = argparse.ArgumentParser()
parser.add_argument("--compare", required=True)
parser.add_argument("--showcase", required=True)
parser.add_argument("--model", required=True)
parser.add_argument("--tessellation", required=True, help="the model drawn with other tessellation")
parser.add_argument("--light", required=True, help="the model with its light elsewhere")
parser.add_argument("--work", required=True)
parser.add_argument("--artifacts", required=True)
args = parser.parse_args()

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


shutil.rmtree(args.work, ignore_errors=True)
os.makedirs(args.work)
pics = os.path.join(args.work, "pictures")
os.makedirs(pics)


def shots(program, lines, prefix):
    path = os.path.join(args.work, prefix + ".txt")
    with open(path, "w") as f:
        f.write("".join("%s-%s: %s\n" % (prefix, n, l) for n, l in lines))
    status, err = run(program, x.display, Q4V_SHOTS=path, Q4V_CAPTURE_DIR=pics)
    if status != 0:
        raise SystemExit("%s did not take its shots:\n%s" % (program, err))


VIEW = "camera target=0,0,0 theta=0.785398 phi=0.6 d=6"
TURNED = "camera target=0,0,0 theta=%r phi=0.6 d=6" % (0.785398 + math.radians(5))
SCENE = "camera target=0,0,1 theta=-1.2 phi=0.5 d=8"
with XServer() as x:
    shots(args.showcase, [("base", VIEW), ("turned", TURNED)], "showcase")
    shots(args.model, [("front", SCENE), ("colour", SCENE + " hue=0.2,0.6,0.9,1")], "model")
    shots(args.tessellation, [("front", SCENE)], "tessellation")
    shots(args.light, [("front", SCENE)], "light")


def p(name):
    return os.path.join(pics, name + ".png")


base = imread(p("showcase-base"))[..., :3]
rng = np.random.default_rng(7)
noisy = np.clip(np.rint(base + rng.normal(0, 2, base.shape)), 0, 255).astype(np.uint8)
imsave(p("showcase-noise"), noisy, check_contrast=False)
blurred = gaussian(base.astype(np.float64), sigma=2, channel_axis=-1, preserve_range=True)
imsave(p("showcase-blur"), np.clip(np.rint(blurred), 0, 255).astype(np.uint8), check_contrast=False)
imsave(p("showcase-smaller"), base[:-8, :-8], check_contrast=False)
with open(p("showcase-base"), "rb") as f, open(p("broken"), "wb") as g:
    g.write(f.read()[:600])

# (case, expected, actual, verdict, exit status)
CASES = [
    ("identical", "showcase-base", "showcase-base", "pass", 0),
    ("small noise (sigma 2)", "showcase-base", "showcase-noise", "pass", 0),
    ("other tessellation", "model-front", "tessellation-front", "pass", 0),
    ("blur (sigma 2)", "showcase-base", "showcase-blur", "fail", 1),
    ("camera turned 5 degrees", "showcase-base", "showcase-turned", "fail", 1),
    ("another colour", "model-front", "model-colour", "fail", 1),
    ("light elsewhere", "model-front", "light-front", "fail", 1),
    ("another size", "showcase-base", "showcase-smaller", "error", 2),
    ("missing file", "showcase-base", "nosuch", "error", 2),
    ("broken PNG", "showcase-base", "broken", "error", 2),
]


def luminance(path):
    rgb = imread(path)[..., :3].astype(np.float64)
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


rows = []
diffs = os.path.join(args.work, "diff")
for case, e, a, verdict, status in CASES:
    out = os.path.join(args.work, "pair.json")
    if os.path.exists(out):
        os.remove(out)
    done = subprocess.run([args.compare, "--json", out, "--diff", diffs, p(e), p(a)],
                          capture_output=True, text=True)
    check(done.returncode == status, "%s: exit status %d (%d)" % (case, status, done.returncode))
    pair = json.load(open(out))["pairs"][0] if os.path.exists(out) else {}
    check(pair.get("verdict") == verdict, "%s: %s (%s)" % (case, verdict, pair.get("verdict")))
    ours = pair.get("ssim")
    theirs = None
    if verdict != "error":
        theirs = structural_similarity(luminance(p(e)), luminance(p(a)), gaussian_weights=True,
                                       sigma=1.5, use_sample_covariance=False, data_range=255)
        check(ours is not None and abs(ours - theirs) < 0.005,
              "%s: ssim %s agrees with scikit-image's %.6f" % (case, ours, theirs))
        check(os.path.exists(os.path.join(diffs, os.path.basename(p(a)))),
              "%s: a difference picture" % case)
    else:
        lines = done.stderr.strip().splitlines()
        check(len(lines) == 1 and os.path.basename(p(a)) in lines[0],
              "%s: one line naming the file: %s" % (case, lines))
    rows.append((case, ours, theirs, pair.get("verdict"), done.returncode,
                 pair.get("differing"), pair.get("largest")))

print("\n%-26s %9s %13s %8s %6s %8s %7s" % ("case", "ssim", "scikit-image", "verdict", "exit",
                                            "differ", "largest"))
for case, ours, theirs, verdict, status, differing, largest in rows:
    fmt = lambda v, f: f % v if v is not None else "-"
    print("%-26s %9s %13s %8s %6d %8s %7s" % (
        case, fmt(ours, "%.5f"), fmt(theirs, "%.5f"), verdict, status,
        fmt(differing and 100 * differing, "%.2f%%") if differing is not None else "-",
        fmt(largest, "%d")))
print()

# Folders: paired by name; one without its pair is an error naming it.
exp_dir, act_dir = os.path.join(args.work, "expected"), os.path.join(args.work, "actual")
for d in (exp_dir, act_dir):
    os.makedirs(d)
for name, src_e, src_a in (("a.png", "showcase-base", "showcase-noise"),
                           ("b.png", "showcase-base", "showcase-turned")):
    shutil.copy(p(src_e), os.path.join(exp_dir, name))
    shutil.copy(p(src_a), os.path.join(act_dir, name))
report = os.path.join(args.artifacts, "compare-report.html")
done = subprocess.run([args.compare, "--report", report, "--json",
                       os.path.join(args.work, "folders.json"), exp_dir, act_dir],
                      capture_output=True, text=True)
check(done.returncode == 1, "folders: one pair fails, status 1 (%d)" % done.returncode)
check(re.search(r"^a\.png: ssim .*: pass$", done.stdout, re.M) and
      re.search(r"^b\.png: ssim .*: fail$", done.stdout, re.M),
      "folders: one line per pair with its verdict:\n" + done.stdout)
page = open(report).read() if os.path.exists(report) else ""
check(page.count("data:image/png;base64,") == 6 and "src=\"http" not in page,
      "the report embeds its six pictures and needs nothing else")
shutil.copy(p("showcase-base"), os.path.join(exp_dir, "c.png"))
done = subprocess.run([args.compare, exp_dir, act_dir], capture_output=True, text=True)
check(done.returncode == 2 and "c.png: missing" in done.stderr,
      "folders: a picture without its pair is an error naming it: " + done.stderr.strip())

# The help says what every figure means and the default threshold.
done = subprocess.run([args.compare, "--help"], capture_output=True, text=True)
for word in ("ssim", "differ", "largest", "--threshold", "default 0.", "--max-differing", "--diff", "--json",
             "--report", "Exit status"):
    check(word in done.stdout, "--help tells of %s" % word)

print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)
