/*
 * The bare baseline: the q4v_ operations the programs call, done on GLUT
 * alone, so that a program's own scene source links into the least program
 * that draws the same frame. A frame is the clear, the camera's view, the
 * light's position under it, the draw callback and the swap; nothing else.
 * The controls are accepted and kept nowhere: the scene reads its variables
 * at their initial values, and nothing of them is ever on screen.
 *
 * What must match the toolkit for the pictures to match is set once, before
 * the first frame: the background, the light's colours (the toolkit's
 * defaults unless the program sets its own), lighting, depth test and
 * normal renormalisation, and the projection (40 degrees, far 100, near 1
 * unless the program sets its own) whenever the window changes size.
 *
 * It reads the settings the benchmark uses, with the toolkit's meaning:
 *   Q4V_CONTINUOUS=1   redraw as fast as possible
 *   Q4V_STATS_FILE     at the end, write the frame count and every interval
 *                      between frames, in the toolkit's format
 *   Q4V_FRAMES=N       draw N frames (the animation one step per frame),
 *                      save the last as <program>-NNNN.png in
 *                      Q4V_CAPTURE_DIR (default: the current folder), end
 * With an anim function a timer runs it about 60 times a second, one step
 * per drawn frame, as the toolkit paces it. Escape, the close button,
 * SIGINT and SIGTERM end the loop; the program's own keys run its actions.
 */
#include <GL/freeglut.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bare_capture.h"
#include "q4v.h"

namespace {

constexpr double kFramePeriodMs = 1000.0 / 60.0;
const float kBackground[4] = {0.13f, 0.14f, 0.16f, 1.0f};

struct Settings {
    bool continuous = false;
    std::string stats_file;
    long frames = 0;  // draw this many, save the last, end
    std::string capture_dir = ".";
};

struct Light {
    float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float point[3] = {5.0f, 2.0f, 10.0f};
    float direction[3] = {0.0f, 0.0f, 0.0f};
    float position[4] = {5.0f, 2.0f, 10.0f, 1.0f};  // as GL gets it: w = 0 for a distant light
};

std::string g_program = "bare";
Settings g_settings;
bool g_open = false, g_running = false, g_window_gone = false;
int g_width = 0, g_height = 0;
double g_fovy = 40.0, g_zfar = 100.0, g_znear = 1.0;
Point3 g_eye{0, 0, 10}, g_target{0, 0, 0};
Camera g_camera{&g_eye, &g_target, 0.0, 0.0, 10.0};
Light g_light;

q4v_Function g_init = nullptr, g_draw = nullptr, g_anim = nullptr, g_exit = nullptr;
q4v_Function g_key_actions[256] = {};

long g_frames_drawn = 0;
std::vector<float> g_intervals_ms;
double g_last_frame_ms = -1.0;
bool g_timer_running = false, g_frame_since_anim = true;
double g_next_tick_ms = 0.0;
volatile std::sig_atomic_t g_in_loop = 0, g_signalled = 0;

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string base_name(const char *name) {
    std::string s = name ? name : "";
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    return s.empty() ? std::string("bare") : s;
}

bool flag_on(const char *name) {
    const char *v = std::getenv(name);
    return v && (!std::strcmp(v, "1") || !std::strcmp(v, "yes") || !std::strcmp(v, "on"));
}

Settings read_settings() {
    Settings s;
    s.continuous = flag_on("Q4V_CONTINUOUS");
    if (const char *v = std::getenv("Q4V_STATS_FILE")) s.stats_file = v;
    if (const char *v = std::getenv("Q4V_FRAMES")) {
        char *end = nullptr;
        long n = std::strtol(v, &end, 10);
        if (*v && !*end && n > 0)
            s.frames = n;
        else
            std::fprintf(stderr, "%s: setting Q4V_FRAMES=\"%s\" is not valid; ignored\n",
                         g_program.c_str(), v);
    }
    if (const char *v = std::getenv("Q4V_CAPTURE_DIR"))
        if (*v) s.capture_dir = v;
    return s;
}

void post_redisplay() {
    if (!g_window_gone) glutPostRedisplay();
}

void leave_loop() {
    g_in_loop = 0;
    glutLeaveMainLoop();
}

void on_signal(int) {
    g_signalled = 1;
    if (!g_in_loop) return;
    g_in_loop = 0;
    glutLeaveMainLoop();  // only stores the loop's state
}

void load_projection() {
    double aspect = g_height > 0 ? static_cast<double>(g_width) / g_height : 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(g_fovy, aspect, g_znear, g_zfar);
    glMatrixMode(GL_MODELVIEW);
}

void load_light_colours() {
    glLightfv(GL_LIGHT0, GL_AMBIENT, g_light.ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, g_light.diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, g_light.specular);
}

// The direction, when it is not zero, wins over the position, as in the
// toolkit; either becomes the one GL position, given under the view.
void place_light() {
    const float *d = g_light.direction, *p = g_light.point;
    bool distant = d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f;
    float *out = g_light.position;
    for (int i = 0; i < 3; ++i) out[i] = distant ? -d[i] : p[i];
    out[3] = distant ? 0.0f : 1.0f;
}

// While frames are counted the animation advances one step per frame, as
// the toolkit does, so that the saved picture is the same.
bool fixed_step() { return g_settings.frames > 0; }

void on_tick(int);

void start_anim_timer() {
    if (g_timer_running || !g_anim || !g_running || fixed_step()) return;
    g_timer_running = true;
    g_next_tick_ms = glutGet(GLUT_ELAPSED_TIME) + kFramePeriodMs;
    glutTimerFunc(static_cast<unsigned>(std::lround(kFramePeriodMs)), on_tick, 0);
}

void on_tick(int) {
    if (!g_anim || !g_running || g_window_gone) {
        g_timer_running = false;
        return;
    }
    // One anim step per drawn frame.
    if (g_frame_since_anim) {
        g_frame_since_anim = false;
        g_anim();
        post_redisplay();
    }
    double now = glutGet(GLUT_ELAPSED_TIME);
    g_next_tick_ms += kFramePeriodMs;
    if (g_next_tick_ms < now) g_next_tick_ms = now + kFramePeriodMs;
    glutTimerFunc(static_cast<unsigned>(std::lround(g_next_tick_ms - now)), on_tick, 0);
}

void note_frame_time() {
    double now = now_ms();
    if (g_last_frame_ms >= 0 && !g_settings.stats_file.empty())
        g_intervals_ms.push_back(static_cast<float>(now - g_last_frame_ms));
    g_last_frame_ms = now;
}

void write_stats() {
    if (g_settings.stats_file.empty()) return;
    std::ofstream out(g_settings.stats_file);
    out << "frames " << g_frames_drawn << "\n";
    out << "intervals_ms";
    for (float v : g_intervals_ms) out << ' ' << v;
    out << "\n";
}

void on_display() {
    if (!g_running || g_window_gone) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(g_eye.x, g_eye.y, g_eye.z, g_target.x, g_target.y, g_target.z, 0.0, 0.0, 1.0);
    glLightfv(GL_LIGHT0, GL_POSITION, g_light.position);
    if (g_draw) g_draw();
    bool last = fixed_step() && g_frames_drawn + 1 >= g_settings.frames;
    if (last) bare_save_frame(g_program, g_settings.capture_dir, g_width, g_height);
    glutSwapBuffers();
    ++g_frames_drawn;
    note_frame_time();
    g_frame_since_anim = true;
    if (last) return leave_loop();
    if (fixed_step()) {
        if (g_anim) g_anim();
        post_redisplay();
    } else if (g_settings.continuous) {
        post_redisplay();
    }
}

void on_reshape(int w, int h) {
    g_width = w > 0 ? w : 1;
    g_height = h > 0 ? h : 1;
    glViewport(0, 0, g_width, g_height);
    load_projection();
    post_redisplay();
}

void on_keyboard(unsigned char key, int, int) {
    if (key == 27) return leave_loop();
    if (q4v_Function action = g_key_actions[key]) {
        action();
        post_redisplay();
    }
}

void on_close() {
    g_in_loop = 0;
    g_window_gone = true;
}

}  // namespace

extern "C" {

void q4v_InitWindow(const char *name, int width, int height) {
    if (g_open) return;
    g_program = base_name(name);
    g_settings = read_settings();
    static std::string argv0;
    argv0 = g_program;
    static char *argv[2] = {argv0.data(), nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width > 0 ? width : 768, height > 0 ? height : 512);
    glutCreateWindow(g_program.c_str());
    g_width = width;
    g_height = height;
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutKeyboardFunc(on_keyboard);
    glutCloseFunc(on_close);

    // The GL state every frame of the toolkit starts from, set once here
    // because nothing but the scene touches it afterwards.
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    load_light_colours();
    g_open = true;
}

void q4v_SetInitFunction(q4v_Function init) { g_init = init; }
void q4v_SetDrawFunction(q4v_Function draw) { g_draw = draw; }
void q4v_SetExitFunction(q4v_Function exit_function) { g_exit = exit_function; }

void q4v_SetAnimFunction(q4v_Function anim) {
    g_anim = anim;
    start_anim_timer();
}

int q4v_MainStart(void) {
    if (!g_open || g_running) return 1;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    g_running = true;
    if (g_init) g_init();
    start_anim_timer();
    post_redisplay();
    g_in_loop = 1;
    if (!g_signalled) glutMainLoop();
    g_in_loop = 0;
    g_running = false;
    if (g_exit) g_exit();
    write_stats();
    return 0;
}

void q4v_SetPerspective(float fovy, float zfar, float znear) {
    g_fovy = fovy;
    g_zfar = zfar;
    g_znear = znear;
    if (g_open) load_projection();
}

void q4v_SetCameraSpheric(double theta, double phi, double d, const Point3 *target) {
    g_target = target ? *target : Point3{0, 0, 0};
    double cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
    g_eye = Point3{g_target.x + d * cp * ct, g_target.y + d * cp * st, g_target.z + d * sp};
    g_camera.theta = theta;
    g_camera.phi = phi;
    g_camera.d = d;
}

Camera *q4v_GetCamera(void) { return &g_camera; }

void q4v_SetLightAmbient(float r, float g, float b) {
    float *c = g_light.ambient;
    c[0] = r, c[1] = g, c[2] = b;
    if (g_open) load_light_colours();
}

void q4v_SetLightDiffuse(float r, float g, float b) {
    float *c = g_light.diffuse;
    c[0] = r, c[1] = g, c[2] = b;
    if (g_open) load_light_colours();
}

void q4v_SetLightSpecular(float r, float g, float b) {
    float *c = g_light.specular;
    c[0] = r, c[1] = g, c[2] = b;
    if (g_open) load_light_colours();
}

void q4v_SetLightPosition(float x, float y, float z) {
    float *p = g_light.point;
    p[0] = x, p[1] = y, p[2] = z;
    place_light();
}

void q4v_SetLightDirection(float x, float y, float z) {
    float *d = g_light.direction;
    d[0] = x, d[1] = y, d[2] = z;
    place_light();
}

// Controls keep nothing and show nothing.
void q4v_CreateSwitch(const char *, int *, const char *) {}
void q4v_SetScrollWidth(int) {}
void q4v_CreateScrollv_d(const char *, double *, double, double, double, const char *) {}
void q4v_CreateScrollh_d(const char *, double *, double, double, double, const char *) {}
void q4v_CreateScrollv_i(const char *, int *, int, int, double, const char *) {}
void q4v_CreateScrollh_i(const char *, int *, int, int, double, const char *) {}

void q4v_SetKeyAction(char key, q4v_Function action, const char *) {
    g_key_actions[static_cast<unsigned char>(key)] = action;
}

// The toolkit's colour map: hue i/n of the way round the circle from red,
// full saturation and value, alpha 1.
void q4v_FillColorMap(Color *map, int n) {
    if (!map) return;
    for (int i = 0; i < n; ++i) {
        double h = 6.0 * static_cast<double>(i) / n;
        int sextant = static_cast<int>(std::floor(h)) % 6;
        float up = static_cast<float>(h - std::floor(h)), down = 1.0f - up;
        const Color by_sextant[6] = {{1, up, 0, 1},   {down, 1, 0, 1}, {0, 1, up, 1},
                                     {0, down, 1, 1}, {up, 0, 1, 1},   {1, 0, down, 1}};
        map[i] = by_sextant[sextant];
    }
}

void q4v_Material(const Color *color, float ambient, float diffuse, float specular, float shininess,
                  float alpha) {
    const float k[3] = {ambient, diffuse, specular};
    const GLenum which[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    for (int i = 0; i < 3; ++i) {
        const float v[4] = {color->r * k[i], color->g * k[i], color->b * k[i], alpha};
        glMaterialfv(GL_FRONT_AND_BACK, which[i], v);
    }
    float s = std::isnan(shininess) ? 0.0f : shininess * 128.0f;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s < 0.0f ? 0.0f : s > 128.0f ? 128.0f : s);
}

}  // extern "C"
