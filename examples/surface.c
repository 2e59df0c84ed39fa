/*
 * surface - a surface plotter written in C: z = f(x, y) over a square of
 * the xy plane, coloured by height, for one of a few functions.
 *
 * The section "Function" holds the choice of function and only the
 * parameters of the chosen one (the others are hidden), each with its
 * unit; the section "Grid" holds the square's size and the number of
 * cells; the section "Look" holds the wireframe switch and the colour
 * ramp's switch (dimmed while the wireframe shows), and starts folded;
 * "z low" and "z high" show the lowest and highest values plotted. Keys: w switches the wireframe,
 * f goes to the next function. Everything else (orbit, zoom, help on F1, Tab to hide the controls,
 * Escape to quit) comes with the toolkit.
 */
#include <GL/glut.h>
#include <math.h>

#include <q4v.h>

#define MAX_CELLS 160
#define RAMP 64

enum { RIPPLE, SADDLE, BUMP, NFUNCTIONS };
static const char *const functions[NFUNCTIONS] = {"ripple", "saddle", "bump"};

/* The controls write these directly; Draw reads them at every frame. */
static int function = RIPPLE;
static double amplitude = 0.5;  /* ripple: m */
static double wavelength = 1.5; /* ripple: m */
static double curvature = 0.15; /* saddle: 1/m */
static double height = 1.2;     /* bump: m */
static double spread = 0.8;     /* bump: m */
static double half_size = 3.0;  /* the square: m from the centre */
static int cells = 60;          /* along each side */
static int wireframe = 0;
static int ramp_colours = 1;
static double z_low = 0, z_high = 0;

static Color ramp[RAMP];
static const Color plain = {0.7f, 0.75f, 0.8f, 1};

static double f(double x, double y)
{
    double r2 = x * x + y * y;
    switch (function) {
    case RIPPLE: return amplitude * cos(2 * M_PI * sqrt(r2) / wavelength);
    case SADDLE: return curvature * (x * x - y * y);
    default: return height * exp(-r2 / (2 * spread * spread));
    }
}

/* Only the parameters of the chosen function are shown. */
static void show_parameters(void)
{
    q4v_SetControlShown(&amplitude, function == RIPPLE);
    q4v_SetControlShown(&wavelength, function == RIPPLE);
    q4v_SetControlShown(&curvature, function == SADDLE);
    q4v_SetControlShown(&height, function == BUMP);
    q4v_SetControlShown(&spread, function == BUMP);
}

static void next_function(void)
{
    function = (function + 1) % NFUNCTIONS;
    show_parameters();
}

/* The colour ramp only means something for filled faces. */
static void wireframe_changed(void)
{
    q4v_SetControlEnabled(&ramp_colours, !wireframe);
}

static void switch_wireframe(void)
{
    wireframe = !wireframe;
    wireframe_changed();
}

static void vertex(double x, double y, double step)
{
    double z = f(x, y);
    /* The normal from the slopes across one cell. */
    double dx = (f(x + step, y) - f(x - step, y)) / (2 * step);
    double dy = (f(x, y + step) - f(x, y - step)) / (2 * step);
    if (ramp_colours && !wireframe && z_high > z_low) {
        int k = (int)((z - z_low) / (z_high - z_low) * (RAMP - 1) + 0.5);
        const Color *c = &ramp[k < 0 ? 0 : k >= RAMP ? RAMP - 1 : k];
        glColor3f(c->r, c->g, c->b);
    }
    glNormal3d(-dx, -dy, 1);
    glVertex3d(x, y, z);
}

static void Draw(void)
{
    int n = cells < 2 ? 2 : cells > MAX_CELLS ? MAX_CELLS : cells;
    double step = 2 * half_size / n;
    double low = INFINITY, high = -INFINITY;
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= n; j++) {
            double z = f(-half_size + i * step, -half_size + j * step);
            low = z < low ? z : low;
            high = z > high ? z : high;
        }
    z_low = low;
    z_high = high;

    q4v_Material(&plain, 0.3f, 0.8f, 0.3f, 0.3f, 1);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor3f(plain.r, plain.g, plain.b);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    for (int i = 0; i < n; i++) {
        double x = -half_size + i * step;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= n; j++) {
            double y = -half_size + j * step;
            vertex(x, y, step);
            vertex(x + step, y, step);
        }
        glEnd();
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_COLOR_MATERIAL);
}

int main(int argc, char **argv)
{
    (void)argc;
    q4v_InitWindow(argv[0], 900, 640);
    q4v_SetPerspective(40, 100, 0.5);
    q4v_SetCameraSpheric(0.6, 0.5, 12, NULL);
    q4v_FillColorRamp(ramp, RAMP);

    q4v_BeginSection("Function", 1);
    q4v_CreateChoice("function", &function, functions, NFUNCTIONS, "the function plotted");
    q4v_CreateScrollh_d("amplitude", &amplitude, 0, 2, 1.0, "ripple: half the height of a wave");
    q4v_SetControlFormat(&amplitude, "%.2f m");
    q4v_CreateScrollh_d("wavelength", &wavelength, 0.2, 5, 1.0, "ripple: from crest to crest");
    q4v_SetControlFormat(&wavelength, "%.2f m");
    q4v_CreateScrollh_d("curvature", &curvature, -0.5, 0.5, 1.0, "saddle: z = c (x² - y²)");
    q4v_SetControlFormat(&curvature, "%.2f /m");
    q4v_CreateScrollh_d("height", &height, -2, 2, 1.0, "bump: its height at the centre");
    q4v_SetControlFormat(&height, "%.2f m");
    q4v_CreateScrollh_d("spread", &spread, 0.1, 3, 1.0, "bump: its standard deviation");
    q4v_SetControlFormat(&spread, "%.2f m");
    q4v_CreateValue_d("z low", &z_low, "the lowest value plotted");
    q4v_SetControlFormat(&z_low, "%.3f m");
    q4v_CreateValue_d("z high", &z_high, "the highest value plotted");
    q4v_SetControlFormat(&z_high, "%.3f m");
    q4v_EndSection();
    q4v_SetChangeFunction(&function, show_parameters);
    show_parameters();

    q4v_BeginSection("Grid", 1);
    q4v_CreateScrollv_d("size", &half_size, 0.5, 6, 1.0, "from the centre to an edge");
    q4v_SetControlFormat(&half_size, "%.1f m");
    q4v_CreateScrollv_i("cells", &cells, 2, MAX_CELLS, 1.0, "cells along each side");
    q4v_SetControlFormat(&cells, "%d cells");
    q4v_EndSection();

    q4v_BeginSection("Look", 0);
    q4v_CreateSwitch("wireframe", &wireframe, "draw the cells' edges only");
    q4v_CreateSwitch("colour by height", &ramp_colours, "colour the faces by their height");
    q4v_EndSection();
    q4v_SetChangeFunction(&wireframe, wireframe_changed);

    q4v_SetKeyAction('w', switch_wireframe, "switch the wireframe");
    q4v_SetKeyAction('f', next_function, "the next function");
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
