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
 *   [SECTION] GL state shared with the program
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
 * the toolkit, so a program's own setting carries over between frames.
 * A loop started without one says so once: the window then shows only the
 * background and the controls. */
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
 * not make a valid projection (0 < near < far, 0 < fovy < 180) are refused.
 * Called from the draw function it applies to the frame being drawn (it
 * loads the projection matrix at once); a call that changes nothing does
 * nothing, so the draw function may make it at every frame. */
Q4V_API void q4v_SetPerspective(float fovy, float zfar, float znear);

/* Places the camera at distance `d` from `*target`, at azimuth `theta` and
 * elevation `phi` (radians), looking at the target with z up. The target is
 * copied. phi is kept short of the poles and d within the near and far
 * distances (a distance beyond the far one warns once: call
 * q4v_SetPerspective first). A null target means the origin. Home goes back
 * to the camera as the loop started (after the init function and the
 * Q4V_CAMERA setting), whatever this call does later. */
Q4V_API void q4v_SetCameraSpheric(double theta, double phi, double d, const Point3 *target);

/* The toolkit's own live camera record: it always shows the camera the
 * window shows. The toolkit owns it; read it in place, never free it. The
 * pointer stays valid for the whole process, even before the window opens
 * (which is misuse and warns). */
Q4V_API Camera *q4v_GetCamera(void);

/* [SECTION] Light -------------------------------------------------------- */

/* The scene's one light is GL_LIGHT0. These calls may be made at any time
 * after q4v_InitWindow, also from the draw function at every frame: a call
 * that changes nothing does nothing (and asks for no frame), and a call made
 * while drawing applies to the frame being drawn. */

/* The colours of the light, each component from 0 to 1 (defaults: ambient
 * 0.5 grey, diffuse and specular white). A call sets that colour of
 * GL_LIGHT0 at once when it differs from what GL_LIGHT0 has. */
Q4V_API void q4v_SetLightAmbient(float r, float g, float b);
Q4V_API void q4v_SetLightDiffuse(float r, float g, float b);
Q4V_API void q4v_SetLightSpecular(float r, float g, float b);

/* Where the light is, in scene coordinates (default 5, 2, 10): it stays put
 * while the camera orbits. */
Q4V_API void q4v_SetLightPosition(float x, float y, float z);

/* (0, 0, 0), the default, makes the light shine from its position in every
 * direction. Any other vector makes it a distant light shining along that
 * direction, as the sun does; the position is then unused. */
Q4V_API void q4v_SetLightDirection(float x, float y, float z);

/* [SECTION] Controls ----------------------------------------------------- */
/* Every control keeps the pointer it is given and writes the variable
 * through it; the variable must outlive the loop. Labels and help texts are
 * shown exactly as given: UTF-8, or ISO-8859-1 when a text is not valid
 * UTF-8. The help text shows as the control's tooltip; texts longer than
 * 1024 bytes are shown cut. Controls may be created in main or in the init
 * function; they appear at once. Creating the same control again (the same
 * label, kind and variable) adds nothing. Created later (from the draw or
 * anim function or a key action) a control still appears, and the toolkit
 * warns once. */

/* A toggle that flips *value between 0 and 1 (a non-zero start shows on). */
Q4V_API void q4v_CreateSwitch(const char *label, int *value, const char *help);

/* The thickness of the scrollbars created after this call, in steps of
 * four pixels at normal scale (default 5). Values are kept within 2..16. */
Q4V_API void q4v_SetScrollWidth(int width);

/* A vertical scrollbar for a double, from min to max (min must be below max;
 * any finite range). It shows the variable's value, kept within the range
 * and rounded for display only, and writes the variable only when the user
 * moves it, with the exact value under the pointer, from min to max.
 * `factor` scales the arrow-key step (1.0 is normal). */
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
 * A program's key wins over the toolkit's own use of it; binding Escape or
 * Tab, which the toolkit has no other key for, says once what the user loses.
 * Binding a key again keeps the last binding and warns once; a null action
 * removes the binding. */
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

/* [SECTION] GL state shared with the program ---------------------------- */
/* The program and the toolkit draw with one GL context. The toolkit sets:
 *
 * Once, when the window opens: GL_LIGHT0 enabled with the light's colours,
 * face culling off, one-sided lighting. A q4v_SetLight* colour call later
 * sets that colour again, and nothing else; the toolkit never enables or
 * disables GL_LIGHT0 again, so a program may set any of its parameters
 * (spot cutoff, attenuation, even its colours with glLightfv) or turn it
 * off, in init or anywhere else, and that stays.
 *
 * At every frame, before the draw function: the window as the draw
 * framebuffer with its back buffer, the colour and depth write masks all on,
 * the scissor test off, clear depth 1, the viewport on the whole window; then
 * the colour and depth buffers are cleared, the projection and the camera's
 * view are loaded (the matrix mode is left at GL_MODELVIEW), GL_LIGHT0's
 * position (GL_POSITION: the light's place, or its direction for a distant
 * light) is given under the view, lighting, depth test and GL_NORMALIZE are
 * enabled and blending is disabled. A spot direction is not set: give it in
 * the draw function, under the view, for it to follow the scene.
 *
 * Right after the draw function, and before each frame for what init, anim
 * and key actions left: a glBegin or glNewList left open is ended, selection
 * or feedback mode is left, and every matrix stack (modelview, projection,
 * texture of each unit) and attribute stack (server and client) is popped
 * back to where the callback found it. Each such repair is said once on
 * stderr.
 *
 * Around its own drawing (the controls) and reading (pictures), the toolkit
 * saves every piece of state that would change them, draws or reads under a
 * neutral state, and restores what it saved. Everything not listed above,
 * such as texturing, fog, clip planes, materials, the other lights, the
 * polygon mode, culling or blending functions, is the program's and stays as
 * it leaves it from one frame to the next. In builds that check GL errors,
 * a colour mask or polygon mode left changed by the draw function is also
 * said once, since the controls do not show it. */

#ifdef __cplusplus
}
#endif

#endif /* Q4V_H */
