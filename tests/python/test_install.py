"""The package installed as a user gets it: by cmake --install with the
toolkit, where Debian's python3 finds it and its library, and from the
source tree by pip into a virtual environment (nothing from a package
index: the wheel is built by the standard library, PyOpenGL comes from
Debian)."""
import os
import shutil
import subprocess

from conftest import BUILD, PYTHON, SOURCE, environment, run

PRIMER = os.path.join(SOURCE, "examples", "python", "primer.py")


def clean_env(display, **extra):
    env = environment(display)
    del env["Q4V_LIBRARY"]
    env.pop("PYTHONPATH", None)
    env.update(extra)
    return env


def test_cmake_install_puts_it_where_python3_finds_it(display, tmp_path):
    prefix = tmp_path / "prefix"
    done = subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix)],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    found = [os.path.join(d, "q4v") for d, subdirs, _ in os.walk(prefix) if "q4v" in subdirs
             and d.endswith("dist-packages")]
    assert len(found) == 1, found
    site = os.path.dirname(found[0])
    probe = "import q4v; print(q4v._lib._name)"
    env = clean_env(display, PYTHONPATH=site)
    got = subprocess.run([PYTHON, "-c", probe], env=env, capture_output=True, text=True,
                         timeout=60)
    assert got.returncode == 0, got.stderr
    assert got.stdout.strip() == os.path.join(str(prefix), "lib", "libq4v.so.0") or \
        got.stdout.strip().startswith(str(prefix)), got.stdout
    picture = subprocess.run([PYTHON, PRIMER], env=dict(env, Q4V_FRAMES="2",
                             Q4V_CAPTURE_DIR=str(tmp_path)), capture_output=True, text=True,
                             timeout=120)
    assert picture.returncode == 0, picture.stderr
    # Under the /usr prefix the same rule gives Debian's own folder.
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        cache = f.read()
    assert "Q4V_PYTHON_DIR:STRING=lib/python3" in cache


def test_pip_install_into_a_venv(display, tmp_path):
    source = tmp_path / "source"
    shutil.copytree(os.path.join(SOURCE, "python"), source)
    venv = tmp_path / "venv"
    made = subprocess.run([PYTHON, "-m", "venv", "--system-site-packages", str(venv)],
                          capture_output=True, text=True, timeout=300)
    assert made.returncode == 0, made.stderr
    # The plain command, with every package index out of reach: the wheel
    # is built by the standard library alone.
    pip = subprocess.run([str(venv / "bin" / "pip"), "install", str(source)],
                         capture_output=True, text=True, timeout=300,
                         env=dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1",
                                  PIP_NO_INDEX="1"))
    assert pip.returncode == 0, pip.stdout + pip.stderr
    python = str(venv / "bin" / "python")
    where = subprocess.run([python, "-c", "import q4v.__init__ as m; print(m.__file__)"],
                           env=clean_env(display, Q4V_LIBRARY=os.path.join(
                               BUILD, "toolkit", "libq4v.so.0")),
                           capture_output=True, text=True, timeout=60, cwd=tmp_path)
    assert where.returncode == 0, where.stderr
    assert where.stdout.startswith(str(venv)), where.stdout
    # Without Q4V_LIBRARY and with no toolkit installed on the system, it
    # says what it tried and what to do.
    if not os.path.exists("/usr/lib/x86_64-linux-gnu/libq4v.so.0") and \
            not os.path.exists("/usr/local/lib/libq4v.so.0"):
        missing = subprocess.run([python, "-c", "import q4v"], env=clean_env(display),
                                 capture_output=True, text=True, timeout=60, cwd=tmp_path)
        assert missing.returncode == 1
        assert "cannot load the toolkit's library libq4v.so.0" in missing.stderr
        assert "set Q4V_LIBRARY" in missing.stderr
    done = subprocess.run([python, PRIMER],
                          env=clean_env(display, Q4V_FRAMES="2", Q4V_CAPTURE_DIR=str(tmp_path),
                                        Q4V_LIBRARY=os.path.join(BUILD, "toolkit",
                                                                 "libq4v.so.0")),
                          capture_output=True, text=True, timeout=120, cwd=tmp_path)
    assert done.returncode == 0, done.stderr


def test_the_wheel_holds_the_package_and_nothing_of_a_build(tmp_path):
    import zipfile
    source = tmp_path / "source"
    shutil.copytree(os.path.join(SOURCE, "python"), source)
    (source / "q4v" / "_location.py").write_text("LIBRARY = 'a build tree'\n")
    out = tmp_path / "wheel"
    out.mkdir()
    done = subprocess.run([PYTHON, "-c", "import sys, q4v_wheel; "
                           "print(q4v_wheel.build_wheel(sys.argv[1]))", str(out)],
                          cwd=source / "build_backend", capture_output=True, text=True,
                          timeout=60, env=dict(os.environ, PYTHONPATH=str(source / "build_backend")))
    assert done.returncode == 0, done.stderr
    name = done.stdout.strip()
    assert name == "q4v-0.3.0-py3-none-any.whl"
    with zipfile.ZipFile(out / name) as wheel:
        names = sorted(wheel.namelist())
    assert names == ["q4v-0.3.0.dist-info/METADATA", "q4v-0.3.0.dist-info/RECORD",
                     "q4v-0.3.0.dist-info/WHEEL", "q4v/__init__.py", "q4v/_docs.py",
                     "q4v/py.typed"]
