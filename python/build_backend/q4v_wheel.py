"""Builds the q4v package's wheel with the standard library alone (PEP 517),
so that `pip install ./python` needs nothing from a package index: the
package is pure Python, a zip of its files and their metadata."""
import base64
import hashlib
import os
import tarfile
import zipfile

NAME = "q4v"
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TAG = "py3-none-any"


def _version():
    with open(os.path.join(HERE, "pyproject.toml"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("version"):
                return line.split("=", 1)[1].strip().strip('"')
    raise RuntimeError("pyproject.toml has no version")


def _metadata():
    with open(os.path.join(HERE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {_version()}\n"
            "Summary: Viewer toolkit for small interactive OpenGL programs, from Python\n"
            "License: MIT\nRequires-Python: >=3.9\n"
            "Description-Content-Type: text/markdown\n\n" + readme)


def _files():
    """The package's files, as (path in the wheel, path here)."""
    package = os.path.join(HERE, NAME)
    for name in sorted(os.listdir(package)):
        if name == "_location.py" or name.startswith(".") or name == "__pycache__":
            continue  # a build tree's own file, never shipped
        if name.endswith(".py") or name == "py.typed":
            yield f"{NAME}/{name}", os.path.join(package, name)


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    info = f"{NAME}-{version}.dist-info"
    wheel_name = f"{NAME}-{version}-{TAG}.whl"
    records = []
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        def add(path, data):
            wheel.writestr(path, data)
            records.append(_record_line(path, data))

        for inside, here in _files():
            with open(here, "rb") as f:
                add(inside, f.read())
        add(f"{info}/METADATA", _metadata().encode())
        add(f"{info}/WHEEL", (f"Wheel-Version: 1.0\nGenerator: {NAME}_wheel\n"
                              f"Root-Is-Purelib: true\nTag: {TAG}\n").encode())
        records.append(f"{info}/RECORD,,")
        wheel.writestr(f"{info}/RECORD", "\n".join(records) + "\n")
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz") as sdist:
        for inside in ("pyproject.toml", "README.md", "build_backend/q4v_wheel.py"):
            sdist.add(os.path.join(HERE, inside), f"{base}/{inside}")
        for inside, here in _files():
            sdist.add(here, f"{base}/{inside}")
        with open(os.path.join(sdist_directory, "PKG-INFO"), "w") as f:
            f.write(_metadata())
        sdist.add(os.path.join(sdist_directory, "PKG-INFO"), f"{base}/PKG-INFO")
    os.remove(os.path.join(sdist_directory, "PKG-INFO"))
    return name
