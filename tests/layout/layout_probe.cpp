/*
 * layout_probe - controls laid out in sections, shown, hidden, enabled,
 * disabled and formatted, around a lit sphere. The first argument picks
 * the layout:
 *   sections  a switch outside every section, the open section "Arm" with
 *             four vertical bars, the folded section "Look" with a switch
 *   dynamic   the switch "more" shows the bar "extra"; the bar "locked" is
 *             disabled
 *   format F  the bar "angle" (0 to 360) with the format F, and the int bar
 *             "width" written "%d px"
 *   steps     the bar "x" from 0 to 10, whose arrow step is 0.1
 *   many      200 controls: switches, vertical and horizontal bars
 *
 * Keys:
 *   p   print the variables on stdout, one line
 */
#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "q4v.h"

static int outside = 1, shade = 0, more = 0;
static double joints[4] = {0.5, 0.5, 0.5, 0.5};
static double extra = 0.25, locked = 0.5, angle = 45.25, x = 0;
static int width = 12;
static int flags[80];
static double bars[120];

static void draw() {
    static const Color grey = {0.6f, 0.6f, 0.6f, 1};
    q4v_Material(&grey, 0.3f, 0.8f, 0.2f, 0.2f, 1);
    glutSolidSphere(1.0, 32, 16);
}

static void print_vars() {
    std::printf("vars extra=%.17g locked=%.17g x=%.17g more=%d\n", extra, locked, x, more);
    std::fflush(stdout);
}

static void more_changed() { q4v_SetControlShown(&extra, more); }

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "sections";
    q4v_InitWindow(argv[0], 768, 512);
    if (std::strcmp(mode, "sections") == 0) {
        q4v_CreateSwitch("outside", &outside, "outside every section");
        q4v_BeginSection("Arm", 1);
        const char *names[4] = {"j1", "j2", "j3", "j4"};
        for (int i = 0; i < 4; ++i) q4v_CreateScrollv_d(names[i], &joints[i], 0, 1, 1.0, "a joint");
        q4v_EndSection();
        q4v_BeginSection("Look", 0);
        q4v_CreateSwitch("shade", &shade, "in a folded section");
        q4v_EndSection();
    } else if (std::strcmp(mode, "dynamic") == 0) {
        q4v_CreateSwitch("more", &more, "shows the bar extra");
        q4v_CreateScrollh_d("extra", &extra, 0, 1, 1.0, "shown by more");
        q4v_CreateScrollh_d("locked", &locked, 0, 1, 1.0, "disabled");
        q4v_SetControlEnabled(&locked, 0);
        q4v_SetChangeFunction(&more, more_changed);
        more_changed();
    } else if (std::strcmp(mode, "format") == 0) {
        q4v_CreateScrollh_d("angle", &angle, 0, 360, 1.0, "formatted");
        q4v_CreateScrollh_i("width", &width, 0, 100, 1.0, "in pixels");
        q4v_SetControlFormat(&width, "%d px");
        if (argc > 2) q4v_SetControlFormat(&angle, argv[2]);
    } else if (std::strcmp(mode, "steps") == 0) {
        q4v_CreateScrollh_d("x", &x, 0, 10, 1.0, "steps of 0.1");
    } else if (std::strcmp(mode, "many") == 0) {
        char label[32];
        for (int i = 0; i < 80; ++i) {
            std::snprintf(label, sizeof label, "switch %d", i);
            q4v_CreateSwitch(label, &flags[i], "one of many");
        }
        for (int i = 0; i < 120; ++i) {
            bars[i] = 0.5;
            std::snprintf(label, sizeof label, "bar %d", i);
            if (i % 2)
                q4v_CreateScrollv_d(label, &bars[i], 0, 1, 1.0, "one of many");
            else
                q4v_CreateScrollh_d(label, &bars[i], 0, 1, 1.0, "one of many");
        }
    }
    q4v_SetKeyAction('p', print_vars, "print the variables");
    q4v_SetDrawFunction(draw);
    return q4v_MainStart();
}
