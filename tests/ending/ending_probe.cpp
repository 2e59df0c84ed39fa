/*
 * ending_probe - a small program for the tests of how a run ends and of
 * what may stall its loop: exit() called from its callbacks, input storms
 * and pastes. It draws the window in one grey with a white square.
 *
 * Arguments, any of:
 *   exit=WHERE:N  call exit(N) from WHERE: "draw" (the draw function of the
 *                 frame after 'x' is typed), "key" (the key action of 'x'),
 *                 "change" (the change function of the switch "quit", once
 *                 it is turned on); the button "quit now" always does
 *   frames        print "draw N" on stdout as each frame starts
 * A vertical scrollbar "n" (0 to 100, 50 at the start) takes typed values.
 * Keys: p prints "probe alive", q prints "n=N"; x starts the exit. The exit function
 * prints "probe exit".
 */
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "q4v.h"

static long draws = 0;
static int print_frames = 0;
static int exit_status = 0;
static char exit_where[16] = "";
static int exit_asked = 0;
static int quit = 0;
static int n = 50;

static void Draw(void) {
    ++draws;
    if (print_frames) {
        std::printf("draw %ld\n", draws);
        std::fflush(stdout);
    }
    if (exit_asked && std::strcmp(exit_where, "draw") == 0) std::exit(exit_status);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3ub(90, 90, 90);
    glRectd(0, 0, 1, 1);
    glColor3ub(255, 255, 255);
    glRectd(0.6, 0.6, 0.9, 0.9);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

static void alive(void) {
    std::printf("probe alive\n");
    std::fflush(stdout);
}

static void start_exit(void) {
    exit_asked = 1;
    if (std::strcmp(exit_where, "key") == 0) std::exit(exit_status);
    q4v_SetBackground(0.1f, 0.1f, 0.1f);  // asks for a frame
}

static void quit_changed(void) {
    if (quit && std::strcmp(exit_where, "change") == 0) std::exit(exit_status);
}

static void quit_clicked(void) { std::exit(exit_status); }

static void say_n(void) {
    std::printf("n=%d\n", n);
    std::fflush(stdout);
}

static void Exit(void) {
    std::printf("probe exit\n");
    std::fflush(stdout);
}

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (std::sscanf(argv[i], "exit=%15[a-z]:%d", exit_where, &exit_status) == 2) continue;
        if (std::strcmp(argv[i], "frames") == 0) print_frames = 1;
    }
    Point3 target = {0, 0, 0};
    q4v_InitWindow(argv[0], 320, 240);
    q4v_SetCameraSpheric(0.5, 0.5, 5, &target);
    q4v_CreateSwitch("quit", &quit, "ends the program through its change function");
    q4v_SetChangeFunction(&quit, quit_changed);
    q4v_CreateButton("quit now", quit_clicked, "ends the program through exit()");
    q4v_CreateScrollv_i("n", &n, 0, 100, 1, "a value to type into");
    q4v_SetKeyAction('p', alive, "say that the program answers");
    q4v_SetKeyAction('q', say_n, "print n");
    q4v_SetKeyAction('x', start_exit, "end through exit()");
    q4v_SetDrawFunction(Draw);
    q4v_SetExitFunction(Exit);
    return q4v_MainStart();
}
