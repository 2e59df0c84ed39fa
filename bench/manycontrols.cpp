/*
 * manycontrols - a program whose scene is next to nothing and whose controls
 * are many, so that what a frame costs is what the toolkit's controls cost.
 *
 * Usage: manycontrols [count]   (default 100, at most 4000)
 * The controls are dealt in turn: a switch, a vertical scrollbar of a double,
 * a horizontal scrollbar of a double, a vertical one of an int, a horizontal
 * one of an int, and again. Each has its own variable, label and help text.
 */
#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>

#include "q4v.h"

static const int kMaxCount = 4000;

static int count = 100;
static int switches[kMaxCount];
static int ints[kMaxCount];
static double doubles[kMaxCount];
static char labels[kMaxCount][16];
static char helps[kMaxCount][32];

static void Init(void) {
    for (int i = 0; i < count; ++i) {
        std::snprintf(labels[i], sizeof labels[i], "c%d", i);
        std::snprintf(helps[i], sizeof helps[i], "control number %d", i);
        switches[i] = i % 2;
        ints[i] = i % 50;
        doubles[i] = (i % 10) / 10.0;
        switch (i % 5) {
        case 0: q4v_CreateSwitch(labels[i], &switches[i], helps[i]); break;
        case 1: q4v_CreateScrollv_d(labels[i], &doubles[i], 0, 1, 1.0, helps[i]); break;
        case 2: q4v_CreateScrollh_d(labels[i], &doubles[i], 0, 1, 1.0, helps[i]); break;
        case 3: q4v_CreateScrollv_i(labels[i], &ints[i], 0, 100, 1.0, helps[i]); break;
        default: q4v_CreateScrollh_i(labels[i], &ints[i], 0, 100, 1.0, helps[i]); break;
        }
    }
}

// One small cube: the frame is the toolkit's, not the scene's.
static void Draw(void) {
    Color gris = {0.7f, 0.7f, 0.7f, 1};

    q4v_Material(&gris, 0.3f, 0.6f, 0.3f, 0.3f, 1);
    glutSolidCube(1.0);
}

int main(int argc, char **argv) {
    if (argc > 1) {
        char *end = nullptr;
        long n = std::strtol(argv[1], &end, 10);
        if (*argv[1] == '\0' || *end != '\0' || n < 0 || n > kMaxCount) {
            std::fprintf(stderr, "usage: %s [count from 0 to %d]\n", argv[0], kMaxCount);
            return 2;
        }
        count = static_cast<int>(n);
    }
    Point3 cible = {0, 0, 0};

    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetCameraSpheric(0.6, 0.5, 5, &cible);
    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
