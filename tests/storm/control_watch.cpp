// Preloaded into a real program during an input storm. It notes every
// switch, scrollbar, choice and colour (each component on its own line) the
// program creates and hands each call on to the
// toolkit unchanged. It also wraps the program's draw function, so that at
// every frame it sees each control's variable as the program sees it: the
// lowest and highest value seen, and how often it changed. When the process
// ends it prints one line per control on stderr,
//
//   watch scroll "ray" value=0.66 min=0.1 max=2 int=0 initial=0.66 lowest=0.1 highest=2 changes=31
//
// and one "watch frames=N" line, so that the storm test can tell whether any
// input ever drove a variable out of its range.
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "q4v.h"

namespace {

struct Watched {
    const char *kind;  // "switch", "scroll", "choice" or "colour"
    char label[64];
    int *ivar;
    double *dvar;
    float *fvar;
    double min, max, initial;
    double lowest, highest, last;
    long changes;
};

// Programs make a handful of controls; more than this are not watched.
Watched g_watched[256];
int g_count = 0;

double now_value(const Watched &w) { return w.ivar ? *w.ivar : w.dvar ? *w.dvar : *w.fvar; }

void note(const char *kind, const char *label, int *ivar, double *dvar, double min, double max,
          float *fvar = nullptr, const char *part = "") {
    if (g_count >= 256 || (!ivar && !dvar && !fvar) || !label) return;
    Watched &w = g_watched[g_count++];
    w.kind = kind;
    std::snprintf(w.label, sizeof w.label, "%s%s", label, part);
    w.ivar = ivar;
    w.dvar = dvar;
    w.fvar = fvar;
    w.min = min;
    w.max = max;
    w.initial = w.lowest = w.highest = w.last = now_value(w);
    w.changes = 0;
}

q4v_Function g_draw = nullptr;
long g_frames = 0;

// Runs in place of the program's draw function, just before it.
void watched_draw() {
    ++g_frames;
    for (int i = 0; i < g_count; ++i) {
        Watched &w = g_watched[i];
        double v = now_value(w);
        // NaN compares false both ways: it shows as a change and as a bound
        // of its own.
        if (!(v >= w.lowest)) w.lowest = v;
        if (!(v <= w.highest)) w.highest = v;
        if (!(v == w.last)) ++w.changes;
        w.last = v;
    }
    if (g_draw) g_draw();
}

template <class F>
F real(const char *name) {
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "watch: no %s to hand on to\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

// Written with write(2): the process is on its way out.
__attribute__((destructor)) void report() {
    for (int i = 0; i < g_count; ++i) {
        const Watched &w = g_watched[i];
        char line[320];
        int n = std::snprintf(line, sizeof line,
                              "watch %s \"%s\" value=%.17g min=%.17g max=%.17g int=%d "
                              "initial=%.17g lowest=%.17g highest=%.17g changes=%ld\n",
                              w.kind, w.label, now_value(w), w.min, w.max, w.ivar ? 1 : 0,
                              w.initial, w.lowest, w.highest, w.changes);
        if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
    }
    char line[64];
    int n = std::snprintf(line, sizeof line, "watch frames=%ld\n", g_frames);
    if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
}

}  // namespace

extern "C" {

void q4v_SetDrawFunction(q4v_Function draw) {
    g_draw = draw;
    real<void (*)(q4v_Function)>("q4v_SetDrawFunction")(draw ? watched_draw : nullptr);
}

void q4v_CreateSwitch(const char *label, int *value, const char *help) {
    note("switch", label, value, nullptr, 0, 1);
    real<void (*)(const char *, int *, const char *)>("q4v_CreateSwitch")(label, value, help);
}

void q4v_CreateScrollv_d(const char *label, double *value, double min, double max, double factor,
                         const char *help) {
    note("scroll", label, nullptr, value, min, max);
    real<void (*)(const char *, double *, double, double, double, const char *)>(
        "q4v_CreateScrollv_d")(label, value, min, max, factor, help);
}

void q4v_CreateScrollh_d(const char *label, double *value, double min, double max, double factor,
                         const char *help) {
    note("scroll", label, nullptr, value, min, max);
    real<void (*)(const char *, double *, double, double, double, const char *)>(
        "q4v_CreateScrollh_d")(label, value, min, max, factor, help);
}

void q4v_CreateScrollv_i(const char *label, int *value, int min, int max, double factor,
                         const char *help) {
    note("scroll", label, value, nullptr, min, max);
    real<void (*)(const char *, int *, int, int, double, const char *)>("q4v_CreateScrollv_i")(
        label, value, min, max, factor, help);
}

void q4v_CreateScrollh_i(const char *label, int *value, int min, int max, double factor,
                         const char *help) {
    note("scroll", label, value, nullptr, min, max);
    real<void (*)(const char *, int *, int, int, double, const char *)>("q4v_CreateScrollh_i")(
        label, value, min, max, factor, help);
}

void q4v_CreateChoice(const char *label, int *value, const char *const *names, int count,
                      const char *help) {
    // The storm's programs make their choices from values within range.
    if (count >= 1) note("choice", label, value, nullptr, 0, count - 1);
    real<void (*)(const char *, int *, const char *const *, int, const char *)>("q4v_CreateChoice")(
        label, value, names, count, help);
}

void q4v_CreateColor(const char *label, Color *color, const char *help) {
    if (color) {
        note("colour", label, nullptr, nullptr, 0, 1, &color->r, ".r");
        note("colour", label, nullptr, nullptr, 0, 1, &color->g, ".g");
        note("colour", label, nullptr, nullptr, 0, 1, &color->b, ".b");
        note("colour", label, nullptr, nullptr, 0, 1, &color->a, ".a");
    }
    real<void (*)(const char *, Color *, const char *)>("q4v_CreateColor")(label, color, help);
}

}  // extern "C"
