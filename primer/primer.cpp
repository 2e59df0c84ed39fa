/*
 * primer - the smallest program on the toolkit: a lit red sphere whose
 * tessellation one scrollbar chooses.
 *
 * Controls: the scrollbar "n" sets the number of slices and stacks (3 to 100).
 * Mouse: left-drag orbits, the wheel and right-drag zoom, middle-drag pans.
 * Keys: Escape quits.
 */
#include <GL/glut.h>

#include <cmath>

#include "q4v.h"

int n = 50;

void Init(void)
{
    q4v_CreateScrollv_i("n", &n, 3, 100, 1.0, "r\xe9solution");
}

static void Draw(void)
{
    Color rouge = {1, 0, 0, 1};

    q4v_Material(&rouge, 0.25, 0.5, 0.5, 0.5, 0);
    glutSolidSphere(1.0, n, n);
}

int main(int argc, char **argv)
{
    (void)argc;
    Point3 cible = {0, 0, 0};

    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetPerspective(40, 100, 1);
    q4v_SetCameraSpheric(M_PI / 4, M_PI / 4, 6, &cible);
    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(NULL);
    q4v_SetExitFunction(NULL);
    return q4v_MainStart();
}
