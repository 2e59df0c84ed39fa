/*
 * labels_probe - a small program for the windowed tests of labels, help
 * texts and many controls: an orange cube (or a white room around the
 * camera), and the controls its arguments ask for.
 *
 * Arguments (any number, in this order of effect):
 *   size=WxH           the window's size (default 768x512)
 *   help=TEXT          the help text of the controls made after it
 *   switch=LABEL, scrollv=LABEL, scrollh=LABEL, colour=LABEL, choice=LABEL,
 *   value=LABEL, button=LABEL
 *                      one control with that label (scrollbars from 0 to 10,
 *                      starting at 5; a colour starting orange; a choice of
 *                      "one", "two" and "three"; a value showing 5; a button
 *                      printing "clicked")
 *   many=N             N controls, in turn a switch "s00", a vertical bar "v01"
 *                      and a horizontal bar "h02" and so on
 *   white              the scene is a white room around the camera, unlit
 *   bare               the scene is empty: the background only
 *   width=N            q4v_SetScrollWidth(N) for the scrollbars made after it
 * Keys: p prints "vals" and each scrollbar's value as label=value.
 */
#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "q4v.h"

static bool white = false, bare = false;
static double values[256];
static int flags[256];
static std::vector<int> scroll_of;
static Color colours[256];
static const char *const kChoices[] = {
    "one", "two", "three"};  // index into values for each scrollbar, by creation

static void clicked(void) {
    std::printf("clicked\n");
    std::fflush(stdout);
}

static void print_values(void) {
    std::printf("vals");
    for (size_t i = 0; i < scroll_of.size(); i++)
        std::printf(" %d=%.6g", static_cast<int>(i), values[scroll_of[i]]);
    std::printf("\n");
    std::fflush(stdout);
}

static void Draw(void) {
    if (bare) return;
    if (white) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        glutSolidCube(40.0);
        glPopAttrib();
        return;
    }
    Color orange = {1.0f, 0.55f, 0.1f, 1};
    q4v_Material(&orange, 0.3f, 0.7f, 0.3f, 0.3f, 1);
    glutSolidCube(2.0);
}

int main(int argc, char **argv) {
    int w = 768, h = 512;
    for (int i = 1; i < argc; i++)
        if (std::sscanf(argv[i], "size=%dx%d", &w, &h) == 2) continue;
    q4v_InitWindow(argv[0], w, h);
    Point3 target = {0, 0, 0};
    q4v_SetCameraSpheric(0.6, 0.45, 8, &target);
    const char *help = "";
    int made = 0;
    auto make = [&](char kind, const char *label) {
        if (made >= 256) return;
        int k = made++;
        values[k] = 5;
        if (kind == 's') {
            q4v_CreateSwitch(label, &flags[k], help);
            return;
        }
        if (kind == 'c') {
            colours[k] = Color{1.0f, 0.5f, 0.0f, 1.0f};
            q4v_CreateColor(label, &colours[k], help);
            return;
        }
        if (kind == 'o') {
            q4v_CreateChoice(label, &flags[k], kChoices, 3, help);
            return;
        }
        if (kind == 'd') {
            q4v_CreateValue_d(label, &values[k], help);
            return;
        }
        if (kind == 'b') {
            q4v_CreateButton(label, clicked, help);
            return;
        }
        scroll_of.push_back(k);
        if (kind == 'v')
            q4v_CreateScrollv_d(label, &values[k], 0, 10, 1.0, help);
        else
            q4v_CreateScrollh_d(label, &values[k], 0, 10, 1.0, help);
    };
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (std::strncmp(a, "size=", 5) == 0) continue;
        if (std::strncmp(a, "help=", 5) == 0) {
            help = a + 5;
        } else if (std::strncmp(a, "switch=", 7) == 0) {
            make('s', a + 7);
        } else if (std::strncmp(a, "scrollv=", 8) == 0) {
            make('v', a + 8);
        } else if (std::strncmp(a, "scrollh=", 8) == 0) {
            make('h', a + 8);
        } else if (std::strncmp(a, "colour=", 7) == 0) {
            make('c', a + 7);
        } else if (std::strncmp(a, "choice=", 7) == 0) {
            make('o', a + 7);
        } else if (std::strncmp(a, "value=", 6) == 0) {
            make('d', a + 6);
        } else if (std::strncmp(a, "button=", 7) == 0) {
            make('b', a + 7);
        } else if (std::strncmp(a, "many=", 5) == 0) {
            int n = std::atoi(a + 5);
            for (int j = 0; j < n; j++) {
                char kind = "svh"[j % 3];
                char label[16];
                std::snprintf(label, sizeof label, "%c%02d", kind, j);
                make(kind, label);
            }
        } else if (std::strncmp(a, "width=", 6) == 0) {
            q4v_SetScrollWidth(std::atoi(a + 6));
        } else if (std::strcmp(a, "bare") == 0) {
            bare = true;
        } else if (std::strcmp(a, "white") == 0) {
            white = true;
        } else {
            std::fprintf(stderr, "labels_probe: unknown argument \"%s\"\n", a);
            return 2;
        }
    }
    q4v_SetKeyAction('p', print_values, "print the values");
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
