#!/usr/bin/python3
"""showcase.py against the C showcase: frame rate and CPU per animation
frame, under a private Xvfb (Mesa's software GL draws in the program's own
process, so its CPU is the program's).

    /usr/bin/python3 bench/python_showcase.py [build folder] [rounds]

Two measures, each the median of the rounds:
- live: the animation runs at its own pace (about 60 frames a second) for
  10 s after its window shows; the frame count comes from Q4V_STATS_FILE,
  the CPU from the process's own usage, less that of a run of 1 s to leave
  out the start;
- counted: Q4V_FRAMES=600 draws as fast as it can; frames a second and CPU
  per frame, less a run of 60 frames for the start.
Mesa's llvmpipe draws on one thread here (LP_NUM_THREADS=0), so that the
CPU figures are less at the mercy of how other work on the machine
schedules its threads. Not a test: the figures depend on the machine and
its load.
"""
import os
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
PROGRAMS = {
    "C showcase": [os.path.join(BUILD, "showcase", "showcase")],
    "showcase.py": ["/usr/bin/python3", os.path.join(ROOT, "examples", "python", "showcase.py")],
}


def xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 1)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        sys.exit("python_showcase: Xvfb did not start")
    return server, ":" + number.decode().strip()


def run(command, display, seconds=None, **settings):
    """(wall seconds, CPU seconds, frames) of one run."""
    with tempfile.TemporaryDirectory() as tmp:
        stats = os.path.join(tmp, "stats")
        env = {k: v for k, v in os.environ.items() if not k.startswith("Q4V_")}
        env.update(DISPLAY=display, Q4V_STATS_FILE=stats, LP_NUM_THREADS="0", Q4V_CAPTURE_DIR=tmp,
                   Q4V_LIBRARY=os.path.join(BUILD, "toolkit", "libq4v.so.0"),
                   PYTHONPATH=os.path.join(ROOT, "python"), **settings)
        started = time.monotonic()
        proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        if seconds is not None:
            # The signal must come once the loop runs (Python takes a while
            # to import PyOpenGL), so the time counts from the window's map.
            subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                            "^showcase"], env=env, stdout=subprocess.DEVNULL, timeout=120)
            time.sleep(seconds)
            proc.send_signal(signal.SIGTERM)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - started
        frames = count_frames(stats)
    return wall, usage.ru_utime + usage.ru_stime, frames


def count_frames(path):
    """The count on the statistics file's first line, "frames N"."""
    with open(path) as f:
        words = f.readline().split()
    assert words[0] == "frames", words
    return int(words[1])


def median(values):
    return statistics.median(values)


def main():
    server, display = xvfb()
    try:
        print(f"{ROUNDS} rounds, build {BUILD}")
        print(f"{'program':<13} {'live fps':>9} {'live CPU ms/frame':>18} "
              f"{'counted fps':>12} {'counted CPU ms/frame':>21}")
        for name, command in PROGRAMS.items():
            live_fps, live_cpu, fast_fps, fast_cpu = [], [], [], []
            for _ in range(ROUNDS):
                w0, c0, f0 = run(command, display, seconds=1)
                w1, c1, f1 = run(command, display, seconds=11)
                live_fps.append((f1 - f0) / (w1 - w0))
                live_cpu.append(1000 * (c1 - c0) / (f1 - f0))
                w0, c0, f0 = run(command, display, Q4V_FRAMES="60")
                w1, c1, f1 = run(command, display, Q4V_FRAMES="600")
                fast_fps.append((f1 - f0) / (w1 - w0))
                fast_cpu.append(1000 * (c1 - c0) / (f1 - f0))
            print(f"{name:<13} {median(live_fps):9.1f} {median(live_cpu):18.2f} "
                  f"{median(fast_fps):12.1f} {median(fast_cpu):21.2f}", flush=True)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
