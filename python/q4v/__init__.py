"""q4v: the viewer toolkit from Python.

One window, an orbit camera, one light and on-screen controls around a scene
drawn with fixed-function OpenGL (PyOpenGL's GL, GLU and GLUT). Every
operation of the C header q4v.h has a face here, named in snake case
(q4v_CreateScrollv_d is q4v.create_scrollv_d); help() on each shows the
header's text for it. What differs from C:

- a control is made from a starting value instead of a pointer and returns
  an object whose ``.value`` reads and writes the variable the toolkit
  writes (switches ``bool``, scrollbars ``float`` or ``int``, colours a
  4-tuple, choices an index, with ``.name`` for the chosen name);
- callbacks are Python callables, and the registering calls also work as
  decorators (``@q4v.draw``, ``@q4v.key("t")``, ``@ray.on_change``);
- an exception raised in a callback prints its traceback and ends the loop,
  the exit function running, pictures and videos completed, the status 1;
- misuse raises an error naming the operation (TypeError or ValueError for
  a wrong argument, q4v.Error for a call the toolkit would ignore), where C
  prints a line and goes on;
- the toolkit's lines go to sys.stderr (or to set_message_function's
  function), so that they can be captured.

The library is found through Q4V_LIBRARY (the file's path), then the build
tree or the install this package came with, then the system's loader.
"""

from __future__ import annotations

import atexit
import ctypes
import math
import os
import sys
import traceback
from typing import Any, Callable, NamedTuple, Optional, Sequence, Union

from ._docs import DOCS as _DOCS

__all__ = [
    "Error", "Point3", "Color", "Camera", "Control", "Switch", "Scrollbar", "ColorControl",
    "Choice", "Value", "OPERATIONS",
]

Callback = Callable[[], Any]
Text = Union[str, bytes]


class Error(RuntimeError):
    """A call the toolkit refused: the message names the operation."""


# --- the library ------------------------------------------------------------


def _candidates() -> list:
    found = []
    env = os.environ.get("Q4V_LIBRARY")
    if env:
        return [("Q4V_LIBRARY", env)]
    try:
        from ._location import LIBRARY  # written by the build and by the install
        found.append(("the toolkit this package was built or installed with", LIBRARY))
    except ImportError:
        pass
    found.append(("the system's loader", "libq4v.so.0"))
    return found


def _load() -> ctypes.CDLL:
    tried = []
    for where, path in _candidates():
        try:
            return ctypes.CDLL(path)
        except OSError as e:
            tried.append(f"{path} ({where}): {e}")
    raise ImportError(
        "q4v: cannot load the toolkit's library libq4v.so.0; tried "
        + "; ".join(tried)
        + ". Install the toolkit (cmake --install, or the libq4v0 package), "
        "or set Q4V_LIBRARY to the library's path (e.g. build/toolkit/libq4v.so.0)."
    )


_lib = _load()


class _CColor(ctypes.Structure):
    _fields_ = [("r", ctypes.c_float), ("g", ctypes.c_float), ("b", ctypes.c_float),
                ("a", ctypes.c_float)]


class _CPoint3(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("z", ctypes.c_double)]


class _CCamera(ctypes.Structure):
    _fields_ = [("position", ctypes.POINTER(_CPoint3)), ("target", ctypes.POINTER(_CPoint3)),
                ("theta", ctypes.c_double), ("phi", ctypes.c_double), ("d", ctypes.c_double)]


_FUNCTION = ctypes.CFUNCTYPE(None)
_MESSAGE_FUNCTION = ctypes.CFUNCTYPE(None, ctypes.c_char_p)
_POINTER_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_int, ctypes.c_int)

_c = ctypes
_P = ctypes.POINTER
_SIGNATURES = {
    "q4v_InitWindow": (None, [_c.c_char_p, _c.c_int, _c.c_int]),
    "q4v_SetWindowBuffers": (None, [_c.c_int]),
    "q4v_SetInitFunction": (None, [_FUNCTION]),
    "q4v_SetDrawFunction": (None, [_FUNCTION]),
    "q4v_SetAnimFunction": (None, [_FUNCTION]),
    "q4v_SetExitFunction": (None, [_FUNCTION]),
    "q4v_MainStart": (_c.c_int, []),
    "q4v_MainEnd": (None, [_c.c_int]),
    "q4v_SetBackground": (None, [_c.c_float] * 3),
    "q4v_GetTime": (_c.c_double, []),
    "q4v_SetMessageFunction": (None, [_MESSAGE_FUNCTION]),
    "q4v_SetPerspective": (None, [_c.c_float] * 3),
    "q4v_SetCameraSpheric": (None, [_c.c_double] * 3 + [_P(_CPoint3)]),
    "q4v_GetCamera": (_P(_CCamera), []),
    "q4v_SetSceneBounds": (None, [_P(_CPoint3), _c.c_double]),
    "q4v_SetLightAmbient": (None, [_c.c_float] * 3),
    "q4v_SetLightDiffuse": (None, [_c.c_float] * 3),
    "q4v_SetLightSpecular": (None, [_c.c_float] * 3),
    "q4v_SetLightPosition": (None, [_c.c_float] * 3),
    "q4v_SetLightDirection": (None, [_c.c_float] * 3),
    "q4v_CreateSwitch": (None, [_c.c_char_p, _P(_c.c_int), _c.c_char_p]),
    "q4v_SetScrollWidth": (None, [_c.c_int]),
    "q4v_CreateScrollv_d": (None, [_c.c_char_p, _P(_c.c_double), _c.c_double, _c.c_double,
                                   _c.c_double, _c.c_char_p]),
    "q4v_CreateScrollh_d": (None, [_c.c_char_p, _P(_c.c_double), _c.c_double, _c.c_double,
                                   _c.c_double, _c.c_char_p]),
    "q4v_CreateScrollv_i": (None, [_c.c_char_p, _P(_c.c_int), _c.c_int, _c.c_int, _c.c_double,
                                   _c.c_char_p]),
    "q4v_CreateScrollh_i": (None, [_c.c_char_p, _P(_c.c_int), _c.c_int, _c.c_int, _c.c_double,
                                   _c.c_char_p]),
    "q4v_CreateButton": (None, [_c.c_char_p, _FUNCTION, _c.c_char_p]),
    "q4v_CreateColor": (None, [_c.c_char_p, _P(_CColor), _c.c_char_p]),
    "q4v_CreateChoice": (None, [_c.c_char_p, _P(_c.c_int), _P(_c.c_char_p), _c.c_int,
                                _c.c_char_p]),
    "q4v_CreateValue_d": (None, [_c.c_char_p, _P(_c.c_double), _c.c_char_p]),
    "q4v_CreateValue_i": (None, [_c.c_char_p, _P(_c.c_int), _c.c_char_p]),
    "q4v_SetChangeFunction": (None, [_c.c_void_p, _FUNCTION]),
    "q4v_SetKeyAction": (None, [_c.c_char, _FUNCTION, _c.c_char_p]),
    "q4v_SetSpecialKeyAction": (None, [_c.c_int, _FUNCTION, _c.c_char_p]),
    "q4v_GetModifiers": (_c.c_int, []),
    "q4v_SetClickFunction": (None, [_FUNCTION]),
    "q4v_GetClickPoint": (_c.c_int, [_P(_CPoint3)]),
    "q4v_DrawText": (None, [_P(_CPoint3), _c.c_char_p]),
    "q4v_FillColorMap": (None, [_P(_CColor), _c.c_int]),
    "q4v_FillColorRamp": (None, [_P(_CColor), _c.c_int]),
    "q4v_Material": (None, [_P(_CColor)] + [_c.c_float] * 5),
    "q4v_RequestFrame": (None, []),
    "q4v_IsKeyDown": (_c.c_int, [_c.c_int]),
    "q4v_SetPointerFunction": (None, [_POINTER_FUNCTION]),
    "q4v_GetPointerRay": (None, [_P(_CPoint3), _P(_CPoint3)]),
    "q4v_GetPointerPoint": (_c.c_int, [_P(_CPoint3)]),
    "q4v_GetPointerPixel": (None, [_P(_c.c_int), _P(_c.c_int)]),
    "q4v_SetPickName": (None, [_c.c_int]),
    "q4v_GetPickName": (_c.c_int, []),
    "q4v_SetOverlayFunction": (None, [_FUNCTION]),
    "q4v_DrawTextAt": (None, [_c.c_int, _c.c_int, _c.c_char_p]),
}

for _name, (_res, _args) in _SIGNATURES.items():
    try:
        _f = getattr(_lib, _name)
    except AttributeError:  # an older library: the face raises when called
        continue
    _f.restype = _res
    _f.argtypes = _args


def _c_op(cname: str):
    try:
        return getattr(_lib, cname)
    except AttributeError:
        raise Error(f"{cname}: this library ({_lib._name}) has no such operation; "
                    "it is older than this package") from None


# --- constants ----------------------------------------------------------------

VERSION = (0, 3, 0)

Q4V_KEY_F1, Q4V_KEY_F2, Q4V_KEY_F3, Q4V_KEY_F4 = 1, 2, 3, 4
Q4V_KEY_F5, Q4V_KEY_F6, Q4V_KEY_F7, Q4V_KEY_F8 = 5, 6, 7, 8
Q4V_KEY_F9, Q4V_KEY_F10, Q4V_KEY_F11, Q4V_KEY_F12 = 9, 10, 11, 12
Q4V_KEY_LEFT = 100
Q4V_KEY_UP = 101
Q4V_KEY_RIGHT = 102
Q4V_KEY_DOWN = 103
Q4V_KEY_PAGE_UP = 104
Q4V_KEY_PAGE_DOWN = 105
Q4V_KEY_HOME = 106
Q4V_KEY_END = 107
Q4V_KEY_INSERT = 108
Q4V_KEY_DELETE = 111

Q4V_MOD_SHIFT = 1
Q4V_MOD_CTRL = 2
Q4V_MOD_ALT = 4

Q4V_STENCIL = 1
Q4V_ACCUM = 2
Q4V_MULTISAMPLE = 4

Q4V_BUTTON_NONE = -1
Q4V_BUTTON_LEFT = 0
Q4V_BUTTON_MIDDLE = 1
Q4V_BUTTON_RIGHT = 2

Q4V_PRESS = 1
Q4V_DRAG = 2
Q4V_RELEASE = 3
Q4V_MOVE = 4


def Q4V_SPECIAL(key: int) -> int:  # noqa: N802 - the header's macro
    """A special key as q4v.is_key_down names it (the header's macro)."""
    return 0x100 | key


_SPECIAL_KEYS = frozenset(v for k, v in list(globals().items()) if k.startswith("Q4V_KEY_"))
__all__ += [k for k in list(globals()) if k.startswith(("Q4V_KEY_", "Q4V_MOD_", "Q4V_BUTTON_"))]
__all__ += ["Q4V_PRESS", "Q4V_DRAG", "Q4V_RELEASE", "Q4V_MOVE", "Q4V_SPECIAL"]
__all__ += ["Q4V_STENCIL", "Q4V_ACCUM", "Q4V_MULTISAMPLE"]


# --- types ----------------------------------------------------------------------


class Point3(NamedTuple):
    """A point in scene units."""
    x: float
    y: float
    z: float


class Color(NamedTuple):
    """A colour: red, green, blue, alpha, each nominally from 0 to 1."""
    r: float
    g: float
    b: float
    a: float = 1.0


class Camera(NamedTuple):
    """The camera as q4v.get_camera reads it from the toolkit's live record:
    theta is the azimuth from +x towards +y, phi the elevation above the xy
    plane (radians), d the distance from the target. position always equals
    target + d * (cos phi cos theta, cos phi sin theta, sin phi)."""
    position: Point3
    target: Point3
    theta: float
    phi: float
    d: float


# --- the toolkit's lines, and errors --------------------------------------------

_captures: list = []          # one list per toolkit call being watched
_message_function: Optional[Callable[[str], Any]] = None


def _deliver(line: str) -> None:
    if _message_function is not None:
        try:
            _message_function(line)
            return
        except Exception:
            traceback.print_exc(file=sys.stderr)
    stream = sys.stderr
    if stream is not None:
        stream.write(line + "\n")
        stream.flush()


def _on_message(raw: bytes) -> None:
    try:
        line = raw.decode("utf-8", "replace")
        if _captures:
            _captures[-1].append(line)
        else:
            _deliver(line)
    except BaseException:  # never let an exception unwind into the toolkit
        pass


_on_message_c = _MESSAGE_FUNCTION(_on_message)
if hasattr(_lib, "q4v_SetMessageFunction"):
    _lib.q4v_SetMessageFunction(_on_message_c)
    # A line the toolkit prints while the interpreter shuts down goes to
    # stderr itself: no Python may run by then.
    atexit.register(_lib.q4v_SetMessageFunction, _MESSAGE_FUNCTION())


def _pyname(cname: str) -> str:
    face = OPERATIONS.get(cname)
    return f"q4v.{face.__name__} ({cname})" if face else cname


def _call(cname: str, *args):
    """Calls the operation; a line it prints about refusing the call is
    raised as q4v.Error, every other line is passed on."""
    _captures.append([])
    try:
        result = _c_op(cname)(*args)
    finally:
        lines = _captures.pop()
    refused = None
    for line in lines:
        at = line.find(cname + ":")
        if refused is None and at >= 0 and line.endswith("call ignored"):
            refused = line[at:]
        else:
            (_captures[-1].append(line) if _captures else _deliver(line))
    if refused is not None:
        raise Error(refused.replace(cname, _pyname(cname), 1))
    return result


def _fail(cname: str, text: str, kind=Error):
    raise kind(f"{_pyname(cname)}: {text}")


def _text(cname: str, what: str, value, allow_none=False) -> Optional[bytes]:
    if value is None and allow_none:
        return b""
    if isinstance(value, str):
        return value.encode("utf-8")
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    _fail(cname, f"{what} must be a str, not {type(value).__name__}", TypeError)


def _number(cname: str, what: str, value, finite=True) -> float:
    if isinstance(value, (int, float)) and not isinstance(value, bool) or \
            hasattr(value, "__float__") and not isinstance(value, (str, bytes, bool)):
        v = float(value)
        if finite and not math.isfinite(v):
            _fail(cname, f"{what} is not a finite number ({v})", ValueError)
        return v
    _fail(cname, f"{what} must be a number, not {type(value).__name__}", TypeError)


def _integer(cname: str, what: str, value) -> int:
    if isinstance(value, bool) or not hasattr(value, "__index__"):
        _fail(cname, f"{what} must be an int, not {type(value).__name__}", TypeError)
    v = value.__index__()
    if not -2**31 <= v < 2**31:
        _fail(cname, f"{what} ({v}) does not fit in a C int", ValueError)
    return v


def _triple(cname: str, what: str, value) -> tuple:
    try:
        items = tuple(value)
    except TypeError:
        _fail(cname, f"{what} must be 3 numbers, not {type(value).__name__}", TypeError)
    if len(items) != 3:
        _fail(cname, f"{what} must be 3 numbers, not {len(items)}", ValueError)
    return tuple(_number(cname, what, v) for v in items)


def _color(cname: str, what: str, value, finite=True) -> tuple:
    try:
        items = tuple(value)
    except TypeError:
        _fail(cname, f"{what} must be 3 or 4 numbers, not {type(value).__name__}", TypeError)
    if len(items) == 3:
        items += (1.0,)
    if len(items) != 4:
        _fail(cname, f"{what} must be 3 or 4 numbers, not {len(items)}", ValueError)
    return tuple(_number(cname, what, v, finite) for v in items)


# --- the loop's phase, and callbacks ------------------------------------------------

_phase = "before"             # before, open, running, over
_kept: dict = {}              # id(callable) -> (callable, its C function): never freed
_failure: Optional[int] = None  # the status a failed callback ended the loop with


def _ready(cname: str) -> None:
    if _phase == "before":
        _fail(cname, "called before q4v.init_window (q4v_InitWindow)")
    if _phase == "over":
        _fail(cname, "called after the main loop ended (the window is closed)")


def _end_with(status: int) -> None:
    global _failure
    if _failure is None:
        _failure = status
        # From the exit function the loop is already over, which the
        # toolkit would say: nothing is left to end then.
        _captures.append([])
        try:
            _lib.q4v_MainEnd(status)
        finally:
            _captures.pop()


_drawing = False  # the draw function is running
_overlaying = False  # the overlay function is running


def _callback(cname: str, fn: Optional[Callback], runs_after_failure=False):
    """The C function that calls `fn`, kept for the life of the process (the
    toolkit may call it as long as it runs); the same callable always gets
    the same C function."""
    if fn is None:
        return _FUNCTION()
    if not callable(fn):
        _fail(cname, f"the function must be callable (or None), not {type(fn).__name__}",
              TypeError)
    draws = cname == "q4v_SetDrawFunction"
    overlays = cname == "q4v_SetOverlayFunction"
    key = (id(fn), runs_after_failure, draws, overlays)
    if key in _kept:
        return _kept[key][1]

    def trampoline():
        global _drawing, _overlaying
        if _failure is not None and not runs_after_failure:
            return  # after an uncaught exception only the exit function runs
        try:
            if draws:
                _drawing = True
                try:
                    fn()
                finally:
                    _drawing = False
            elif overlays:
                _overlaying = True
                try:
                    fn()
                finally:
                    _overlaying = False
            else:
                fn()
        except SystemExit as e:
            code = e.code
            if code is None:
                status = 0
            elif isinstance(code, int):
                status = code
            else:
                print(code, file=sys.stderr)
                status = 1
            _end_with(status)
        except BaseException as e:
            # As Python prints an uncaught exception: from the program's
            # own function down, without this frame.
            traceback.print_exception(type(e), e, e.__traceback__.tb_next, file=sys.stderr)
            sys.stderr.flush()
            _end_with(1)

    c_function = _FUNCTION(trampoline)
    _kept[key] = (fn, c_function)
    return c_function


def _registrar(cname: str, fn: Optional[Callback]) -> Optional[Callback]:
    _ready(cname)
    _call(cname, _callback(cname, fn, runs_after_failure=(cname == "q4v_SetExitFunction")))
    return fn


# --- window and main loop ---------------------------------------------------------------


def init_window(name: Optional[Text] = None, width: int = 768, height: int = 512) -> None:
    global _phase
    cname = "q4v_InitWindow"
    if _phase != "before":
        _fail(cname, "called again")
    if name is None:
        name = sys.argv[0] if sys.argv and sys.argv[0] not in ("", "-c") else "python3"
    name_b = _text(cname, "the name", name)
    width = _integer(cname, "the width", width)
    height = _integer(cname, "the height", height)
    _call(cname, name_b, width, height)
    _phase = "open"


def set_window_buffers(buffers: int) -> None:
    """Called after q4v.init_window it raises q4v.Error."""
    cname = "q4v_SetWindowBuffers"
    if _phase != "before":
        _fail(cname, "called after q4v.init_window (q4v_InitWindow); the window keeps the "
              "buffers it has")
    _call(cname, _integer(cname, "buffers", buffers))


def set_init_function(function: Optional[Callback]) -> Optional[Callback]:
    return _registrar("q4v_SetInitFunction", function)


def set_draw_function(function: Optional[Callback]) -> Optional[Callback]:
    return _registrar("q4v_SetDrawFunction", function)


def set_anim_function(function: Optional[Callback]) -> Optional[Callback]:
    return _registrar("q4v_SetAnimFunction", function)


def set_exit_function(function: Optional[Callback]) -> Optional[Callback]:
    return _registrar("q4v_SetExitFunction", function)


def main_start() -> int:
    """Runs the loop; returns its status (0 when all went well), so that a
    program may end with ``sys.exit(q4v.main_start())``. When a callback
    raised, its traceback has been printed and this raises SystemExit with
    status 1 (or the status a callback gave sys.exit)."""
    global _phase
    cname = "q4v_MainStart"
    if _phase == "before":
        _fail(cname, "called before q4v.init_window (q4v_InitWindow)")
    if _phase != "open":
        _fail(cname, "called again")
    _phase = "running"
    try:
        status = _c_op(cname)()
    finally:
        _phase = "over"
        sys.stdout.flush()
    if _failure is not None:
        raise SystemExit(_failure if status == 0 else status)
    return status


def main_end(status: int = 0) -> None:
    """From a callback, sys.exit(status) does the same."""
    cname = "q4v_MainEnd"
    _ready(cname)
    _call(cname, _integer(cname, "the status", status))


def set_background(r: float, g: float, b: float) -> None:
    cname = "q4v_SetBackground"
    _ready(cname)
    _call(cname, *_triple(cname, "the colour", (r, g, b)))


def get_time() -> float:
    return _c_op("q4v_GetTime")()


def set_message_function(function: Optional[Callable[[str], Any]]) -> None:
    """The toolkit's lines go to sys.stderr unless a function is given
    here, which gets each line as a str; None sends them to sys.stderr
    again."""
    global _message_function
    if function is not None and not callable(function):
        _fail("q4v_SetMessageFunction", "the function must be callable (or None)", TypeError)
    _message_function = function


# --- camera and light -------------------------------------------------------------------


def set_perspective(fovy: float, zfar: float, znear: float) -> None:
    cname = "q4v_SetPerspective"
    _ready(cname)
    fovy, zfar, znear = _triple(cname, "fovy, far and near", (fovy, zfar, znear))
    if not (0 < fovy < 180 and 0 < znear < zfar):
        _fail(cname, f"fovy {fovy:g}, far {zfar:g}, near {znear:g} do not make a projection "
                     "(needs 0 < fovy < 180 and 0 < near < far)", ValueError)
    _call(cname, fovy, zfar, znear)


def _point(p) -> _CPoint3:
    return _CPoint3(*p)


def set_camera_spheric(theta: float, phi: float, d: float,
                       target: Optional[Sequence[float]] = None) -> None:
    cname = "q4v_SetCameraSpheric"
    _ready(cname)
    args = _triple(cname, "theta, phi and d", (theta, phi, d))
    t = None if target is None else ctypes.byref(_point(_triple(cname, "the target", target)))
    _call(cname, *args, t)


def set_scene_bounds(centre: Optional[Sequence[float]], radius: float) -> None:
    """The sphere that holds the whole scene, for F8 and F10 to use without
    measuring; a radius of 0 forgets it (centre may then be None)."""
    cname = "q4v_SetSceneBounds"
    _ready(cname)
    r = _number(cname, "the radius", radius)
    if r < 0:
        _fail(cname, f"radius {r:g} is negative", ValueError)
    if r == 0:
        _call(cname, None, 0.0)
        return
    if centre is None:
        _fail(cname, "the centre is None", TypeError)
    _call(cname, ctypes.byref(_point(_triple(cname, "the centre", centre))), r)


def get_camera() -> Camera:
    """Returns a Camera read at the call, its position and target as Point3."""
    cname = "q4v_GetCamera"
    _ready(cname)
    cam = _call(cname).contents
    p, t = cam.position.contents, cam.target.contents
    return Camera(Point3(p.x, p.y, p.z), Point3(t.x, t.y, t.z), cam.theta, cam.phi, cam.d)


def _light(cname: str, what: str, x, y, z) -> None:
    _ready(cname)
    _call(cname, *_triple(cname, what, (x, y, z)))


def set_light_ambient(r: float, g: float, b: float) -> None:
    _light("q4v_SetLightAmbient", "the colour", r, g, b)


def set_light_diffuse(r: float, g: float, b: float) -> None:
    _light("q4v_SetLightDiffuse", "the colour", r, g, b)


def set_light_specular(r: float, g: float, b: float) -> None:
    _light("q4v_SetLightSpecular", "the colour", r, g, b)


def set_light_position(x: float, y: float, z: float) -> None:
    _light("q4v_SetLightPosition", "the position", x, y, z)


def set_light_direction(x: float, y: float, z: float) -> None:
    _light("q4v_SetLightDirection", "the direction", x, y, z)


# --- controls --------------------------------------------------------------------------

_controls: list = []  # every control made, with the variable it writes: kept for good


class Control:
    """A control: ``.value`` reads and writes the variable it shows, which
    this object holds in memory the toolkit writes to."""

    _kind = "control"

    def __init__(self, label: bytes, help: bytes, var):
        self._label = label
        self._help = help
        self._var = var
        _controls.append(self)

    @property
    def label(self) -> str:
        return self._label.decode("utf-8", "replace")

    @property
    def address(self) -> int:
        """The address of the variable, as q4v_SetChangeFunction takes it."""
        return ctypes.addressof(self._var)

    def on_change(self, function: Optional[Callback]) -> Optional[Callback]:
        """Runs `function` after the control changed the value (see
        q4v.set_change_function); usable as a decorator."""
        set_change_function(self, function)
        return function

    def __repr__(self) -> str:
        return f"<q4v.{type(self).__name__} {self.label!r} value={self.value!r}>"


class Switch(Control):
    """A switch: ``.value`` is a bool."""

    @property
    def value(self) -> bool:
        return self._var.value != 0

    @value.setter
    def value(self, v: bool) -> None:
        self._var.value = 1 if v else 0

    def __bool__(self) -> bool:
        return self.value


class Scrollbar(Control):
    """A scrollbar: ``.value`` is a float (the _d kinds) or an int (_i)."""

    def __init__(self, label, help, var, lo, hi):
        super().__init__(label, help, var)
        self.min, self.max = lo, hi

    @property
    def value(self) -> Union[float, int]:
        return self._var.value

    @value.setter
    def value(self, v: Union[float, int]) -> None:
        if isinstance(self._var, ctypes.c_int):
            self._var.value = _integer("q4v_CreateScrollv_i", "the value", v)
        else:
            self._var.value = _number("q4v_CreateScrollv_d", "the value", v, finite=False)

    def __float__(self) -> float:
        return float(self.value)

    def __int__(self) -> int:
        return int(self.value)

    def __index__(self) -> int:
        return int(self.value)


class ColorControl(Control):
    """A colour: ``.value`` is a Color (r, g, b, a)."""

    @property
    def value(self) -> Color:
        c = self._var
        return Color(c.r, c.g, c.b, c.a)

    @value.setter
    def value(self, v: Sequence[float]) -> None:
        c = _color("q4v_CreateColor", "the colour", v, finite=False)
        self._var.r, self._var.g, self._var.b, self._var.a = c

    def __getitem__(self, i):
        return self.value[i]

    def __iter__(self):
        return iter(self.value)

    def __len__(self) -> int:
        return 4


class Choice(Control):
    """A choice: ``.value`` is the index of the chosen name, ``.name`` the
    name (an index outside the names gives the nearest name)."""

    def __init__(self, label, help, var, names, c_names):
        super().__init__(label, help, var)
        self.names = tuple(names)
        self._c_names = c_names

    @property
    def value(self) -> int:
        return self._var.value

    @value.setter
    def value(self, v: int) -> None:
        self._var.value = _integer("q4v_CreateChoice", "the index", v)

    @property
    def name(self) -> str:
        return self.names[min(max(self._var.value, 0), len(self.names) - 1)]

    @name.setter
    def name(self, n: str) -> None:
        try:
            self._var.value = self.names.index(n)
        except ValueError:
            raise ValueError(f"q4v.create_choice (q4v_CreateChoice): {n!r} is not one of "
                             f"{', '.join(self.names)}") from None

    def __index__(self) -> int:
        return self.value


class Value(Control):
    """A shown value: the program writes ``.value``, the toolkit shows it."""

    @property
    def value(self) -> Union[float, int]:
        return self._var.value

    @value.setter
    def value(self, v: Union[float, int]) -> None:
        if isinstance(self._var, ctypes.c_int):
            self._var.value = _integer("q4v_CreateValue_i", "the value", v)
        else:
            self._var.value = _number("q4v_CreateValue_d", "the value", v, finite=False)


def _labels(cname: str, label, help) -> tuple:
    _ready(cname)
    label_b = _text(cname, "the label", label)
    if not label_b:
        _fail(cname, "the label is empty", ValueError)
    return label_b, _text(cname, "the help", help, allow_none=True)


def create_switch(label: Text, value: bool = False, help: Optional[Text] = None) -> Switch:
    """Returns a Switch: its .value, a bool, is the variable the toolkit writes."""
    cname = "q4v_CreateSwitch"
    label_b, help_b = _labels(cname, label, help)
    var = ctypes.c_int(1 if value else 0)
    control = Switch(label_b, help_b, var)
    _call(cname, label_b, ctypes.byref(var), help_b)
    return control


def set_scroll_width(width: int) -> None:
    cname = "q4v_SetScrollWidth"
    _ready(cname)
    _call(cname, _integer(cname, "the width", width))


def _scroll_d(cname, label, value, lo, hi, factor, help) -> Scrollbar:
    label_b, help_b = _labels(cname, label, help)
    value = _number(cname, "the value", value, finite=False)
    lo = _number(cname, "min", lo)
    hi = _number(cname, "max", hi)
    factor = _number(cname, "the factor", factor)
    if not lo < hi:
        _fail(cname, f"{label_b.decode('utf-8', 'replace')!r}: min ({lo:g}) is not below "
                     f"max ({hi:g})", ValueError)
    var = ctypes.c_double(value)
    control = Scrollbar(label_b, help_b, var, lo, hi)
    _call(cname, label_b, ctypes.byref(var), lo, hi, factor, help_b)
    return control


def _scroll_i(cname, label, value, lo, hi, factor, help) -> Scrollbar:
    label_b, help_b = _labels(cname, label, help)
    value = _integer(cname, "the value", value)
    lo = _integer(cname, "min", lo)
    hi = _integer(cname, "max", hi)
    factor = _number(cname, "the factor", factor)
    if not lo < hi:
        _fail(cname, f"{label_b.decode('utf-8', 'replace')!r}: min ({lo}) is not below "
                     f"max ({hi})", ValueError)
    var = ctypes.c_int(value)
    control = Scrollbar(label_b, help_b, var, lo, hi)
    _call(cname, label_b, ctypes.byref(var), lo, hi, factor, help_b)
    return control


def create_scrollv_d(label: Text, value: float, min: float, max: float, factor: float = 1.0,
                     help: Optional[Text] = None) -> Scrollbar:
    """Returns a Scrollbar whose .value (a float) starts at `value`."""
    return _scroll_d("q4v_CreateScrollv_d", label, value, min, max, factor, help)


def create_scrollh_d(label: Text, value: float, min: float, max: float, factor: float = 1.0,
                     help: Optional[Text] = None) -> Scrollbar:
    """Returns a Scrollbar whose .value (a float) starts at `value`."""
    return _scroll_d("q4v_CreateScrollh_d", label, value, min, max, factor, help)


def create_scrollv_i(label: Text, value: int, min: int, max: int, factor: float = 1.0,
                     help: Optional[Text] = None) -> Scrollbar:
    """Returns a Scrollbar whose .value (an int) starts at `value`."""
    return _scroll_i("q4v_CreateScrollv_i", label, value, min, max, factor, help)


def create_scrollh_i(label: Text, value: int, min: int, max: int, factor: float = 1.0,
                     help: Optional[Text] = None) -> Scrollbar:
    """Returns a Scrollbar whose .value (an int) starts at `value`."""
    return _scroll_i("q4v_CreateScrollh_i", label, value, min, max, factor, help)


def create_button(label: Text, action: Callback, help: Optional[Text] = None) -> Callback:
    """Returns the action, so that q4v.button can decorate it."""
    cname = "q4v_CreateButton"
    label_b, help_b = _labels(cname, label, help)
    if action is None:
        _fail(cname, "the action is None", TypeError)
    _call(cname, label_b, _callback(cname, action), help_b)
    return action


def button(label: Text, help: Optional[Text] = None) -> Callable[[Callback], Callback]:
    """Decorator: ``@q4v.button("reset")`` makes a button that runs the
    function (q4v.create_button)."""
    return lambda action: create_button(label, action, help)


def create_color(label: Text, color: Sequence[float] = (1.0, 1.0, 1.0, 1.0),
                 help: Optional[Text] = None) -> ColorControl:
    """Returns a ColorControl whose .value is a Color (r, g, b, a)."""
    cname = "q4v_CreateColor"
    label_b, help_b = _labels(cname, label, help)
    var = _CColor(*_color(cname, "the colour", color, finite=False))
    control = ColorControl(label_b, help_b, var)
    _call(cname, label_b, ctypes.byref(var), help_b)
    return control


def create_choice(label: Text, value: int, names: Sequence[Text],
                  help: Optional[Text] = None) -> Choice:
    """Returns a Choice: .value is the index, .name the chosen name."""
    cname = "q4v_CreateChoice"
    label_b, help_b = _labels(cname, label, help)
    value = _integer(cname, "the index", value)
    if isinstance(names, (str, bytes)):
        _fail(cname, "the names must be a sequence of str, not one str", TypeError)
    names = list(names)
    if not names:
        _fail(cname, "there are no names", ValueError)
    encoded = [_text(cname, "a name", n) for n in names]
    c_names = (ctypes.c_char_p * len(encoded))(*encoded)
    var = ctypes.c_int(value)
    control = Choice(label_b, help_b, var,
                     [n if isinstance(n, str) else n.decode("utf-8", "replace") for n in names],
                     (c_names, encoded))
    _call(cname, label_b, ctypes.byref(var), c_names, len(encoded), help_b)
    return control


def create_value_d(label: Text, value: float = 0.0, help: Optional[Text] = None) -> Value:
    """Returns a Value: the program writes its .value, the toolkit shows it."""
    cname = "q4v_CreateValue_d"
    label_b, help_b = _labels(cname, label, help)
    var = ctypes.c_double(_number(cname, "the value", value, finite=False))
    control = Value(label_b, help_b, var)
    _call(cname, label_b, ctypes.byref(var), help_b)
    return control


def create_value_i(label: Text, value: int = 0, help: Optional[Text] = None) -> Value:
    """Returns a Value: the program writes its .value, the toolkit shows it."""
    cname = "q4v_CreateValue_i"
    label_b, help_b = _labels(cname, label, help)
    var = ctypes.c_int(_integer(cname, "the value", value))
    control = Value(label_b, help_b, var)
    _call(cname, label_b, ctypes.byref(var), help_b)
    return control


def set_change_function(control: Control, action: Optional[Callback]) -> Optional[Callback]:
    """Takes the control where C takes the variable's address; returns the action."""
    cname = "q4v_SetChangeFunction"
    _ready(cname)
    if not isinstance(control, Control):
        _fail(cname, f"the variable must be a control made by q4v.create_*, not "
                     f"{type(control).__name__}", TypeError)
    _call(cname, control.address, _callback(cname, action))
    return action


# --- keys, clicks, labels ------------------------------------------------------------------


def set_key_action(key: Text, action: Optional[Callback],
                   help: Optional[Text] = None) -> Optional[Callback]:
    """The key is a str of one character; returns the action (see q4v.key)."""
    cname = "q4v_SetKeyAction"
    _ready(cname)
    if isinstance(key, str) and len(key) == 1 and ord(key) < 256:
        k = bytes([ord(key)])
    elif isinstance(key, (bytes, bytearray)) and len(key) == 1:
        k = bytes(key)
    else:
        _fail(cname, f"the key must be one character (code below 256), not {key!r}",
              TypeError if not isinstance(key, (str, bytes)) else ValueError)
    _call(cname, k, _callback(cname, action), _text(cname, "the help", help, allow_none=True))
    return action


def key(key: Text, help: Optional[Text] = None) -> Callable[[Callback], Callback]:
    """Decorator: ``@q4v.key("t", "what t does")`` (q4v.set_key_action)."""
    def bind(action):
        set_key_action(key, action, help)
        return action
    return bind


def set_special_key_action(key: int, action: Optional[Callback],
                           help: Optional[Text] = None) -> Optional[Callback]:
    """Returns the action (see q4v.special_key)."""
    cname = "q4v_SetSpecialKeyAction"
    _ready(cname)
    k = _integer(cname, "the key", key)
    if k not in _SPECIAL_KEYS:
        _fail(cname, f"key {k} is not one of the Q4V_KEY_ constants", ValueError)
    _call(cname, k, _callback(cname, action), _text(cname, "the help", help, allow_none=True))
    return action


def special_key(key: int, help: Optional[Text] = None) -> Callable[[Callback], Callback]:
    """Decorator: ``@q4v.special_key(q4v.Q4V_KEY_F2)`` (q4v.set_special_key_action)."""
    def bind(action):
        set_special_key_action(key, action, help)
        return action
    return bind


def get_modifiers() -> int:
    cname = "q4v_GetModifiers"
    _ready(cname)
    return _call(cname)


def set_click_function(action: Optional[Callback]) -> Optional[Callback]:
    return _registrar("q4v_SetClickFunction", action)


def get_click_point() -> Optional[Point3]:
    """Returns the point, or None where C returns 0."""
    cname = "q4v_GetClickPoint"
    _ready(cname)
    p = _CPoint3()
    if _call(cname, ctypes.byref(p)):
        return Point3(p.x, p.y, p.z)
    return None


def draw_text(at: Sequence[float], text: Text) -> None:
    cname = "q4v_DrawText"
    _ready(cname)
    if not _drawing:  # the toolkit says so only once; this says it every time
        _fail(cname, "called outside the draw function; call ignored")
    p = _point(_triple(cname, "the point", at))
    _call(cname, ctypes.byref(p), _text(cname, "the text", text))


def request_frame() -> None:
    cname = "q4v_RequestFrame"
    _ready(cname)
    _call(cname)


def is_key_down(key) -> bool:
    """The key is a str of one character or a number (q4v.Q4V_SPECIAL(k) for
    a special key); returns a bool."""
    cname = "q4v_IsKeyDown"
    _ready(cname)
    if isinstance(key, str) and len(key) == 1:
        k = ord(key)
    elif isinstance(key, (bytes, bytearray)) and len(key) == 1:
        k = key[0]
    else:
        k = _integer(cname, "the key", key)
    return bool(_call(cname, k))


# --- the pointer in the scene, picking, drawing on top --------------------------------------

_in_pointer = False  # the pointer function is running


def set_pointer_function(function: Optional[Callable[[int, int], Any]]):
    """The function gets (phase, button) and returns a truth value for a
    press it takes; returns the function (see q4v.pointer)."""
    cname = "q4v_SetPointerFunction"
    _ready(cname)
    if function is None:
        _call(cname, _POINTER_FUNCTION())
        return None
    if not callable(function):
        _fail(cname, f"the function must be callable (or None), not {type(function).__name__}",
              TypeError)
    key = (id(function), "pointer")
    if key not in _kept:
        def trampoline(phase, button):
            global _in_pointer
            if _failure is not None:
                return 0
            _in_pointer = True
            try:
                return 1 if function(phase, button) else 0
            except SystemExit as e:
                code = e.code
                _end_with(code if isinstance(code, int) else 0 if code is None else 1)
            except BaseException as e:
                traceback.print_exception(type(e), e, e.__traceback__.tb_next, file=sys.stderr)
                sys.stderr.flush()
                _end_with(1)
            finally:
                _in_pointer = False
            return 0
        _kept[key] = (function, _POINTER_FUNCTION(trampoline))
    _call(cname, _kept[key][1])
    return function


def pointer(function: Callable[[int, int], Any]):
    """Decorator: ``@q4v.pointer`` registers the pointer function."""
    return set_pointer_function(function)


def get_pointer_ray() -> tuple:
    """Returns (origin, direction) as two Point3."""
    cname = "q4v_GetPointerRay"
    _ready(cname)
    o, d = _CPoint3(), _CPoint3()
    _call(cname, ctypes.byref(o), ctypes.byref(d))
    return Point3(o.x, o.y, o.z), Point3(d.x, d.y, d.z)


def get_pointer_point() -> Optional[Point3]:
    """Returns the point, or None where C returns 0."""
    cname = "q4v_GetPointerPoint"
    _ready(cname)
    p = _CPoint3()
    if _call(cname, ctypes.byref(p)):
        return Point3(p.x, p.y, p.z)
    return None


def get_pointer_pixel() -> tuple:
    """Returns (x, y)."""
    cname = "q4v_GetPointerPixel"
    _ready(cname)
    x, y = ctypes.c_int(0), ctypes.c_int(0)
    _call(cname, ctypes.byref(x), ctypes.byref(y))
    return x.value, y.value


def set_pick_name(name: int) -> None:
    cname = "q4v_SetPickName"
    if not _drawing:  # the toolkit says so only once; this says it every time
        _ready(cname)
        _fail(cname, "called outside the draw function; call ignored")
    try:  # at every object of every frame, kept short
        _lib.q4v_SetPickName(name)
    except ctypes.ArgumentError:
        _integer(cname, "the name", name)
        raise


def get_pick_name() -> int:
    cname = "q4v_GetPickName"
    _ready(cname)
    return _call(cname)


def set_overlay_function(function: Optional[Callback]) -> Optional[Callback]:
    return _registrar("q4v_SetOverlayFunction", function)


def overlay(function: Callback) -> Callback:
    """Decorator: ``@q4v.overlay`` registers the overlay function."""
    return set_overlay_function(function)


def draw_text_at(x: int, y: int, text: Text) -> None:
    cname = "q4v_DrawTextAt"
    _ready(cname)
    if not (_drawing or _overlaying):  # said every time, as draw_text does
        _fail(cname, "called outside the overlay and draw functions; call ignored")
    _call(cname, _integer(cname, "x", x), _integer(cname, "y", y), _text(cname, "the text", text))


# --- colour map and material -----------------------------------------------------------------


def _fill(cname: str, n: int) -> list:
    _ready(cname)
    n = _integer(cname, "the count", n)
    if n <= 0:
        _fail(cname, f"count {n} is not positive", ValueError)
    colours = (_CColor * n)()
    _call(cname, colours, n)
    return [Color(c.r, c.g, c.b, c.a) for c in colours]


def fill_color_map(n: int) -> list:
    """Returns the n colours as a list of Color."""
    return _fill("q4v_FillColorMap", n)


def fill_color_ramp(n: int) -> list:
    """Returns the n colours as a list of Color."""
    return _fill("q4v_FillColorRamp", n)


_material = _CColor()


def material(color: Sequence[float], ambient: float, diffuse: float, specular: float,
             shininess: float, alpha: float) -> None:
    cname = "q4v_Material"
    if _phase not in ("open", "running"):
        _ready(cname)
    try:  # the common case, at every frame, kept short
        _material.r, _material.g, _material.b = color[0], color[1], color[2]
        _lib.q4v_Material(_material, ambient, diffuse, specular, shininess, alpha)
    except (TypeError, IndexError, ctypes.ArgumentError):
        _color(cname, "the colour", color)
        for what, v in (("ambient", ambient), ("diffuse", diffuse), ("specular", specular),
                        ("shininess", shininess), ("alpha", alpha)):
            _number(cname, what, v, finite=False)
        raise


# --- decorators for the functions the loop calls -------------------------------------------


def init(function: Callback) -> Callback:
    """Decorator: ``@q4v.init`` registers the init function."""
    return set_init_function(function)


def draw(function: Callback) -> Callback:
    """Decorator: ``@q4v.draw`` registers the draw function."""
    return set_draw_function(function)


def anim(function: Callback) -> Callback:
    """Decorator: ``@q4v.anim`` registers the anim function."""
    return set_anim_function(function)


def exit(function: Callback) -> Callback:  # noqa: A001 - q4v.exit, the exit function
    """Decorator: ``@q4v.exit`` registers the exit function."""
    return set_exit_function(function)


def click(function: Callback) -> Callback:
    """Decorator: ``@q4v.click`` registers the click function."""
    return set_click_function(function)


# --- every operation, by its C name -----------------------------------------------------

OPERATIONS = {
    "q4v_InitWindow": init_window,
    "q4v_SetWindowBuffers": set_window_buffers,
    "q4v_SetInitFunction": set_init_function,
    "q4v_SetDrawFunction": set_draw_function,
    "q4v_SetAnimFunction": set_anim_function,
    "q4v_SetExitFunction": set_exit_function,
    "q4v_MainStart": main_start,
    "q4v_MainEnd": main_end,
    "q4v_SetBackground": set_background,
    "q4v_GetTime": get_time,
    "q4v_SetMessageFunction": set_message_function,
    "q4v_SetPerspective": set_perspective,
    "q4v_SetCameraSpheric": set_camera_spheric,
    "q4v_SetSceneBounds": set_scene_bounds,
    "q4v_GetCamera": get_camera,
    "q4v_SetLightAmbient": set_light_ambient,
    "q4v_SetLightDiffuse": set_light_diffuse,
    "q4v_SetLightSpecular": set_light_specular,
    "q4v_SetLightPosition": set_light_position,
    "q4v_SetLightDirection": set_light_direction,
    "q4v_CreateSwitch": create_switch,
    "q4v_SetScrollWidth": set_scroll_width,
    "q4v_CreateScrollv_d": create_scrollv_d,
    "q4v_CreateScrollh_d": create_scrollh_d,
    "q4v_CreateScrollv_i": create_scrollv_i,
    "q4v_CreateScrollh_i": create_scrollh_i,
    "q4v_CreateButton": create_button,
    "q4v_CreateColor": create_color,
    "q4v_CreateChoice": create_choice,
    "q4v_CreateValue_d": create_value_d,
    "q4v_CreateValue_i": create_value_i,
    "q4v_SetChangeFunction": set_change_function,
    "q4v_SetKeyAction": set_key_action,
    "q4v_SetSpecialKeyAction": set_special_key_action,
    "q4v_GetModifiers": get_modifiers,
    "q4v_SetClickFunction": set_click_function,
    "q4v_GetClickPoint": get_click_point,
    "q4v_DrawText": draw_text,
    "q4v_FillColorMap": fill_color_map,
    "q4v_FillColorRamp": fill_color_ramp,
    "q4v_Material": material,
    "q4v_RequestFrame": request_frame,
    "q4v_IsKeyDown": is_key_down,
    "q4v_SetPointerFunction": set_pointer_function,
    "q4v_GetPointerRay": get_pointer_ray,
    "q4v_GetPointerPoint": get_pointer_point,
    "q4v_GetPointerPixel": get_pointer_pixel,
    "q4v_SetPickName": set_pick_name,
    "q4v_GetPickName": get_pick_name,
    "q4v_SetOverlayFunction": set_overlay_function,
    "q4v_DrawTextAt": draw_text_at,
}

for _cname, _face in OPERATIONS.items():
    _own = _face.__doc__
    _face.__doc__ = f"{_cname}: " + _DOCS.get(_cname, "") + (
        "\n\nIn Python: " + _own.strip() if _own else "")
    __all__.append(_face.__name__)
__all__ += ["button", "key", "special_key", "init", "draw", "anim", "exit", "click",
            "pointer", "overlay", "VERSION"]
