"""q4v-grade as a teacher runs it, from an installed toolkit: the worked
example's class (sources built against the installed files) plus a program
that hangs and one that crashes."""

import argparse
import html.parser
import json
import os
import shutil
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("--cmake", required=True)
parser.add_argument("--build-dir", required=True)
parser.add_argument("--config", default="")
parser.add_argument("--source-dir", required=True)
parser.add_argument("--work", required=True)
parser.add_argument("--artifacts", required=True)
parser.add_argument("--without-python", action="store_true",
                    help="leave the scene in Python out (a sanitized library needs its runtime "
                    "preloaded into python3, which the Python package's own tests do)")
args = parser.parse_args()

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


shutil.rmtree(args.work, ignore_errors=True)
os.makedirs(args.work)
prefix = os.path.join(args.work, "prefix")
command = [args.cmake, "--install", args.build_dir, "--prefix", prefix]
if args.config:
    command += ["--config", args.config]
subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
grade = os.path.join(prefix, "bin", "q4v-grade")
check(os.access(grade, os.X_OK) and os.access(os.path.join(prefix, "bin", "q4v-compare"), os.X_OK),
      "q4v-grade and q4v-compare are installed")
pkgconfig = [os.path.join(root, "pkgconfig") for root, dirs, _ in os.walk(prefix)
             if "pkgconfig" in dirs]

example = os.path.join(args.source_dir, "examples", "grading")
students = os.path.join(args.work, "class")
shutil.copytree(os.path.join(example, "class"), students)
fixtures = ("hang", "crash") if args.without_python else ("hang", "crash", "python")
for fixture in fixtures:
    shutil.copytree(os.path.join(args.source_dir, "tests", "grading", "fixtures", fixture),
                    os.path.join(students, fixture))
out = os.path.join(args.work, "report")
# The Python scene imports the package as the build lays it out.
env = dict(os.environ, PKG_CONFIG_PATH=":".join(pkgconfig),
           PYTHONPATH=os.path.join(args.build_dir, "python"))
limit = 10
started = time.monotonic()
done = subprocess.run([grade, "--time-limit", str(limit), "--jobs", "4",
                       os.path.join(example, "shots.txt"), os.path.join(example, "model"),
                       students, out], env=env, capture_output=True, text=True)
seconds = time.monotonic() - started
print(done.stdout + done.stderr, end="")
print("grading run: %.1f s" % seconds)
check(done.returncode == 0, "the grading run ends with status 0 (%d)" % done.returncode)

results = json.load(open(os.path.join(out, "results.json")))
tests = results["tests"]
check(all(set(t) == {"name", "score", "max_score", "output"} for t in tests),
      "each test has a name, a score, a maximum and an output")
by_name = {t["name"]: t for t in tests}
shots = ["front", "above", "no-hat"]
want = {"ada": (1, "pass"), "ben": (0, "fail"), "hang": (0, "hangs"), "crash": (0, "crashed")}
if not args.without_python:
    want["python"] = (1, "pass")
for student, (score, word) in want.items():
    for shot in shots:
        t = by_name.get("%s: %s" % (student, shot))
        check(t is not None and t["score"] == score and t["max_score"] == 1 and
              t["output"].startswith(word),
              "%s: %s scores %d, says %s: %s" % (student, shot, score, word,
                                                 t and t["output"].split("\n")[0]))
score = sum(3 * points for points, _ in want.values())
check(results["score"] == score and results["max_score"] == 3 * len(want),
      "the class scores %d of %d (%s of %s)" % (score, 3 * len(want), results["score"],
                                                results["max_score"]))
check("time limit of 10 s" in by_name["hang: front"]["output"],
      "the hang is said with its time limit")
check("SIGSEGV" in by_name["crash: front"]["output"], "the crash is said with its signal")
for line in (done.stderr.splitlines()):
    if line.startswith("q4v-grade: hang:"):
        took = float(line.rsplit(",", 1)[1].strip().rstrip(" s"))
        print("the hang was ended after %.1f s (limit %d s)" % (took, limit))
        check(took >= limit, "the hang ran its whole time limit and was ended")


# Every cell links to a page that exists; a compared cell to its pair's part.
class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.ids = [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        if "id" in a:
            self.ids.append(a["id"])


index = Links()
index.feed(open(os.path.join(out, "index.html")).read())
for student in [n for n in ("ada", "ben", "python") if n in want]:
    for shot in shots:
        link = "students/%s/report.html#%s.png" % (student, shot)
        page = Links()
        path = os.path.join(out, link.split("#")[0])
        if os.path.exists(path):
            page.feed(open(path).read())
        check(link in index.links and shot + ".png" in page.ids,
              "the %s / %s cell links to its pair's page" % (student, shot))
for link in index.links:
    check(os.path.exists(os.path.join(out, link.split("#")[0])), "%s exists" % link)
shutil.rmtree(os.path.join(args.artifacts, "grading-report"), ignore_errors=True)
shutil.copytree(out, os.path.join(args.artifacts, "grading-report"),
                ignore=shutil.ignore_patterns("bin"))

print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)
