/*
 * controls_probe - a small program for the windowed tests of the controls
 * and of input: an orange cube, and whatever controls, keys and faults its
 * arguments ask for. What the controls wrote is printed on request.
 *
 * Arguments (any number, in any order):
 *   scrollv=MIN:MAX, scrollh=MIN:MAX  one double scrollbar "x" over that range,
 *                                     starting half way
 *   switch                            a switch "flag", starting off
 *   late=WHERE                        the switch "late" and the scrollbar "late_v"
 *                                     are created in WHERE: main-twice (twice in
 *                                     main), init, draw (at every frame), anim (at
 *                                     every step) or key (each time l is typed)
 *   slow=MS                           every frame takes MS milliseconds longer
 *   much-help                         60 controls whose label and help are 200
 *                                     characters each, in a 3840 x 2160 window
 *   no-draw                           no draw function
 *   distance=D                        the camera at distance D (default 8)
 *   bind=KEY                          binds KEY (escape, tab, r, q) to an action
 *                                     that prints "bound key"
 *   preset                            the key v places the camera at a preset view
 *   init-camera                       the init function places the camera
 * Keys: p prints "vars x=... flag=... late=..." (and "draws N", the frames drawn so
 *   far, when frames are slow, as also at exit); v and l as above.
 * The exit function prints "exit".
 */
#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "q4v.h"

static double x = 0;
static int flag = 0;
static int late = 0;
static double late_v = 0.5;
static int slow_ms = 0;
static long draws = 0;  // frames drawn, said with the variables when frames are slow
static const char *late_where = "";

static int much_flags[60];
static char much_labels[60][201];
static char much_helps[60][201];

static void late_controls(void) {
    q4v_CreateSwitch("late", &late, "made late");
    q4v_CreateScrollv_d("late_v", &late_v, 0, 1, 1.0, "made late");
}

static bool late_in(const char *where) { return std::strcmp(late_where, where) == 0; }

static void print_vars(void) {
    std::printf("vars x=%.17g flag=%d late=%d\n", x, flag, late);
    if (slow_ms) std::printf("draws %ld\n", draws);
    std::fflush(stdout);
}

static void bound_key(void) {
    std::printf("bound key\n");
    std::fflush(stdout);
}

static void preset_view(void) {
    Point3 target = {1, 0, 0};
    q4v_SetCameraSpheric(2.0, 1.0, 12, &target);
}

// Armed by its key, the anim function puts the preset view back once the
// camera has left it (a flight under way, say): a placement that no input
// makes.
static bool replace_armed = false;
static void arm_replace(void) { replace_armed = true; }
static void ReplaceWhenMoved(void) {
    if (!replace_armed || q4v_GetCamera()->theta == 2.0) return;
    replace_armed = false;
    preset_view();
    std::printf("placed again\n");
    std::fflush(stdout);
}

static void Init(void) {
    if (late_in("init")) late_controls();
}

static void InitCamera(void) {
    Point3 target = {0, 0, 0.5};
    q4v_SetCameraSpheric(-0.5, 0.3, 10, &target);
    Init();
}

static void Draw(void) {
    ++draws;
    if (slow_ms) usleep(slow_ms * 1000);
    if (late_in("draw")) late_controls();
    Color orange = {1.0f, 0.55f, 0.1f, 1};
    q4v_Material(&orange, 0.3f, 0.7f, 0.3f, 0.3f, 1);
    glutSolidCube(2.0);
}

static void Anim(void) {
    if (late_in("anim")) late_controls();
}

static void Exit(void) {
    std::printf("exit\n");
    if (slow_ms) std::printf("draws %ld\n", draws);
    std::fflush(stdout);
}

// "A:B" into two doubles.
static bool parse_range(const char *text, double *min, double *max) {
    char *end = nullptr;
    *min = std::strtod(text, &end);
    if (*end != ':') return false;
    *max = std::strtod(end + 1, &end);
    return *end == '\0';
}

int main(int argc, char **argv) {
    bool much = false, draw = true, preset = false, init_camera = false, replace = false;
    double distance = 8;
    const char *bind = nullptr;
    const char *scroll = nullptr;
    bool vertical = true, with_switch = false;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (std::strncmp(a, "scrollv=", 8) == 0)
            scroll = a + 8, vertical = true;
        else if (std::strncmp(a, "scrollh=", 8) == 0)
            scroll = a + 8, vertical = false;
        else if (std::strcmp(a, "switch") == 0)
            with_switch = true;
        else if (std::strncmp(a, "late=", 5) == 0)
            late_where = a + 5;
        else if (std::strncmp(a, "slow=", 5) == 0)
            slow_ms = std::atoi(a + 5);
        else if (std::strcmp(a, "much-help") == 0)
            much = true;
        else if (std::strcmp(a, "no-draw") == 0)
            draw = false;
        else if (std::strncmp(a, "distance=", 9) == 0)
            distance = std::atof(a + 9);
        else if (std::strncmp(a, "bind=", 5) == 0)
            bind = a + 5;
        else if (std::strcmp(a, "preset") == 0)
            preset = true;
        else if (std::strcmp(a, "init-camera") == 0)
            init_camera = true;
        else if (std::strcmp(a, "replace") == 0)
            replace = true;
        else {
            std::fprintf(stderr, "controls_probe: unknown argument \"%s\"\n", a);
            return 2;
        }
    }

    Point3 target = {0, 0, 0};
    q4v_InitWindow(argv[0], much ? 3840 : 768, much ? 2160 : 512);
    q4v_SetCameraSpheric(0.6, 0.45, distance, &target);
    if (scroll) {
        double min = 0, max = 1;
        if (!parse_range(scroll, &min, &max)) {
            std::fprintf(stderr, "controls_probe: bad range \"%s\"\n", scroll);
            return 2;
        }
        x = min / 2 + max / 2;
        if (vertical)
            q4v_CreateScrollv_d("x", &x, min, max, 1.0, "the value under test");
        else
            q4v_CreateScrollh_d("x", &x, min, max, 1.0, "the value under test");
    }
    if (with_switch) q4v_CreateSwitch("flag", &flag, "a switch");
    if (late_in("main-twice")) {
        late_controls();
        late_controls();
    }
    if (much) {
        for (int i = 0; i < 60; i++) {
            std::string label = "label " + std::to_string(i) + " ";
            std::string help = "help " + std::to_string(i) + " ";
            label.resize(200, 'L');
            help.resize(200, 'h');
            std::strcpy(much_labels[i], label.c_str());
            std::strcpy(much_helps[i], help.c_str());
            q4v_CreateSwitch(much_labels[i], &much_flags[i], much_helps[i]);
        }
    }
    q4v_SetKeyAction('p', print_vars, "print the variables");
    if (late_in("key")) q4v_SetKeyAction('l', late_controls, "make the late controls");
    if (preset) q4v_SetKeyAction('v', preset_view, "a preset view");
    if (bind) {
        char key = std::strcmp(bind, "escape") == 0 ? 27
                   : std::strcmp(bind, "tab") == 0  ? '\t'
                                                    : bind[0];
        q4v_SetKeyAction(key, bound_key, "the program's own use of the key");
    }
    q4v_SetInitFunction(init_camera ? InitCamera : Init);
    if (draw) q4v_SetDrawFunction(Draw);
    if (late_in("anim")) q4v_SetAnimFunction(Anim);
    if (replace) {
        q4v_SetKeyAction('r', arm_replace, "put the preset view back once the camera leaves it");
        q4v_SetAnimFunction(ReplaceWhenMoved);
    }
    q4v_SetExitFunction(Exit);
    return q4v_MainStart();
}
