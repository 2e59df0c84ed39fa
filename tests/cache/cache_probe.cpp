// A small program for the tests of the controls kept between frames: one
// switch and one vertical scrollbar over a lit sphere. The key 'k' sets
// both; with CACHE_PROBE_CHANGE_AT=n, the anim function sets them after
// the n-th frame, with no input at all. With CACHE_PROBE_KINDS set, a
// colour, a choice and a read-only value join them, and the one it names
// (colour, choice or value) is the only one set instead.
#include <q4v.h>

#include <GL/freeglut.h>

#include <cstdlib>
#include <string>

namespace {

int flag = 0;
double level = 20.0;
long frames = 0;
long change_at = -1;
std::string kinds;
Color tint = {0.2f, 0.4f, 0.6f, 1.0f};
int shape = 0;
int shown = 7;

void set_both() {
    if (kinds.empty()) {
        flag = 1;
        level = 90.0;
    } else if (kinds == "colour") {
        tint = Color{0.9f, 0.1f, 0.3f, 0.5f};
    } else if (kinds == "choice") {
        shape = 2;
    } else if (kinds == "value") {
        shown = 123456;
    }
}

void Draw() { glutSolidSphere(1.0, 32, 24); }

void Anim() {
    if (++frames == change_at) set_both();
}

}  // namespace

int main(int, char **argv) {
    if (const char *n = std::getenv("CACHE_PROBE_CHANGE_AT")) change_at = std::atol(n);
    q4v_InitWindow(argv[0], 400, 300);
    Point3 target{0, 0, 0};
    q4v_SetCameraSpheric(0.3, 0.4, 6.0, &target);
    q4v_CreateSwitch("flag", &flag, "a switch");
    q4v_CreateScrollv_d("level", &level, 0.0, 100.0, 1.0, "a scrollbar");
    if (const char *k = std::getenv("CACHE_PROBE_KINDS")) kinds = k;
    if (!kinds.empty()) {
        static const char *const names[] = {"cube", "sphere", "torus"};
        q4v_CreateColor("tint", &tint, "a colour");
        q4v_CreateChoice("shape", &shape, names, 3, "a choice");
        q4v_CreateValue_i("shown", &shown, "a value the program writes");
    }
    q4v_SetKeyAction('k', set_both, "sets both");
    q4v_SetDrawFunction(Draw);
    if (change_at > 0) q4v_SetAnimFunction(Anim);
    return q4v_MainStart();
}
