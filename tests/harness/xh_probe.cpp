// A tiny GLUT program that the harness's own tests drive: it shows a flat
// colour with a white square in its top-left corner, changes colour on the
// "r"/"R" keys and on a left click, and reports every input it gets, so that
// a test can tell exactly what reached it.
#include <GL/freeglut.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

static float red = 0, green = 0, blue = 1;
static int status = 7;     // the close button's; Escape changes it
static bool slow = false;  // "s": every frame takes a third of a second

static void display() {
    int h = glutGet(GLUT_WINDOW_HEIGHT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The corner mark lets a test check which way up the picture is read.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, h - 20, 20, 20);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (slow) {
        timespec t{0, 300000000L};
        nanosleep(&t, nullptr);
    }
    glutSwapBuffers();
}

static void reshape(int w, int h) {
    glViewport(0, 0, w, h);
    std::printf("reshape %d %d\n", w, h);
    std::fflush(stdout);
}

static void keyboard(unsigned char key, int, int) {
    std::printf("key %d mods %d\n", key, glutGetModifiers());
    std::fflush(stdout);
    switch (key) {
    case 'r': red = 1, green = 0, blue = 0; break;
    case 'R': red = 1, green = 1, blue = 0; break;
    case 'b': red = 0, green = 0, blue = 1; break;
    case 's': slow = true; break;
    case 'e':
        std::fprintf(stderr, "probe: runtime error: pretend fault\n");
        std::fprintf(stderr, "probe: an ordinary remark\n");
        break;
    case 'k': std::abort();
    case 27:
        status = 3;
        glutLeaveMainLoop();
        break;
    }
    glutPostRedisplay();
}

static void special(int key, int, int) {
    std::printf("special %d mods %d\n", key, glutGetModifiers());
    std::fflush(stdout);
}

static void mouse(int button, int state, int x, int y) {
    bool ctrl = state == GLUT_DOWN && (glutGetModifiers() & GLUT_ACTIVE_CTRL);
    std::fprintf(stderr, "%s %d %d %d%s\n", state == GLUT_DOWN ? "press" : "release", button, x, y,
                 ctrl ? " ctrl" : "");
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) red = 0, green = 1, blue = 0;
    glutPostRedisplay();
}

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(320, 240);
    glutCreateWindow("xh_probe");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutMouseFunc(mouse);
    glutMainLoop();
    std::printf("bye\n");
    return status;
}
