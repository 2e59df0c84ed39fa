"""What the Python tests share: a private X server, the programs to run and
a reader for the pictures they save."""
import os
import struct
import subprocess
import sys
import time
import zlib

import pytest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("Q4V_BUILD_DIR", os.path.join(SOURCE, "build"))
PYTHON = "/usr/bin/python3"  # Debian's, which has python3-opengl
HERE = os.path.dirname(os.path.abspath(__file__))
ARTIFACTS = os.path.join(BUILD, "test-artifacts")


@pytest.fixture(scope="session")
def display():
    """A private Xvfb; it picks its own display number (-displayfd)."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        server.kill()
        pytest.fail("Xvfb did not start")
    yield ":" + number.decode().strip()
    server.terminate()
    server.wait(30)


def environment(display, **extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("Q4V_")}
    env["DISPLAY"] = display
    env["Q4V_LIBRARY"] = os.path.join(BUILD, "toolkit", "libq4v.so.0")
    env["PYTHONPATH"] = os.path.join(SOURCE, "python")
    env.update(extra)
    return env


def run(command, display, timeout=120, **extra):
    """Runs a program to its end; the ceiling is only for a hang."""
    started = time.monotonic()
    done = subprocess.run(command, env=environment(display, **extra), capture_output=True,
                          text=True, timeout=timeout)
    print(f"{os.path.basename(command[-1])}: {time.monotonic() - started:.2f} s")
    return done


def read_png(path):
    """(width, height, channels, rows) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    pos, idat, ended = 8, b"", False
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0
            channels = {2: 3, 6: 4, 0: 1, 4: 2}[colour]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            ended = True
        pos += 12 + length
    assert ended, f"{path} is cut short (no IEND)"
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows
