/*
 * Compile-time checks only: the build stops if q4v.h, read as C++, gives Color, Point3 or
 * q4v_SetKeyAction another shape.
 */
#include "q4v.h"

#include <type_traits>

static_assert(std::is_standard_layout<Color>::value, "Color is a plain C struct");
static_assert(sizeof(Color) == 4 * sizeof(float), "Color is four floats");
static_assert(sizeof(Point3) == 3 * sizeof(double), "Point3 is three doubles");
static_assert(
    std::is_same<decltype(&q4v_SetKeyAction), void (*)(char, void (*)(), const char *)>::value,
    "key actions take a char and a function without arguments");
