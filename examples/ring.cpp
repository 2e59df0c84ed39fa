/*
 * ring - a whole scene on the toolkit, written in C++: a turning ring of
 * tumbling cubes in the colours of the toolkit's colour map.
 *
 * The scrollbar "cubes" sets how many there are and "radius" how wide the
 * ring is; the key t turns the ring by 15 degrees. At the end the program
 * says how many animation steps it ran.
 */
#include <GL/glut.h>

#include <array>
#include <cmath>
#include <cstdio>

#include <q4v.h>

static constexpr int kMaxCubes = 24;

static std::array<Color, kMaxCubes> colours;
static int count = 12;
static double radius = 2.0;
static double turn = 0;  // degrees
static long steps = 0;

// Controls may also be made here, once the window is up.
static void Init()
{
    q4v_CreateScrollh_i("cubes", &count, 3, kMaxCubes, 1.0, "number of cubes");
    q4v_CreateScrollv_d("radius", &radius, 1.0, 3.0, 1.0, "radius of the ring");
}

static void Draw()
{
    for (int i = 0; i < count; ++i) {
        const double a = 360.0 * i / count + turn;
        glPushMatrix();
        glRotated(a, 0, 0, 1);
        glTranslated(radius, 0, 0.5);
        glRotated(2 * a, 1, 0, 0);
        // Spread whatever number of cubes over the whole hue circle.
        q4v_Material(&colours[i * kMaxCubes / count], 0.3f, 0.7f, 0.5f, 0.3f, 1);
        glutSolidCube(0.6);
        glPopMatrix();
    }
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
    q4v_FillColorMap(colours.data(), kMaxCubes);

    // A key action is any function without arguments; a lambda that captures
    // nothing converts to one.
    const q4v_Function nudge = [] { turn = std::fmod(turn + 15, 360.0); };
    q4v_SetKeyAction('t', nudge, "turn by 15 degrees");

    q4v_SetInitFunction(Init);
    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(Anim);
    q4v_SetExitFunction(Exit);
    return q4v_MainStart();
}
