/*
 * operations_probe - a small program for the windowed tests of the newer
 * operations: a white sphere of radius 1 at the origin, and the controls,
 * keys, labels and settings its arguments ask for, in the order given (the
 * first control stands at the top left, where the tests click it).
 *
 * Arguments:
 *   button, switch, colour, choice, values   those controls (see below)
 *   bg=R,G,B            q4v_SetBackground(R, G, B) in main
 *   label=X,Y,Z         the key l shows or hides the label "probe" at that point
 *   text=TEXT           the label says TEXT instead, and shows from the start
 *   ramp                a strip of q4v_FillColorRamp's 64 colours across the window
 *   time                every frame prints "time frame=N t=T"
 *   click               a click function that prints "click hit=H x=X y=Y z=Z mods=M"
 *   bind-f1             F1 runs the program's action ("key F1 mods=M")
 * Always: F9 prints "key F9 mods=M", w flips "flag" by the program's own
 * hand, p prints "vars flag=F tint=R,G,B,A shape=S". The controls: the
 * button "reset" prints "button mods=M" and sets flag to 0 itself; the switch
 * "flag", the colour "tint" and the choice "shape" (cube, sphere, torus)
 * each have a change function that prints "changed <name> ...".
 */
#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "q4v.h"

static int flag = 0;
static Color tint = {1, 1, 1, 1};
static int shape = 1;
static double seconds = 0;
static int frames = 0;
static bool print_time = false, show_ramp = false, has_label = false, label_on = false;
static Point3 label_at = {0, 0, 0};
static const char *label_text = "probe";
static Color ramp[64];

static void print_vars(void) {
    std::printf("vars flag=%d tint=%g,%g,%g,%g shape=%d\n", flag, tint.r, tint.g, tint.b, tint.a,
                shape);
    std::fflush(stdout);
}

static void on_reset(void) {
    std::printf("button mods=%d\n", q4v_GetModifiers());
    std::fflush(stdout);
    flag = 0;  // the program's own write: no change function runs for it
}

static void flag_changed(void) {
    std::printf("changed flag=%d\n", flag);
    std::fflush(stdout);
}
static void tint_changed(void) {
    std::printf("changed tint=%g,%g,%g,%g\n", tint.r, tint.g, tint.b, tint.a);
    std::fflush(stdout);
}
static void shape_changed(void) {
    std::printf("changed shape=%d\n", shape);
    std::fflush(stdout);
}

static void flip_flag(void) { flag = !flag; }
static void toggle_label(void) { label_on = !label_on; }
static void key_f9(void) {
    std::printf("key F9 mods=%d\n", q4v_GetModifiers());
    std::fflush(stdout);
}
static void key_f1(void) {
    std::printf("key F1 mods=%d\n", q4v_GetModifiers());
    std::fflush(stdout);
}

static void on_click(void) {
    Point3 p = {0, 0, 0};
    int hit = q4v_GetClickPoint(&p);
    std::printf("click hit=%d x=%.9g y=%.9g z=%.9g mods=%d\n", hit, p.x, p.y, p.z,
                q4v_GetModifiers());
    std::fflush(stdout);
}

static void draw_ramp(void) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 64, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    for (int i = 0; i < 64; i++) {
        glColor3f(ramp[i].r, ramp[i].g, ramp[i].b);
        glVertex2d(i, 0.4);
        glVertex2d(i + 1, 0.4);
        glVertex2d(i + 1, 0.6);
        glVertex2d(i, 0.6);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

static void Draw(void) {
    ++frames;
    seconds = q4v_GetTime();
    if (print_time) {
        std::printf("time frame=%d t=%.17g\n", frames, seconds);
        std::fflush(stdout);
    }
    Color white = {1, 1, 1, 1};
    q4v_Material(&white, 0.3f, 0.7f, 0.2f, 0.3f, 1);
    glutSolidSphere(1.0, 64, 48);
    if (show_ramp) draw_ramp();
    if (has_label && label_on) q4v_DrawText(&label_at, label_text);
}

static bool parse3(const char *text, double v[3]) {
    return std::sscanf(text, "%lf,%lf,%lf", &v[0], &v[1], &v[2]) == 3;
}

int main(int argc, char **argv) {
    static const char *const names[] = {"cube", "sphere", "torus"};
    Point3 target = {0, 0, 0};
    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetCameraSpheric(0.6, 0.45, 8, &target);
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        double v[3];
        if (std::strcmp(a, "button") == 0) {
            q4v_CreateButton("reset", on_reset, "sets flag back to 0");
        } else if (std::strcmp(a, "switch") == 0) {
            q4v_CreateSwitch("flag", &flag, "a switch");
            q4v_SetChangeFunction(&flag, flag_changed);
        } else if (std::strcmp(a, "colour") == 0) {
            q4v_CreateColor("tint", &tint, "a colour");
            q4v_SetChangeFunction(&tint, tint_changed);
        } else if (std::strcmp(a, "choice") == 0) {
            q4v_CreateChoice("shape", &shape, names, 3, "a choice");
            q4v_SetChangeFunction(&shape, shape_changed);
        } else if (std::strcmp(a, "values") == 0) {
            q4v_CreateValue_d("time", &seconds, "the animation clock");
            q4v_CreateValue_i("frames", &frames, "frames drawn");
        } else if (std::strncmp(a, "bg=", 3) == 0 && parse3(a + 3, v)) {
            q4v_SetBackground(static_cast<float>(v[0]), static_cast<float>(v[1]),
                              static_cast<float>(v[2]));
        } else if (std::strncmp(a, "text=", 5) == 0) {
            label_text = a + 5;
            label_on = true;
        } else if (std::strncmp(a, "label=", 6) == 0 && parse3(a + 6, v)) {
            has_label = true;
            label_at = Point3{v[0], v[1], v[2]};
        } else if (std::strcmp(a, "ramp") == 0) {
            show_ramp = true;
            q4v_FillColorRamp(ramp, 64);
        } else if (std::strcmp(a, "time") == 0) {
            print_time = true;
        } else if (std::strcmp(a, "click") == 0) {
            q4v_SetClickFunction(on_click);
        } else if (std::strcmp(a, "bind-f1") == 0) {
            q4v_SetSpecialKeyAction(Q4V_KEY_F1, key_f1, "the program's help");
        } else {
            std::fprintf(stderr, "operations_probe: unknown argument \"%s\"\n", a);
            return 2;
        }
    }
    q4v_SetKeyAction('p', print_vars, "print the variables");
    q4v_SetKeyAction('w', flip_flag, "flip flag by the program's own hand");
    q4v_SetKeyAction('l', toggle_label, "show or hide the label");
    q4v_SetSpecialKeyAction(Q4V_KEY_F9, key_f9, "say F9");
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
