/*
 * misuse_probe - a small program on the toolkit that makes one wrong call,
 * named by its first argument, and otherwise runs like any program: a lit
 * sphere, a switch, two scrollbars and a few keys.
 *
 * Keys:
 *   p   print the program's variables on stdout, one line
 *   m   call q4v_MainStart from inside the loop (only for main-start-from-key)
 *   k   bound twice by key-bound-twice; p then tells which action ran
 * The exit function prints "probe exit" and the number of frames drawn on
 * stdout.
 *
 * Without an argument it makes no wrong call at all. The "gl-" cases are
 * not misuse of the toolkit but faults of the program's own drawing: every
 * frame raises the GL errors they name.
 */
#include <GL/glut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "q4v.h"

// When the wrong call is made.
enum When { IN_MAIN, IN_INIT, FIRST_FRAME, EVERY_FRAME, IN_EXIT, AFTER_LOOP, ON_KEY_M, NEVER };

// One row of the case table: the name matched against the first argument, the moment, and the
// call. The call takes no arguments, so a case passes literals, locals or the static variables
// here. A NEVER row carries no_call, because main recognises its name through is() and acts
// itself; "none" does nothing more.
struct Fault {
    const char *name;
    When when;
    void (*call)(void);
};

// These three back the ordinary controls that main makes and are printed by report(). They start
// inside their ranges (0.5 in 0 to 1, 7 in 0 to 9), so a change made by a wrong call shows in the
// line of p.
static int flag = 1;
static double value = 0.5;
static int count = 7;
// Every channel starts at 0.25, so a write by a colour map call would show; report() prints the
// first entry only.
static Color map[3] = {
    {0.25f, 0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f, 0.25f}};
static int which_k = 0;
// Raised at the top of Draw, before the fault runs, so it is 1 during the first frame. FIRST_FRAME
// and gl_two_errors both depend on that order.
static long frames = 0;
static int nested = -1;  // what a q4v_MainStart made inside the loop returned
// Set once by main, before any callback is registered. The callbacks and is() dereference it
// without a test, so main has to leave early when no name matches.
static const Fault *fault = nullptr;
static const Color red = {1, 0, 0, 1};

// NaN compares false with every number, so a check written as "refuse if min >= max" lets it pass.
// That is why the NaN cases stand apart from the ones with a wrong order.
static double nan_value() { return std::nan(""); }

// The wrong calls, one per case.
static void switch_null_label() { q4v_CreateSwitch(NULL, &flag, "help"); }
// The null and empty cases spoil one argument each and keep the others usable, so a refusal points
// at that argument alone.
static void switch_null_variable() { q4v_CreateSwitch("bad", NULL, "help"); }
static void switch_empty_label() { q4v_CreateSwitch("", &flag, "help"); }
static void scrollv_d_null_label() { q4v_CreateScrollv_d(NULL, &value, 0, 1, 1.0, "help"); }
static void scrollv_d_null_variable() { q4v_CreateScrollv_d("bad", NULL, 0, 1, 1.0, "help"); }
static void scrollv_d_empty_label() { q4v_CreateScrollv_d("", &value, 0, 1, 1.0, "help"); }
static void scrollh_d_null_label() { q4v_CreateScrollh_d(NULL, &value, 0, 1, 1.0, "help"); }
static void scrollh_d_null_variable() { q4v_CreateScrollh_d("bad", NULL, 0, 1, 1.0, "help"); }
static void scrollh_d_empty_label() { q4v_CreateScrollh_d("", &value, 0, 1, 1.0, "help"); }
static void scrollv_i_null_label() { q4v_CreateScrollv_i(NULL, &count, 0, 9, 1.0, "help"); }
static void scrollv_i_null_variable() { q4v_CreateScrollv_i("bad", NULL, 0, 9, 1.0, "help"); }
static void scrollv_i_empty_label() { q4v_CreateScrollv_i("", &count, 0, 9, 1.0, "help"); }
static void scrollh_i_null_label() { q4v_CreateScrollh_i(NULL, &count, 0, 9, 1.0, "help"); }
static void scrollh_i_null_variable() { q4v_CreateScrollh_i("bad", NULL, 0, 9, 1.0, "help"); }
static void scrollh_i_empty_label() { q4v_CreateScrollh_i("", &count, 0, 9, 1.0, "help"); }

// Equal ends give a range of no width, which a test for min > max alone would let through; the
// next case has the ends reversed. The int versions repeat the pair with 5, 5 and 9, -9.
static void scrollv_d_min_equals_max() { q4v_CreateScrollv_d("bad", &value, 1, 1, 1.0, "help"); }
static void scrollh_d_min_above_max() { q4v_CreateScrollh_d("bad", &value, 2, 1, 1.0, "help"); }
static void scrollv_i_min_equals_max() { q4v_CreateScrollv_i("bad", &count, 5, 5, 1.0, "help"); }
static void scrollh_i_min_above_max() { q4v_CreateScrollh_i("bad", &count, 9, -9, 1.0, "help"); }

static void scrollv_d_nan_min() { q4v_CreateScrollv_d("bad", &value, nan_value(), 1, 1.0, "help"); }
static void scrollh_d_nan_max() { q4v_CreateScrollh_d("bad", &value, 0, nan_value(), 1.0, "help"); }
// 0 < INFINITY holds, so the order of the ends is right here and only a test for finite values
// tells this range from a good one.
static void scrollv_d_infinite_max() {
    q4v_CreateScrollv_d("bad", &value, 0, INFINITY, 1.0, "help");
}
static void scrollh_d_nan_factor() {
    q4v_CreateScrollh_d("bad", &value, 0, 1, nan_value(), "help");
}
// The range 0 to 9 is good; only the sign of the factor is wrong.
static void scrollv_i_negative_factor() { q4v_CreateScrollv_i("bad", &count, 0, 9, -2.0, "help"); }

static void perspective_nan_fovy() { q4v_SetPerspective(NAN, 100, 1); }
// The arguments run angle, far, near: here far is 1 and near is 10, while late_perspective gives
// the usual order with far 50 and near 1.
static void perspective_near_beyond_far() { q4v_SetPerspective(40, 1, 10); }
// Half of 180 degrees is 90, where the tangent that a perspective projection is built from has no
// finite value.
static void perspective_fovy_180() { q4v_SetPerspective(180, 100, 1); }
static void camera_nan_angle() { q4v_SetCameraSpheric(nan_value(), 0.5, 6, NULL); }
static void camera_nan_distance() { q4v_SetCameraSpheric(0.5, 0.5, nan_value(), NULL); }
// The NaN sits in the middle coordinate between two zeros, so a check of the first coordinate
// alone would miss it.
static void camera_nan_target() {
    Point3 target = {0, nan_value(), 0};
    q4v_SetCameraSpheric(0.5, 0.5, 6, &target);
}
static void bounds_negative_radius() {
    Point3 centre = {0, 0, 0};
    q4v_SetSceneBounds(&centre, -1);
}
static void bounds_nan_radius() {
    Point3 centre = {0, 0, 0};
    q4v_SetSceneBounds(&centre, nan_value());
}
static void bounds_null_centre() { q4v_SetSceneBounds(NULL, 2); }
// Here the NaN is in the last coordinate and the radius 2 is good, the reverse of
// bounds_nan_radius.
static void bounds_nan_centre() {
    Point3 centre = {0, 0, nan_value()};
    q4v_SetSceneBounds(&centre, 2);
}
// The three light cases put the NaN in the second, first and third argument in turn, so between
// them each position is tried.
static void light_nan_position() { q4v_SetLightPosition(1, NAN, 1); }
static void light_nan_colour() { q4v_SetLightAmbient(NAN, 1, 1); }
static void light_nan_direction() { q4v_SetLightDirection(0, 0, NAN); }

static void colormap_null() { q4v_FillColorMap(NULL, 3); }
// The pointer is good in both count cases; zero and a negative count are separate because a test
// for zero alone would pass -3.
static void colormap_count_zero() { q4v_FillColorMap(map, 0); }
static void colormap_count_negative() { q4v_FillColorMap(map, -3); }

// The newer operations.
static void no_call();
static int choice = 0;
static Color tint = {1, 1, 1, 1};
static Color ramp[3];
static const char *const shapes[] = {"cube", "sphere"};
// The array itself and its first name are good; only a walk through all the names meets the null
// one.
static const char *const holey[] = {"cube", NULL};
static Point3 origin = {0, 0, 0};
static void button_null_label() { q4v_CreateButton(NULL, no_call, "help"); }
static void button_null_action() { q4v_CreateButton("bad", NULL, "help"); }
static void colour_null_label() { q4v_CreateColor(NULL, &tint, "help"); }
static void colour_null_variable() { q4v_CreateColor("bad", NULL, "help"); }
static void choice_null_variable() { q4v_CreateChoice("bad", NULL, shapes, 2, "help"); }
static void choice_null_names() { q4v_CreateChoice("bad", &choice, NULL, 2, "help"); }
static void choice_null_name() { q4v_CreateChoice("bad", &choice, holey, 2, "help"); }
static void choice_count_zero() { q4v_CreateChoice("bad", &choice, shapes, 0, "help"); }
// The wrong part is the variable and not an argument: with two names the indices are 0 and 1, and
// choice already holds 5 when the control is made.
static void choice_out_of_range() {
    choice = 5;
    q4v_CreateChoice("shape", &choice, shapes, 2, "help");
}
static void value_d_null_variable() { q4v_CreateValue_d("bad", NULL, "help"); }
static void value_i_empty_label() { q4v_CreateValue_i("", &count, "help"); }
static void change_null_variable() { q4v_SetChangeFunction(NULL, no_call); }
static void background_nan() { q4v_SetBackground(0, NAN, 0); }
// In ASCII 'a' is 97, which is none of GLUT's special key constants; ordinary characters reach a
// GLUT program through a different callback.
static void special_key_unknown() { q4v_SetSpecialKeyAction('a', no_call, "help"); }
static void click_point_null() { q4v_GetClickPoint(NULL); }
static void text_null_point() { q4v_DrawText(NULL, "text"); }
static void text_null_text() { q4v_DrawText(&origin, NULL); }
// The arguments are good and only the moment is wrong, since the table runs this from Init. The
// two null text cases are the reverse: they run inside Draw with a bad argument.
static void text_outside_draw() { q4v_DrawText(&origin, "text"); }
// The results are not read; the case is about the moment of the call, with good pointers to write
// to.
static void ray_outside_pointer() {
    Point3 o, d;
    q4v_GetPointerRay(&o, &d);
}
static void point_outside_pointer() {
    Point3 p;
    q4v_GetPointerPoint(&p);
}
static void pixel_outside_pointer() {
    int x, y;
    q4v_GetPointerPixel(&x, &y);
}
static void pick_name_outside_pointer() { q4v_GetPickName(); }
static void set_pick_name_outside_draw() { q4v_SetPickName(3); }
static void text_at_outside_overlay() { q4v_DrawTextAt(10, 10, "text"); }
static void text_at_null_text() { q4v_DrawTextAt(10, 10, NULL); }
// 300 lies above the range of an unsigned char key (0 to 255), and the next case lies below it.
static void key_down_unknown() { q4v_IsKeyDown(300); }
static void key_down_negative() { q4v_IsKeyDown(-5); }
static void request_frame_after_loop() { q4v_RequestFrame(); }
static void pointer_after_loop() { q4v_SetPointerFunction(NULL); }
static void overlay_after_loop() { q4v_SetOverlayFunction(NULL); }
static void ramp_null() { q4v_FillColorRamp(NULL, 3); }
static void ramp_count_zero() { q4v_FillColorRamp(ramp, 0); }

// Runs in every frame, so each frame asks for 10001 texts anew, all at the same point.
static void text_too_many() {
    for (int i = 0; i < 10001; i++) q4v_DrawText(&origin, "x");
}
static Color shade = {0.2f, 0.4f, 0.6f, 1.0f};
// size_a serves both scroll_nan and same_label. A run makes one case only, so the two do not meet.
static double size_a = 1, size_b = 2, unbound = 0;
// The first half of a case in two steps: main makes the control by name before the loop, then
// colour_nan writes NaN straight into its variable in the first frame. The table has room for one
// call, so this half is called from main; scroll_nan works the same way.
static void colour_nan_made() { q4v_CreateColor("shade", &shade, "a colour"); }
static void colour_nan() { shade.g = NAN; }
static void scroll_nan_made() { q4v_CreateScrollh_d("level", &size_a, 0, 4, 1, "a level"); }
static void scroll_nan() { size_a = NAN; }
static void nothing_changed() {}
// No control is ever made for this variable, so the address is valid but belongs to nothing on the
// panel.
static void change_unbound() { q4v_SetChangeFunction(&unbound, nothing_changed); }
// The label is the same but the variables differ, so these are two requests and not one control
// made twice.
static void same_label() {
    q4v_CreateScrollh_d("size", &size_a, 0, 4, 1, "one size");
    q4v_CreateScrollh_d("size", &size_b, 0, 4, 1, "another size");
}

// Run as an IN_MAIN case, after main has already made its own call with 768 x 512.
static void init_window_again() { q4v_InitWindow("again", 300, 200); }
// Does nothing, and so serves twice: as a valid function where a case needs one beside its bad
// argument, and as the call of the NEVER rows.
static void no_call() {}

static void first_k() { which_k = 1; }
static void second_k() { which_k = 2; }
// The order decides how to read the result: after k is pressed, k=1 in the line of p means the
// first binding ran and k=2 the second. k=0 means neither did.
static void key_bound_twice() {
    q4v_SetKeyAction('k', first_k, "first");
    q4v_SetKeyAction('k', second_k, "second");
}

// Shared by the Init case and the case on key m. The result is stored so that report() can print
// it; -1 stays there if the call was never reached or has not returned.
static void main_start_nested() { nested = q4v_MainStart(); }
// The late calls have arguments that would do at another time; what is wrong is that the table
// runs them in the exit function or after the loop.
static void late_switch() { q4v_CreateSwitch("late", &flag, "help"); }
static void late_key() { q4v_SetKeyAction('z', first_k, "late"); }
static void late_material() { q4v_Material(&red, 1, 1, 1, 1, 1); }
static void late_perspective() { q4v_SetPerspective(30, 50, 1); }
// Used by two rows, once in the first frame and once in every frame, to compare a single wrong
// call with a repeated one.
static void material_null() { q4v_Material(NULL, 0.25, 0.5, 0.5, 0.5, 1); }

// More controls than anyone would make, each with a variable of its own
// (the same label and variable again would be the same control); the
// caller counts the refusals.
static int many_flags[5000];
// Static, so each value starts at 0, the lower end of the bars' range.
static double many_values[5000];
static void many_switches() {
    for (int i = 0; i < 5000; i++) q4v_CreateSwitch("s", &many_flags[i], "one of many");
}
static void many_scrollbars() {
    for (int i = 0; i < 5000; i++)
        q4v_CreateScrollv_d("v", &many_values[i], 0, 1, 1.0, "one of many");
}

// Faults of the program's own GL drawing, raised in every frame.
static void gl_invalid_enum() { glEnable(0x1234); }
// GL keeps only the first error until it is read, so the two kinds take
// turns from frame to frame.
static void gl_two_errors() {
    // frames was raised before this call, so frame 1 takes glEnable and frame 2 takes glLineWidth,
    // whose negative width raises GL_INVALID_VALUE.
    if (frames % 2)
        glEnable(0x1234);
    else
        glLineWidth(-1.0f);
}
// If one matrix had been pushed before the call, the first pop would succeed and only the second
// would underflow; two pops cover that case too.
static void gl_stack_underflow() {
    glPopMatrix();
    glPopMatrix();
}

// The names are what the command line accepts, and some are compared again in main through is(),
// so a renamed row must be renamed there as well. The prefix "gl-" also matters to main. A new
// case needs a function and a row with its moment.
static const Fault faults[] = {
    {"button-null-label", IN_MAIN, button_null_label},
    {"button-null-action", IN_MAIN, button_null_action},
    {"colour-null-label", IN_MAIN, colour_null_label},
    {"colour-null-variable", IN_MAIN, colour_null_variable},
    {"choice-null-variable", IN_MAIN, choice_null_variable},
    {"choice-null-names", IN_MAIN, choice_null_names},
    {"choice-null-name", IN_MAIN, choice_null_name},
    {"choice-count-zero", IN_MAIN, choice_count_zero},
    {"choice-out-of-range", IN_MAIN, choice_out_of_range},
    {"value_d-null-variable", IN_MAIN, value_d_null_variable},
    {"value_i-empty-label", IN_MAIN, value_i_empty_label},
    {"change-null-variable", IN_MAIN, change_null_variable},
    {"background-nan", IN_MAIN, background_nan},
    {"special-key-unknown", IN_MAIN, special_key_unknown},
    {"click-point-null", IN_INIT, click_point_null},
    {"text-null-point", FIRST_FRAME, text_null_point},
    {"text-null-text", FIRST_FRAME, text_null_text},
    {"text-outside-draw", IN_INIT, text_outside_draw},
    {"ray-outside-pointer", IN_INIT, ray_outside_pointer},
    {"point-outside-pointer", EVERY_FRAME, point_outside_pointer},
    {"pixel-outside-pointer", IN_MAIN, pixel_outside_pointer},
    {"pick-name-outside-pointer", FIRST_FRAME, pick_name_outside_pointer},
    {"set-pick-name-outside-draw", IN_INIT, set_pick_name_outside_draw},
    {"text-at-outside-overlay", IN_INIT, text_at_outside_overlay},
    {"text-at-null-text", EVERY_FRAME, text_at_null_text},
    {"key-down-unknown", EVERY_FRAME, key_down_unknown},
    {"key-down-negative", IN_MAIN, key_down_negative},
    {"request-frame-after-loop", AFTER_LOOP, request_frame_after_loop},
    {"pointer-after-loop", AFTER_LOOP, pointer_after_loop},
    {"overlay-after-loop", IN_EXIT, overlay_after_loop},
    {"ramp-null", IN_MAIN, ramp_null},
    {"ramp-count-zero", IN_MAIN, ramp_count_zero},
    {"text-too-many", EVERY_FRAME, text_too_many},
    {"colour-nan", FIRST_FRAME, colour_nan},
    {"scroll-nan", FIRST_FRAME, scroll_nan},
    {"change-unbound", IN_MAIN, change_unbound},
    {"same-label", IN_MAIN, same_label},

    {"none", NEVER, no_call},
    {"switch-null-label", IN_MAIN, switch_null_label},
    {"switch-null-variable", IN_MAIN, switch_null_variable},
    {"switch-empty-label", IN_MAIN, switch_empty_label},
    {"scrollv_d-null-label", IN_MAIN, scrollv_d_null_label},
    {"scrollv_d-null-variable", IN_MAIN, scrollv_d_null_variable},
    {"scrollv_d-empty-label", IN_MAIN, scrollv_d_empty_label},
    {"scrollh_d-null-label", IN_MAIN, scrollh_d_null_label},
    {"scrollh_d-null-variable", IN_MAIN, scrollh_d_null_variable},
    {"scrollh_d-empty-label", IN_MAIN, scrollh_d_empty_label},
    {"scrollv_i-null-label", IN_MAIN, scrollv_i_null_label},
    {"scrollv_i-null-variable", IN_MAIN, scrollv_i_null_variable},
    {"scrollv_i-empty-label", IN_MAIN, scrollv_i_empty_label},
    {"scrollh_i-null-label", IN_MAIN, scrollh_i_null_label},
    {"scrollh_i-null-variable", IN_MAIN, scrollh_i_null_variable},
    {"scrollh_i-empty-label", IN_MAIN, scrollh_i_empty_label},
    {"scrollv_d-min-equals-max", IN_MAIN, scrollv_d_min_equals_max},
    {"scrollh_d-min-above-max", IN_MAIN, scrollh_d_min_above_max},
    {"scrollv_i-min-equals-max", IN_MAIN, scrollv_i_min_equals_max},
    {"scrollh_i-min-above-max", IN_MAIN, scrollh_i_min_above_max},
    {"scrollv_d-nan-min", IN_MAIN, scrollv_d_nan_min},
    {"scrollh_d-nan-max", IN_MAIN, scrollh_d_nan_max},
    {"scrollv_d-infinite-max", IN_MAIN, scrollv_d_infinite_max},
    {"scrollh_d-nan-factor", IN_MAIN, scrollh_d_nan_factor},
    {"scrollv_i-negative-factor", IN_MAIN, scrollv_i_negative_factor},
    {"perspective-nan-fovy", IN_MAIN, perspective_nan_fovy},
    {"perspective-near-beyond-far", IN_MAIN, perspective_near_beyond_far},
    {"perspective-fovy-180", IN_MAIN, perspective_fovy_180},
    {"bounds-negative-radius", IN_MAIN, bounds_negative_radius},
    {"bounds-nan-radius", IN_MAIN, bounds_nan_radius},
    {"bounds-null-centre", IN_MAIN, bounds_null_centre},
    {"bounds-nan-centre", IN_MAIN, bounds_nan_centre},
    {"camera-nan-angle", IN_MAIN, camera_nan_angle},
    {"camera-nan-distance", IN_MAIN, camera_nan_distance},
    {"camera-nan-target", IN_MAIN, camera_nan_target},
    {"light-nan-position", IN_MAIN, light_nan_position},
    {"light-nan-colour", IN_MAIN, light_nan_colour},
    {"light-nan-direction", IN_MAIN, light_nan_direction},
    {"colormap-null", IN_MAIN, colormap_null},
    {"colormap-count-zero", IN_MAIN, colormap_count_zero},
    {"colormap-count-negative", IN_MAIN, colormap_count_negative},
    {"init-window-again", IN_MAIN, init_window_again},
    {"init-window-null-name", NEVER, no_call},
    {"init-window-bad-size", NEVER, no_call},
    {"key-bound-twice", IN_MAIN, key_bound_twice},
    {"main-start-in-init", IN_INIT, main_start_nested},
    {"main-start-from-key", ON_KEY_M, main_start_nested},
    {"main-start-again", NEVER, no_call},
    {"switch-in-exit", IN_EXIT, late_switch},
    {"key-after-loop", AFTER_LOOP, late_key},
    {"material-after-loop", AFTER_LOOP, late_material},
    {"perspective-after-loop", AFTER_LOOP, late_perspective},
    {"material-null-first-frame", FIRST_FRAME, material_null},
    {"material-null-every-frame", EVERY_FRAME, material_null},
    {"many-switches", IN_MAIN, many_switches},
    {"many-scrollbars", IN_MAIN, many_scrollbars},
    {"gl-invalid-enum", EVERY_FRAME, gl_invalid_enum},
    {"gl-two-errors", EVERY_FRAME, gl_two_errors},
    {"gl-stack-underflow", EVERY_FRAME, gl_stack_underflow},
};

// An exact comparison with the chosen case; valid only once main has set fault.
static bool is(const char *name) { return std::strcmp(fault->name, name) == 0; }

static void report() {
    // %.17g gives enough digits to tell any two doubles apart: 0.5 prints as 0.5, but 0.1 as
    // 0.10000000000000001.
    printf("probe flag=%d value=%.17g count=%d map0=%g,%g,%g,%g k=%d frames=%ld nested=%d\n", flag,
           value, count, map[0].r, map[0].g, map[0].b, map[0].a, which_k, frames, nested);
    // Stdout into a pipe is normally buffered in full, so without the flush a program reading it
    // could wait for the line until exit.
    fflush(stdout);
}

// Bound to m in every case, but acts only in the case that starts the loop from a key.
static void on_m() {
    if (fault->when == ON_KEY_M) fault->call();
}

static void Init() {
    if (fault->when == IN_INIT) fault->call();
}

static void Draw() {
    frames++;
    // The fault comes before the sphere, so the ordinary drawing follows it in the same frame.
    // With FIRST_FRAME the count is 1 only once, so the call is made once.
    if (fault->when == EVERY_FRAME || (fault->when == FIRST_FRAME && frames == 1)) fault->call();
    q4v_Material(&red, 0.25f, 0.5f, 0.5f, 0.5f, 1.0f);
    glutSolidSphere(1.0, 24, 16);
}

// Keeps frames coming, so that a fault raised in every frame is raised
// many times over.
static void Anim() {}

// The two lines are written and flushed before the IN_EXIT fault, so they are out whatever that
// call does.
static void Exit() {
    printf("probe exit\n");
    printf("probe frames=%ld\n", frames);
    fflush(stdout);
    if (fault->when == IN_EXIT) fault->call();
}

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "none";
    // The loop does not stop at a match, so if two rows shared a name the later one would win.
    for (const Fault &f : faults)
        if (std::strcmp(f.name, name) == 0) fault = &f;
    // Tested before the window is made, so an unknown name ends with status 2 without touching the
    // display.
    if (!fault) {
        fprintf(stderr, "misuse_probe: no case named \"%s\"\n", name);
        return 2;
    }

    // The first window call is itself the fault in these two cases, so it replaces the good call
    // here; their table rows are NEVER to keep it from being followed by another.
    if (is("init-window-null-name"))
        q4v_InitWindow(NULL, 768, 512);
    else if (is("init-window-bad-size"))
        q4v_InitWindow(argv[0], 0, -1);
    else
        q4v_InitWindow(argv[0], 768, 512);

    q4v_CreateSwitch("flag", &flag, "a switch");
    q4v_CreateScrollv_d("value", &value, 0, 1, 1.0, "a double");
    q4v_CreateScrollh_i("count", &count, 0, 9, 1.0, "an int");
    q4v_SetKeyAction('p', report, "print the variables");
    q4v_SetKeyAction('m', on_m, "start the loop again");
    // The controls must exist before the first frame, when the table's call turns their variables
    // into NaN.
    if (is("colour-nan")) colour_nan_made();
    if (is("scroll-nan")) scroll_nan_made();
    // The window and the ordinary controls exist by now, but no callback is set and the loop has
    // not begun.
    if (fault->when == IN_MAIN) fault->call();

    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(Draw);
    // Only cases that need a stream of frames get the animation function; the others are left
    // without one.
    if (std::strncmp(fault->name, "gl-", 3) == 0 || fault->when == EVERY_FRAME)
        q4v_SetAnimFunction(Anim);
    q4v_SetExitFunction(Exit);

    int result = q4v_MainStart();
    // Reached only when q4v_MainStart returns. The first result is already stored, so a late call
    // does not change the exit status.
    if (fault->when == AFTER_LOOP) fault->call();
    // The second result is only printed; the program still returns the first one.
    if (is("main-start-again")) {
        int again = q4v_MainStart();
        printf("probe again=%d\n", again);
    }
    return result;
}
