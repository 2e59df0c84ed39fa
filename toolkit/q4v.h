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
 *   [SECTION] Clicks and labels in the scene
 *   [SECTION] Pointer, picking and drawing on top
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
#define Q4V_VERSION_MINOR 3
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

/* Special keys for q4v_SetSpecialKeyAction (their values are GLUT's). */
#define Q4V_KEY_F1 1
#define Q4V_KEY_F2 2
#define Q4V_KEY_F3 3
#define Q4V_KEY_F4 4
#define Q4V_KEY_F5 5
#define Q4V_KEY_F6 6
#define Q4V_KEY_F7 7
#define Q4V_KEY_F8 8
#define Q4V_KEY_F9 9
#define Q4V_KEY_F10 10
#define Q4V_KEY_F11 11
#define Q4V_KEY_F12 12
#define Q4V_KEY_LEFT 100
#define Q4V_KEY_UP 101
#define Q4V_KEY_RIGHT 102
#define Q4V_KEY_DOWN 103
#define Q4V_KEY_PAGE_UP 104
#define Q4V_KEY_PAGE_DOWN 105
#define Q4V_KEY_HOME 106
#define Q4V_KEY_END 107
#define Q4V_KEY_INSERT 108
#define Q4V_KEY_DELETE 111

/* A special key as q4v_IsKeyDown names it: Q4V_KEY_LEFT alone is the
 * character 'd', as GLUT numbers the two alike. */
#define Q4V_SPECIAL(key) (0x100 | (key))

/* The mouse buttons, as the pointer function gets them. */
#define Q4V_BUTTON_NONE (-1)
#define Q4V_BUTTON_LEFT 0
#define Q4V_BUTTON_MIDDLE 1
#define Q4V_BUTTON_RIGHT 2

/* The phases of a pointer gesture, as the pointer function gets them. */
#define Q4V_PRESS 1
#define Q4V_DRAG 2
#define Q4V_RELEASE 3
#define Q4V_MOVE 4

/* The program's pointer function: `phase` is one of Q4V_PRESS, Q4V_DRAG,
 * Q4V_RELEASE and Q4V_MOVE, `button` one of the Q4V_BUTTON_ constants
 * (Q4V_BUTTON_NONE for Q4V_MOVE). What it returns counts for Q4V_PRESS
 * only: non-zero takes the gesture (see q4v_SetPointerFunction). */
typedef int (*q4v_PointerFunction)(int phase, int button);

/* The modifier keys, as q4v_GetModifiers reports them. */
#define Q4V_MOD_SHIFT 1
#define Q4V_MOD_CTRL 2
#define Q4V_MOD_ALT 4

/* [SECTION] Window and main loop ---------------------------------------- */

/* Opens the window, titled with the base name of `name`, `width` x `height`
 * pixels, double-buffered with a depth buffer (and the buffers asked for
 * with q4v_SetWindowBuffers), resizable. Call it first (only
 * q4v_SetWindowBuffers comes before it).
 * Without an X display it prints why and ends the process with status 1. */
Q4V_API void q4v_InitWindow(const char *name, int width, int height);

/* Buffers the window has beyond its colour and depth buffers, for
 * q4v_SetWindowBuffers; bit flags, combined with |. */
#define Q4V_STENCIL 1     /* a stencil buffer (8 bits where offered) */
#define Q4V_ACCUM 2       /* an accumulation buffer */
#define Q4V_MULTISAMPLE 4 /* multisampled colour and depth (GL_MULTISAMPLE on) */

/* Asks for the buffers in `buffers` (0 or Q4V_ flags above) in the window
 * that q4v_InitWindow opens: call it before q4v_InitWindow; the last call
 * made before it counts. Like the colour and depth buffers, what was asked
 * for is cleared at the start of every frame, before the draw function
 * runs: the stencil buffer to 0 with every stencil bit written, the
 * accumulation buffer to 0 (so a draw function that accumulates several
 * passes and returns them does it within one frame). A buffer that the
 * display cannot give is said in one line when the window opens, and the
 * window opens without it. Misuse: called after q4v_InitWindow, it says so
 * once and changes nothing; bits other than the flags above are said once
 * and ignored. */
Q4V_API void q4v_SetWindowBuffers(int buffers);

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
 * Called before q4v_InitWindow, or a second time, it warns and returns 1.
 * When another program destroys the window, the loop ends as on the close
 * button, one line says so, and it returns 1. A callback may end the
 * program with exit(n) instead: the status is n, a recording under way is
 * finished and the state file written, and the exit function does not run. */
Q4V_API int q4v_MainStart(void);

/* Ends the loop as Escape does, and makes q4v_MainStart return `status`:
 * called from the draw function (or a key action, a button, a change
 * function), the frame being drawn is drawn to its end and is the last;
 * called between frames (the anim function), the loop ends there, except
 * that while Q4V_FRAMES counts frames the next one is drawn and is the
 * last. A last frame counted by Q4V_FRAMES has its picture saved (or the
 * counted video completed); then the exit function runs. A picture or video that could not be saved
 * still makes q4v_MainStart return 1. Called before q4v_MainStart, the loop
 * ends after its first frame; a second call keeps the first call's status.
 * Called before q4v_InitWindow or after the loop ended, it warns and is
 * ignored. */
Q4V_API void q4v_MainEnd(int status);

/* The colour every frame is cleared to, each component from 0 to 1 (values
 * outside are kept within it; the default is a dark blue-grey, 0.13, 0.14,
 * 0.16). Pictures saved by F12, F7, Q4V_FRAMES and Q4V_SHOTS show it. May
 * be called at any time after q4v_InitWindow; a call from the draw function
 * applies from the next frame, and a call that changes nothing asks for no
 * frame. */
Q4V_API void q4v_SetBackground(float r, float g, float b);

/* The animation clock: seconds since the loop started (0 before). It stops
 * while the animation is paused (Space, F5) and F6 advances it by 1/60 s.
 * While frames are recorded or counted (F7, Q4V_FRAMES, Q4V_SHOTS) it
 * advances by exactly 1/60 s per frame drawn, however long drawing takes, so
 * the n-th frame of a Q4V_FRAMES run reads (n - 1) / 60; each shot of a
 * Q4V_SHOTS run starts it at 0 again; otherwise it follows the machine's
 * steady clock. */
Q4V_API double q4v_GetTime(void);

/* Asks for one more frame, from any callback or from main once the window
 * is open: for a program without an anim function whose state changed
 * where the toolkit cannot see it (a pointer function that only sets a
 * variable, say). The toolkit already draws a frame after its own callbacks
 * and after input; when a frame is coming anyway this adds none. Called
 * from the draw function it asks for the frame after the one being drawn.
 * Before q4v_InitWindow or after the loop it is refused. */
Q4V_API void q4v_RequestFrame(void);

/* A function that receives the toolkit's lines. */
typedef void (*q4v_MessageFunction)(const char *line);

/* Sends every line the toolkit prints (warnings, saved pictures, the camera
 * and state lines), each without its newline and starting with the
 * program's name, to `function` instead of stderr; the once-only rule still
 * applies. Null sends them to stderr again. May be called at any time, also
 * before q4v_InitWindow; the function must not call back into the toolkit. */
Q4V_API void q4v_SetMessageFunction(q4v_MessageFunction function);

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

/* Tells the toolkit the sphere that holds the whole scene, so that F8 (or
 * `f`) frames it and F10's grid spans it without running the draw function
 * to measure it: for scenes too large to measure at a keypress, or drawn in
 * ways the toolkit cannot measure (under the draw function's own projection,
 * its own shaders or render mode). `*centre` is copied. A radius of 0
 * forgets the sphere (`centre` may then be null) and framing measures the
 * scene again. Refused, with one line: before q4v_InitWindow, a negative or
 * non-finite radius, a null or non-finite centre. May be called at any time
 * after q4v_InitWindow, also from the draw function at every frame. Without
 * this call the toolkit measures what the draw function draws. */
Q4V_API void q4v_SetSceneBounds(const Point3 *centre, double radius);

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

/* Buttons, colours, choices and values stand with the switches, in the
 * order they are made. */

/* A push button: a click on it runs `action` once, after the click and
 * before the next frame is drawn (q4v_GetModifiers gives the modifiers held
 * at the click). A null action is refused. */
Q4V_API void q4v_CreateButton(const char *label, q4v_Function action, const char *help);

/* A colour: a swatch and a slider for each of red, green, blue and alpha,
 * from 0 to 1. Dragging a slider (or the arrow keys over it) changes that
 * component; Ctrl+click on one types an exact value (Enter sets it, Escape
 * cancels). What is written is always within 0..1; a component that is not
 * a number shows as 0. */
Q4V_API void q4v_CreateColor(const char *label, Color *color, const char *help);

/* A choice among `count` names (copied): it writes 0 .. count-1 into
 * *value. The arrow buttons, the arrow keys over it and a click on the name
 * step through them. A value outside 0 .. count-1 is shown as the nearest
 * name and said once, and left as it is until the user chooses. */
Q4V_API void q4v_CreateChoice(const char *label, int *value, const char *const *names, int count,
                              const char *help);

/* Shows the variable's value, read at every frame, beside the label; the
 * toolkit never writes it. The display is redrawn with every frame, so a
 * value the program changes without asking for a frame (no anim function)
 * shows at the next one. */
Q4V_API void q4v_CreateValue_d(const char *label, const double *value, const char *help);
Q4V_API void q4v_CreateValue_i(const char *label, const int *value, const char *help);

/* Runs `action` once after any control bound to `variable` (a switch, a
 * scrollbar, a colour, a choice) changed it, before the next frame is drawn;
 * several changes between two frames run it once. Writes the program makes
 * itself (in a key action, say) do not run it. A call for the same variable
 * replaces the function; a null action removes it. While no control is
 * bound to `variable` (the function could never run) that is said once. */
Q4V_API void q4v_SetChangeFunction(const void *variable, q4v_Function action);

/* [SECTION] Keys --------------------------------------------------------- */

/* Runs `action` when `key` is typed (case-sensitive: 'g' and 'G' differ).
 * A program's key wins over the toolkit's own use of it; binding Escape or
 * Tab, which the toolkit has no other key for, says once what the user loses.
 * Binding a key again keeps the last binding and warns once; a null action
 * removes the binding. */
Q4V_API void q4v_SetKeyAction(char key, q4v_Function action, const char *help);

/* Runs `action` when the special key `key` (one of the Q4V_KEY_ constants)
 * is pressed, with or without modifiers. As for printable keys, the
 * program's binding wins over the toolkit's own use of the key (F1's help,
 * the arrows' orbit...), and the help says which key was taken. Binding a
 * key again keeps the last binding and warns once; a null action removes
 * the binding; any other key number is refused. */
Q4V_API void q4v_SetSpecialKeyAction(int key, q4v_Function action, const char *help);

/* Within a key action, a button's action or the click function: the
 * modifiers (Q4V_MOD_SHIFT | Q4V_MOD_CTRL | Q4V_MOD_ALT) held when its key,
 * click or button was pressed. 0 anywhere else. */
Q4V_API int q4v_GetModifiers(void);

/* True (1) from the press of `key` to its release, 0 otherwise: the way an
 * anim function moves something at a steady speed for as long as a key is
 * held. `key` is a printable character (' ' to '~'; a letter in either
 * case, and a shifted sign, names the key it is on) or a special key as
 * Q4V_SPECIAL(Q4V_KEY_...) (Q4V_KEY_F1 .. Q4V_KEY_F12 also work alone).
 * X's auto-repeat of a held key is no release, and a key still held when
 * the window loses the keyboard focus counts as released. Keys typed into a
 * control's text field are not held keys. The first call for a key takes
 * it from the viewer (Space no longer pauses, the arrows no longer orbit...)
 * and the help lists it; the program's key actions on it still run at each
 * press. Any other key number is refused, and gives 0. */
Q4V_API int q4v_IsKeyDown(int key);

/* [SECTION] Clicks and labels in the scene ------------------------------- */

/* Runs `action` after each left click in the scene: press and release
 * within 4 pixels of each other, the press not on a control. While a
 * click function is registered such a click leaves the camera where it was
 * (a left drag still orbits). It runs after the frame that follows the
 * click; null unregisters. */
Q4V_API void q4v_SetClickFunction(q4v_Function action);

/* The scene point under the last click, from the depth buffer of the frame
 * drawn after it, in scene coordinates: returns 1 and sets *point, or
 * returns 0 (and leaves *point) when the click hit only the background or
 * no click was made yet. */
Q4V_API int q4v_GetClickPoint(Point3 *point);

/* Called from the draw function: shows `text` (UTF-8, or ISO-8859-1) in
 * the controls' font, centred on where the scene point `*at` (scene
 * coordinates, whatever the modelview matrix holds) shows in the window,
 * over the scene and under the controls, for this frame only. Not shown
 * when the point is behind the camera or outside the window. Labels show in
 * pictures, also in those without the controls, and when the controls are
 * hidden. Called outside the draw function it is refused. At most 10000
 * labels show in one frame: the calls past them draw nothing, said once. */
Q4V_API void q4v_DrawText(const Point3 *at, const char *text);

/* [SECTION] Pointer, picking and drawing on top -------------------------- */

/* Registers the pointer function (null unregisters). It runs with
 * Q4V_PRESS for each button pressed over the scene (not on a control),
 * before the camera sees the press. Returning non-zero takes the gesture:
 * the camera does not move until that button's release, which runs it with
 * Q4V_RELEASE, and each move in between runs it with Q4V_DRAG; such a press
 * is no click and no double-click for the camera. Returning 0 leaves the
 * gesture to the camera (and to the click function), and the function hears
 * nothing more of it. While the function is registered, moves over the
 * scene with no button down run it with Q4V_MOVE. It runs as its event is
 * handled, at the start of the frame that follows the event, so what it
 * changes shows in that frame; q4v_GetModifiers gives the modifiers held
 * at the press (0 for Q4V_MOVE). */
Q4V_API void q4v_SetPointerFunction(q4v_PointerFunction f);

/* In the pointer function and the click function: the ray under the pointer
 * in scene coordinates, under the camera and projection of the last frame
 * (perspective or orthographic). *origin is on the near clipping plane and
 * *direction is a unit vector pointing into the scene. Called anywhere else,
 * or with a null pointer, it is refused and sets nothing. */
Q4V_API void q4v_GetPointerRay(Point3 *origin, Point3 *direction);

/* In the pointer function and the click function: the scene point drawn
 * under the pointer, as the last frame's camera shows the scene; returns 1
 * and sets *point, or returns 0 (and leaves *point) over the background. In
 * the click function it is the click's point (q4v_GetClickPoint). Refused
 * elsewhere, or with a null pointer, returning 0. */
Q4V_API int q4v_GetPointerPoint(Point3 *point);

/* In the pointer function and the click function: where the pointer is, in
 * window pixels from the top-left corner (y down). Refused elsewhere, and
 * with a null pointer (the other one is still set). */
Q4V_API void q4v_GetPointerPixel(int *x, int *y);

/* Called in the draw function before the geometry of one object: what is
 * drawn from here on carries `name` (any int; 0 means no name, which every
 * drawing starts with). It costs nothing unless q4v_GetPickName asks. Call
 * it outside glBegin/glEnd. Called outside the draw function it is refused. */
Q4V_API void q4v_SetPickName(int name);

/* In the click function and the pointer function: the name of the object
 * drawn front-most under the pointer (the one whose pixel there is nearest;
 * of two at the same depth, the later drawn), or 0 when that is the
 * background or an object drawn without a name. It runs the draw function
 * once more, off the screen, on the pixel under the pointer only, with the
 * program's own GL state (lighting, textures, blending) as it sets it, and
 * never shows in the window or in pictures; nothing is done unless it is
 * called, and calls for the same event reuse the answer. A GL without
 * framebuffer objects (before 3.0) gives 0. Refused elsewhere, returning 0. */
Q4V_API int q4v_GetPickName(void);

/* Registers the overlay function (null unregisters), called at every frame
 * after the scene and its labels and before the controls, with the viewport
 * on the whole window, a projection in window pixels (origin at the top-left
 * corner, y down, one unit a pixel whatever the scale of the controls), the
 * identity modelview, and depth test and lighting off; the rest of the GL
 * state is as the draw function left it. What it draws is in the pictures
 * saved with and without the controls and in videos. */
Q4V_API void q4v_SetOverlayFunction(q4v_Function f);

/* From the overlay function or the draw function: writes `text` (UTF-8, or
 * ISO-8859-1) in the controls' font, as q4v_DrawText does, at a window
 * position in pixels. x >= 0 puts the text's left edge x pixels from the
 * window's left edge, x < 0 its right edge -x pixels from the window's
 * right edge; y likewise from the top (y >= 0) or the bottom (y < 0) edge.
 * The text's box stands on a dark backing 3 pixels wider on each side (at
 * scale 1). Refused elsewhere, with a null text. */
Q4V_API void q4v_DrawTextAt(int x, int y, const char *text);

/* [SECTION] Colour map --------------------------------------------------- */

/* Fills map[0 .. n-1] with n distinct colours evenly spaced around the hue
 * circle, starting at red, alpha 1. */
Q4V_API void q4v_FillColorMap(Color *map, int n);

/* Fills map[0 .. n-1] with n colours of a perceptually uniform sequential
 * map, from dark violet through blue and green to light yellow, alpha 1,
 * for values rather than categories: their luminance rises strictly from
 * one colour to the next, in even perceptual steps. One colour is the
 * middle of the map. */
Q4V_API void q4v_FillColorRamp(Color *map, int n);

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
 * the colour and depth buffers (and those asked for with
 * q4v_SetWindowBuffers) are cleared, the projection and the camera's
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
 * said once, since the controls do not show it.
 *
 * The toolkit's own GL objects (the font's texture, the controls' texture
 * and framebuffer, a video's pixel buffers) have names from the top of the
 * name space, so they never meet a name a program picks by hand without
 * glGen* (texture 1, say). The draw function may run more than once for a
 * frame (to find the scene's bounds, or to draw a saved frame again), so it
 * should draw what the program's variables say and change none of them. */

#ifdef __cplusplus
}
#endif

#endif /* Q4V_H */
