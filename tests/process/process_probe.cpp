/*
 * process_probe - a small program for the tests of the toolkit's process
 * life: streams, signals, the loop's wake-ups, frames drawn for recording
 * or counting, and the files it writes. It draws the whole window in one
 * colour whose red is the animation step (modulo 256), with a white square
 * in the top-left quarter, so every picture tells which step it shows and
 * which way up it is.
 *
 * Arguments, any of:
 *   size=WxH      the window's size (default 320x240)
 *   anim          an anim function that counts steps
 *   noise         draw random pixels over the bottom-left quarter (pictures
 *                 that do not compress, so writing them takes time and room)
 *   slow=MS       every frame takes MS milliseconds longer
 *   exit-wait=MS  the exit function takes MS milliseconds longer
 *   frames        print "draw N" on stdout as each frame starts
 *   close-std     close stdout and stderr before opening the window
 *   null-name     open the window with a null name
 *   handlers      set X error and I/O error handlers of its own before the
 *                 window opens, and print "handlers put back" (or which are
 *                 not) once the loop has returned
 * Keys: p prints "probe alive". The exit function prints "probe exit
 * steps=N", and "exit function off the main thread" first when it runs on
 * any other thread than the one main() runs on.
 */
#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "q4v.h"

static long steps = 0;
static long draws = 0;
static int slow_ms = 0;
static int exit_wait_ms = 0;
static int print_frames = 0;
static int noise = 0;
static pthread_t main_thread;

static int OwnError(Display *, XErrorEvent *) { return 0; }
static int OwnIoError(Display *) { return 0; }

static void Draw(void) {
    ++draws;
    if (print_frames) {
        std::printf("draw %ld\n", draws);
        std::fflush(stdout);
    }
    if (slow_ms) usleep(slow_ms * 1000);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3ub(static_cast<GLubyte>(steps % 256), 128, 40);
    glRectd(0, 0, 1, 1);
    glColor3ub(255, 255, 255);
    glRectd(0.1, 0.6, 0.4, 0.9);
    if (noise) {
        int w = vp[2] / 2, h = vp[3] / 2;
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
        unsigned x = 12345u + static_cast<unsigned>(steps);
        for (unsigned char &b : px) {
            x = x * 1103515245u + 12345u;
            b = static_cast<unsigned char>(x >> 23);
        }
        glRasterPos2d(0, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

static void Anim(void) { ++steps; }

static void alive(void) {
    std::printf("probe alive\n");
    std::fflush(stdout);
}

static void Exit(void) {
    if (!pthread_equal(pthread_self(), main_thread))
        std::printf("exit function off the main thread\n");
    if (exit_wait_ms) usleep(exit_wait_ms * 1000);
    std::printf("probe exit steps=%ld\n", steps);
    std::fflush(stdout);
}

int main(int argc, char **argv) {
    int w = 320, h = 240, anim = 0, null_name = 0, handlers = 0;
    main_thread = pthread_self();
    for (int i = 1; i < argc; i++) {
        if (std::sscanf(argv[i], "size=%dx%d", &w, &h) == 2) continue;
        if (std::sscanf(argv[i], "slow=%d", &slow_ms) == 1) continue;
        if (std::sscanf(argv[i], "exit-wait=%d", &exit_wait_ms) == 1) continue;
        if (std::strcmp(argv[i], "anim") == 0)
            anim = 1;
        else if (std::strcmp(argv[i], "noise") == 0)
            noise = 1;
        else if (std::strcmp(argv[i], "frames") == 0)
            print_frames = 1;
        else if (std::strcmp(argv[i], "null-name") == 0)
            null_name = 1;
        else if (std::strcmp(argv[i], "handlers") == 0)
            handlers = 1;
        else if (std::strcmp(argv[i], "close-std") == 0) {
            close(1);
            close(2);
        }
    }
    if (handlers) {
        XSetErrorHandler(OwnError);
        XSetIOErrorHandler(OwnIoError);
    }
    Point3 target = {0, 0, 0};
    q4v_InitWindow(null_name ? NULL : argv[0], w, h);
    q4v_SetCameraSpheric(0.5, 0.5, 5, &target);
    q4v_SetKeyAction('p', alive, "say that the program answers");
    q4v_SetDrawFunction(Draw);
    if (anim) q4v_SetAnimFunction(Anim);
    q4v_SetExitFunction(Exit);
    int status = q4v_MainStart();
    if (handlers) {
        bool error = XSetErrorHandler(OwnError) == OwnError;
        bool io = XSetIOErrorHandler(OwnIoError) == OwnIoError;
        if (error && io)
            std::printf("handlers put back\n");
        else
            std::printf("handlers not put back:%s%s\n", error ? "" : " error", io ? "" : " io");
        std::fflush(stdout);
    }
    return status;
}
