/*
 * q4v.h - the viewer toolkit: one window, an orbit camera, one light and
 * on-screen controls around a scene drawn with fixed-function OpenGL.
 *
 * A program opens the window, configures the view, creates its controls,
 * registers its callbacks and hands over to q4v_MainStart, which runs until
 * the user quits. The header compiles as C and as C++.
 *
 * Index of this file
 *   [SECTION] Version
 *   [SECTION] Types
 *   [SECTION] Window and main loop
 *   [SECTION] Camera and projection
 *   [SECTION] Light
 *   [SECTION] Controls
 *   [SECTION] Keys
 *   [SECTION] Colour map
 *   [SECTION] Material
 *
 * The keys and mouse gestures every program gets, and the environment
 * settings that change the toolkit's behaviour, are listed in README.md.
 *
 * Misuse (a null pointer where one is needed, a range whose min is not
 * below its max, a call made before q4v_InitWindow or after the loop has
 * ended) prints one line on stderr that starts with the program's name; the
 * call is then ignored and the program goes on. The same line is printed
 * only once, however often the call is repeated (say, at every frame).
 */
#ifndef Q4V_H
#define Q4V_H

#if defined(Q4V_BUILDING_LIBRARY)
#define Q4V_API __attribute__((visibility("default")))
#else
#define Q4V_API
#endif

/* [SECTION] Version ----------------------------------------------------- */

/* The toolkit's version, the one the shared library and its packages carry:
 * 0.x releases make no promise across minor versions. */
#define Q4V_VERSION_MAJOR 0
#define Q4V_VERSION_MINOR 1
#define Q4V_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

/* [SECTION] Types ------------------------------------------------------- */

/* A colour: red, green, blue, alpha, each nominally from 0 to 1. */
typedef struct Color {
    float r, g, b, a;
} Color;

/* A point in scene units. */
typedef struct Point3 {
    double x, y, z;
} Point3;

/* The camera, as q4v_GetCamera returns it. theta is the azimuth from +x
 * towards +y, phi the elevation above the xy plane (radians), d the distance
 * from the target. position always equals
 * target + d * (cos phi cos theta, cos phi sin theta, sin phi). */
typedef struct Camera {
    Point3 *position;
    Point3 *target;
    double theta, phi, d;
} Camera;

/* A callback without arguments: init, draw, anim, exit and key actions. */
typedef void (*q4v_Function)(void);

/* [SECTION] Window and main loop ---------------------------------------- */

/* Opens the window, titled with the base name of `name`, `width` x `height`
 * pixels, double-buffered with a depth buffer, resizable. Call it first.
 * Without an X display it prints why and ends the process with status 1. */
Q4V_API void q4v_InitWindow(const char *name, int width, int height);

/* Runs once at the start of q4v_MainStart, before the first frame, with the
 * GL context current; it may create controls. Null unregisters. */
Q4V_API void q4v_SetInitFunction(q4v_Function init);

/* Draws one frame. It runs with lighting, depth test and normal
 * renormalisation on, blending off, and the modelview matrix set to the
 * camera's view (scene z up). Face culling starts off and is never reset by
 * the toolkit, so a program's own setting carries over between frames. */
Q4V_API void q4v_SetDrawFunction(q4v_Function draw);

/* Runs between frames, about 60 times a second, for as long as it is
 * registered. Without one the toolkit redraws only when something changed
 * (input, resize, expose) and uses no CPU while idle. */
Q4V_API void q4v_SetAnimFunction(q4v_Function anim);

/* Runs exactly once when the loop ends (Escape, the window's close button,
 * SIGINT or SIGTERM). */
Q4V_API void q4v_SetExitFunction(q4v_Function exit_function);

/* Runs the init function, then the loop until the user quits (Escape, the
 * close button, SIGINT, SIGTERM), then the exit function, and returns 0.
 * Called before q4v_InitWindow, or a second time, it warns and returns 1. */
Q4V_API int q4v_MainStart(void);

/* [SECTION] Camera and projection --------------------------------------- */

/* The vertical field of view in degrees, the far and the near clipping
 * distances. Without this call: 40 degrees, far 100, near 1. Values that do
 * not make a valid projection (0 < near < far, 0 < fovy < 180) are refused. */
Q4V_API void q4v_SetPerspective(float fovy, float zfar, float znear);

/* Places the camera at distance `d` from `*target`, at azimuth `theta` and
 * elevation `phi` (radians), looking at the target with z up. The target is
 * copied. phi is kept short of the poles and d within the near and far
 * distances. A null target means the origin. */
Q4V_API void q4v_SetCameraSpheric(double theta, double phi, double d, const Point3 *target);

/* The toolkit's own live camera record: it always shows the camera the
 * window shows. The toolkit owns it; read it in place, never free it. The
 * pointer stays valid for the whole process, even before the window opens
 * (which is misuse and warns). */
Q4V_API Camera *q4v_GetCamera(void);

/* [SECTION] Light -------------------------------------------------------- */

/* The colours of the scene's one light, each component from 0 to 1. */
Q4V_API void q4v_SetLightAmbient(float r, float g, float b);
Q4V_API void q4v_SetLightDiffuse(float r, float g, float b);
Q4V_API void q4v_SetLightSpecular(float r, float g, float b);

/* Where the light is, in scene coordinates: it stays put while the camera
 * orbits. */
Q4V_API void q4v_SetLightPosition(float x, float y, float z);

/* (0, 0, 0), the default, makes the light shine from its position in every
 * direction. Any other vector makes it a distant light shining along that
 * direction, as the sun does; the position is then unused. */
Q4V_API void q4v_SetLightDirection(float x, float y, float z);

/* [SECTION] Controls ----------------------------------------------------- */
/* Every control keeps the pointer it is given and writes the variable
 * through it; the variable must outlive the loop. Labels and help texts are
 * shown exactly as given: UTF-8, or ISO-8859-1 when a text is not valid
 * UTF-8. The help text shows as the control's tooltip. Controls may be
 * created in main or in the init function; they appear at once. */

/* A toggle that flips *value between 0 and 1 (a non-zero start shows on). */
Q4V_API void q4v_CreateSwitch(const char *label, int *value, const char *help);

/* The thickness of the scrollbars created after this call, in steps of
 * four pixels at normal scale (default 5). Values are kept within 2..16. */
Q4V_API void q4v_SetScrollWidth(int width);

/* A vertical scrollbar for a double, from min to max (min must be below max).
 * It shows the variable's value, kept within the range for display, and
 * writes the variable only when the user moves it, with values from min to
 * max. `factor` scales the arrow-key step (1.0 is normal). */
Q4V_API void q4v_CreateScrollv_d(const char *label, double *value, double min, double max,
                                 double factor, const char *help);

/* The same, laid out horizontally. */
Q4V_API void q4v_CreateScrollh_d(const char *label, double *value, double min, double max,
                                 double factor, const char *help);

/* A vertical scrollbar for an int; it writes whole values only. */
Q4V_API void q4v_CreateScrollv_i(const char *label, int *value, int min, int max, double factor,
                                 const char *help);

/* The same, laid out horizontally. */
Q4V_API void q4v_CreateScrollh_i(const char *label, int *value, int min, int max, double factor,
                                 const char *help);

/* [SECTION] Keys --------------------------------------------------------- */

/* Runs `action` when `key` is typed (case-sensitive: 'g' and 'G' differ).
 * A program's key wins over the toolkit's own use of it. Binding a key again
 * keeps the last binding and warns once; a null action removes the binding. */
Q4V_API void q4v_SetKeyAction(char key, q4v_Function action, const char *help);

/* [SECTION] Colour map --------------------------------------------------- */

/* Fills map[0 .. n-1] with n distinct colours evenly spaced around the hue
 * circle, starting at red, alpha 1. */
Q4V_API void q4v_FillColorMap(Color *map, int n);

/* [SECTION] Material ----------------------------------------------------- */

/* Sets the current material of front and back faces: ambient, diffuse and
 * specular are the colour's red, green and blue times the first three
 * coefficients, each with `alpha` as its fourth component (the opacity when
 * blending); the shininess is 128 times `shininess`, kept within 0..128. */
Q4V_API void q4v_Material(const Color *color, float ambient, float diffuse, float specular,
                          float shininess, float alpha);

#ifdef __cplusplus
}
#endif

#endif /* Q4V_H */
