#!/usr/bin/python3
"""Calls every operation of the package once, as a program would, in a
scene that Q4V_FRAMES ends; prints "ok NAME" for each as it returns."""
import math
import sys

from OpenGL.GLUT import glutSolidTeapot

import q4v

done = set()


def ok(name):
    if name not in done:
        done.add(name)
        print("ok", name, flush=True)


q4v.set_message_function(None)
ok("set_message_function")
q4v.set_window_buffers(q4v.Q4V_STENCIL)
ok("set_window_buffers")
q4v.init_window(sys.argv[0], 480, 360)
ok("init_window")
q4v.set_background(0.1, 0.1, 0.2)
ok("set_background")
q4v.set_perspective(45, 50, 0.5)
ok("set_perspective")
q4v.set_camera_spheric(0.3, 0.4, 5, (0, 0, 0.1))
ok("set_camera_spheric")
q4v.set_scene_bounds((0, 0, 0.5), 2)
q4v.set_scene_bounds(None, 0)
ok("set_scene_bounds")
for f in (q4v.set_light_ambient, q4v.set_light_diffuse, q4v.set_light_specular):
    f(0.9, 0.9, 0.9)
    ok(f.__name__)
q4v.set_light_position(4, 3, 8)
ok("set_light_position")
q4v.set_light_direction(0, 0, 0)
ok("set_light_direction")
sw = q4v.create_switch("on", True, "a switch")
ok("create_switch")
q4v.set_scroll_width(3)
ok("set_scroll_width")
bars = [q4v.create_scrollv_d("vd", 0.5, 0, 1), q4v.create_scrollh_d("hd", 0.5, 0, 1),
        q4v.create_scrollv_i("vi", 5, 0, 10, 2.0, "ints"), q4v.create_scrollh_i("hi", 5, 0, 10)]
for name in ("create_scrollv_d", "create_scrollh_d", "create_scrollv_i", "create_scrollh_i"):
    ok(name)


@q4v.button("press", "a button")
def pressed():
    pass


ok("create_button")
tint = q4v.create_color("tint", q4v.Color(0.8, 0.6, 0.2))
ok("create_color")
shape = q4v.create_choice("shape", 1, ("a", "b", "c"))
assert shape.name == "b"
ok("create_choice")
shown_d = q4v.create_value_d("time", 0.0)
ok("create_value_d")
shown_i = q4v.create_value_i("frames", 0)
ok("create_value_i")
q4v.set_change_function(sw, lambda: None)
ok("set_change_function")
q4v.set_key_action("t", lambda: None, "a key")
ok("set_key_action")
q4v.set_special_key_action(q4v.Q4V_KEY_F2, lambda: None, "a special key")
ok("set_special_key_action")
q4v.set_click_function(lambda: None)
ok("set_click_function")
assert q4v.get_click_point() is None
ok("get_click_point")
ramp = q4v.fill_color_ramp(5)
assert len(ramp) == 5 and all(c.a == 1 for c in ramp)
ok("fill_color_ramp")
colours = q4v.fill_color_map(3)
assert colours[0] == (1, 0, 0, 1)
ok("fill_color_map")
q4v.request_frame()
ok("request_frame")
q4v.set_pointer_function(lambda phase, button: phase == q4v.Q4V_PRESS)
ok("set_pointer_function")
# Outside the pointer and click functions the toolkit refuses these.
for f in (q4v.get_pointer_ray, q4v.get_pointer_point, q4v.get_pointer_pixel, q4v.get_pick_name):
    try:
        f()
    except q4v.Error as e:
        assert "called outside the pointer and click functions" in str(e), e
        ok(f.__name__)
cam = q4v.get_camera()
assert abs(cam.d - 5) < 1e-9 and abs(cam.theta - 0.3) < 1e-9 and cam.target == (0, 0, 0.1)
p = cam.position
assert abs(p.z - (0.1 + 5 * math.sin(0.4))) < 1e-9
ok("get_camera")


def init():
    ok("set_init_function")


def anim():
    ok("set_anim_function")
    assert q4v.is_key_down("w") is False
    assert q4v.is_key_down(q4v.Q4V_SPECIAL(q4v.Q4V_KEY_LEFT)) is False
    ok("is_key_down")


def draw():
    ok("set_draw_function")
    shown_d.value = q4v.get_time()
    ok("get_time")
    shown_i.value += 1
    assert q4v.get_modifiers() == 0
    ok("get_modifiers")
    q4v.material(tint, 0.3, 0.7, 0.5, 0.5, 1)
    ok("material")
    q4v.set_pick_name(7)
    glutSolidTeapot(1)
    q4v.set_pick_name(0)
    ok("set_pick_name")
    q4v.draw_text((0, 0, 1.2), "teapot")
    ok("draw_text")
    if shown_i.value == 3:
        q4v.main_end(0)
        ok("main_end")


def bye():
    ok("set_exit_function")


def on_top():
    ok("set_overlay_function")
    q4v.draw_text_at(10, -10, "on top")
    ok("draw_text_at")


q4v.set_init_function(init)
q4v.set_draw_function(draw)
q4v.set_anim_function(anim)
q4v.set_exit_function(bye)
q4v.set_overlay_function(on_top)
status = q4v.main_start()
ok("main_start")
sys.exit(status)
