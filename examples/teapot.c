/*
 * teapot - a whole scene on the toolkit, written in C: a golden teapot (or
 * another shape) standing on a blue tile, turning while its switch is on.
 *
 * The switch "spin" starts and stops it, the scrollbar "size" scales it,
 * "colour" sets its colour and "shape" chooses what stands on the tile; the
 * button "reset" puts them back, and "frame ms" shows how long a frame
 * takes. The key c gives it the next colour of a small palette; End turns
 * it back to the front, Shift+End also stops it. Holding w, a, s or d
 * moves it on the tile, at a steady speed for as long as the key is held.
 * A click on the scene prints the point clicked. Everything else (orbit,
 * zoom, help on F1, Escape to quit) comes with the toolkit.
 */
#include <GL/glut.h>
#include <stdio.h>

#include <q4v.h>

#define NCOLOURS 6

static const Color gold = {0.9f, 0.7f, 0.2f, 1};
static Color tile = {0.2f, 0.3f, 0.8f, 1};
static Color palette[NCOLOURS];
static int colour_index = -1;

/* The controls write these directly; Draw reads them at every frame. */
static int SPIN = 1;
static double size = 1.0;
static Color colour = {0.9f, 0.7f, 0.2f, 1};
static int shape = 0;
static const char *const shapes[] = {"teapot", "sphere", "cube", "torus"};
static double frame_ms = 0;

static double angle = 0;    /* degrees about the vertical axis */
static double x = 0, y = 0; /* where it stands on the tile */
static double spin_start = 0, spin_from = 0;
static double last_frame = -1;

static void next_colour(void)
{
    colour_index = (colour_index + 1) % NCOLOURS;
    colour = palette[colour_index];
}

static void reset(void)
{
    SPIN = 1;
    size = 1.0;
    colour = gold;
    shape = 0;
    angle = spin_from = 0;
    x = y = 0;
    spin_start = q4v_GetTime();
}

static void to_front(void)
{
    angle = spin_from = 0;
    spin_start = q4v_GetTime();
    if (q4v_GetModifiers() & Q4V_MOD_SHIFT) SPIN = 0;
}

/* The switch changed: the turn goes on from where it stands. */
static void spin_changed(void)
{
    spin_from = angle;
    spin_start = q4v_GetTime();
}

static void clicked(void)
{
    Point3 p;
    if (q4v_GetClickPoint(&p))
        printf("teapot: clicked at %.3f %.3f %.3f\n", p.x, p.y, p.z);
    else
        printf("teapot: clicked on the background\n");
    fflush(stdout);
}

static void Draw(void)
{
    const Point3 top = {x, y, 1.9 * size};
    const Point3 corner = {-2, -2, 0};

    q4v_Material(&tile, 0.3f, 0.7f, 0.1f, 0.1f, 1);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(-2, -2, 0);
    glVertex3d(2, -2, 0);
    glVertex3d(2, 2, 0);
    glVertex3d(-2, 2, 0);
    glEnd();

    glPushMatrix();
    glTranslated(x, y, 0);
    glRotated(angle, 0, 0, 1);
    q4v_Material(&colour, 0.25f, 0.7f, 0.6f, 0.4f, 1);
    switch (shape) {
    case 0:
        /* GLUT's teapot stands along +y with its base 0.75 * size below
           its origin; the scene's up is +z. */
        glTranslated(0, 0, 0.75 * size);
        glRotated(90, 1, 0, 0);
        glutSolidTeapot(size);
        break;
    case 1:
        glTranslated(0, 0, size);
        glutSolidSphere(size, 48, 32);
        break;
    case 2:
        glTranslated(0, 0, 0.75 * size);
        glutSolidCube(1.5 * size);
        break;
    default:
        glTranslated(0, 0, 0.35 * size);
        glutSolidTorus(0.35 * size, size, 24, 48);
        break;
    }
    glPopMatrix();

    q4v_DrawText(&top, shapes[shape]);
    q4v_DrawText(&corner, "tile");
}

static double keep_on_tile(double v)
{
    return v < -1.5 ? -1.5 : v > 1.5 ? 1.5 : v;
}

static void Anim(void)
{
    double now = q4v_GetTime();
    double step = last_frame >= 0 ? now - last_frame : 0;
    /* 60 degrees a second, by the clock: recordings turn as fast as the
       window does. */
    if (SPIN) angle = spin_from + 60 * (now - spin_start);
    /* 1.5 units a second while a key is held. */
    if (q4v_IsKeyDown('w')) y = keep_on_tile(y + 1.5 * step);
    if (q4v_IsKeyDown('s')) y = keep_on_tile(y - 1.5 * step);
    if (q4v_IsKeyDown('d')) x = keep_on_tile(x + 1.5 * step);
    if (q4v_IsKeyDown('a')) x = keep_on_tile(x - 1.5 * step);
    if (last_frame >= 0) frame_ms = 1000 * step;
    last_frame = now;
}

int main(int argc, char **argv)
{
    Point3 target = {0, 0, 0.6};

    (void)argc;
    q4v_InitWindow(argv[0], 640, 480);
    q4v_SetCameraSpheric(-1.0, 0.45, 7, &target);
    q4v_SetLightPosition(3, -4, 6);
    q4v_SetBackground(0.1f, 0.12f, 0.15f);
    q4v_FillColorMap(palette, NCOLOURS);

    q4v_CreateSwitch("spin", &SPIN, "turn the teapot");
    q4v_CreateScrollv_d("size", &size, 0.3, 1.6, 1.0, "size of the teapot");
    q4v_CreateColor("colour", &colour, "colour of the teapot");
    q4v_CreateChoice("shape", &shape, shapes, 4, "what stands on the tile");
    q4v_CreateValue_d("frame ms", &frame_ms, "time between the last two frames");
    q4v_CreateButton("reset", reset, "everything back as it started");
    q4v_SetChangeFunction(&SPIN, spin_changed);
    q4v_SetKeyAction('c', next_colour, "next colour");
    q4v_SetSpecialKeyAction(Q4V_KEY_END, to_front, "back to the front (Shift: and stop)");
    q4v_SetClickFunction(clicked);

    q4v_SetDrawFunction(Draw);
    q4v_SetAnimFunction(Anim);
    return q4v_MainStart();
}
