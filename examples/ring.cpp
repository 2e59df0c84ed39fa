/*
 * ring - a whole scene on the toolkit, written in C++: a turning ring of
 * tumbling cubes in the colours of the toolkit's colour map or ramp.
 *
 * The scrollbar "cubes" sets how many there are and "radius" how wide the
 * ring is; the choice "colours" picks the hue circle or the dark-to-light
 * ramp, and "sky" the background. The key t turns the ring by 15 degrees
 * (Insert does too), the button "half turn" by 180. "turn" shows the ring's
 * angle and the first cube carries a label. At the end the program says how
 * many animation steps it ran.
 */
#include <GL/glut.h>

#include <array>
#include <cmath>
#include <cstdio>

#include <q4v.h>

static constexpr int kMaxCubes = 24;

static std::array<Color, kMaxCubes> hues, ramp;
static int count = 12;
static double radius = 2.0;
static int colouring = 0;  // 0: hues, 1: ramp
static const char *const colourings[] = {"hues", "ramp"};
static Color sky = {0.13f, 0.14f, 0.16f, 1};
static double turn = 0;  // degrees
static long steps = 0;

// Controls may also be made here, once the window is up.
static void Init()
{
    q4v_CreateScrollh_i("cubes", &count, 3, kMaxCubes, 1.0, "number of cubes");
    q4v_CreateScrollv_d("radius", &radius, 1.0, 3.0, 1.0, "radius of the ring");
    q4v_CreateChoice("colours", &colouring, colourings, 2, "hue circle or dark-to-light ramp");
    q4v_CreateColor("sky", &sky, "colour of the background");
    q4v_CreateValue_d("turn", &turn, "the ring's angle, degrees");
    // The background follows the colour control whenever the user moves it.
    q4v_SetChangeFunction(&sky, [] { q4v_SetBackground(sky.r, sky.g, sky.b); });
}

static void Draw()
{
    const std::array<Color, kMaxCubes> &colours = colouring ? ramp : hues;
    for (int i = 0; i < count; ++i) {
        const double a = 360.0 * i / count + turn;
        glPushMatrix();
        glRotated(a, 0, 0, 1);
        glTranslated(radius, 0, 0.5);
        glRotated(2 * a, 1, 0, 0);
        // Spread whatever number of cubes over the whole map.
        q4v_Material(&colours[i * kMaxCubes / count], 0.3f, 0.7f, 0.5f, 0.3f, 1);
        glutSolidCube(0.6);
        glPopMatrix();
    }
    // Labels are placed in scene coordinates, whatever the modelview holds.
    const double a = turn * M_PI / 180;
    const Point3 first{radius * std::cos(a), radius * std::sin(a), 1.1};
    q4v_DrawText(&first, "first");
}

static void Anim()
{
    turn = std::fmod(turn + 0.5, 360.0);
    ++steps;
}

static void Exit()
{
    std::printf("ring: animation steps: %ld\n", steps);
}

int main(int, char **argv)
{
    const Point3 centre{0, 0, 0};

    q4v_InitWindow(argv[0], 640, 480);
    q4v_SetPerspective(40, 50, 0.5);
    q4v_SetCameraSpheric(-M_PI / 2, 0.8, 8, &centre);
    q4v_FillColorMap(hues.data(), kMaxCubes);
    q4v_FillColorRamp(ramp.data(), kMaxCubes);

    // A key action is any function without arguments; a lambda that captures
    // nothing converts to one.
    const q4v_Function nudge = [] { turn = std::fmod(turn + 15, 360.0); };
    q4v_SetKeyAction('t', nudge, "turn by 15 degrees");
    q4v_SetSpecialKeyAction(Q4V_KEY_INSERT, nudge, "turn by 15 degrees");
    q4v_CreateButton(
        "half turn", [] { turn = std::fmod(turn + 180, 360.0); }, "turn by 180");

    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(Anim);
    q4v_SetExitFunction(Exit);
    return q4v_MainStart();
}
