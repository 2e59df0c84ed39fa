/*
 * Compiles q4v.h as plain C, using its types and calling q4v_GetCamera.
 */
#include "q4v.h"

static void nothing(void) {}

void use_every_type(void) {
    Color c = {1.0f, 0.0f, 0.0f, 0.0f};
    Point3 p = {0.0, 0.0, 0.0};
    Camera *cam = q4v_GetCamera();
    q4v_Function f = nothing;
    (void)c;
    (void)p;
    (void)cam;
    (void)f;
}
