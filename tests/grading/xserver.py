"""A private Xvfb for the tests, on the display it picks itself (-displayfd)."""

import os
import select
import signal
import subprocess
import time


class XServer:
    def __init__(self, screen="1280x1024x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        text = b""
        deadline = time.monotonic() + 120
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not text.endswith(b"\n") and time.monotonic() < deadline:
                if not select.select([pipe], [], [], deadline - time.monotonic())[0]:
                    break
                chunk = pipe.read(64)
                if not chunk:
                    break
                text += chunk
        if not text.strip().isdigit():
            self.stop()
            raise RuntimeError("Xvfb did not say its display")
        self.display = ":" + text.strip().decode()

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(30)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def clean_env(display, **settings):
    """The environment without any Q4V_ setting of the caller's, plus `settings`."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("Q4V_")}
    env["DISPLAY"] = display
    env.update({k: str(v) for k, v in settings.items()})
    return env


def run(program, display, timeout=120, **settings):
    """Runs a program to its end; (status, stderr text)."""
    done = subprocess.run([program], env=clean_env(display, **settings), capture_output=True,
                          text=True, timeout=timeout, stdin=subprocess.DEVNULL)
    return done.returncode, done.stderr
