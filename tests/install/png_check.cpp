// Says whether a saved frame shows a scene, and what colours it holds:
//
//   png_check <file.png> <width>x<height> <rule>...
//
// Rules, each of which must hold:
//   scene>=F        at least fraction F of the pixels differ from the
//                   background (the colour of the top-left pixel)
//   hue:H>=F        at least fraction F of the pixels are clearly coloured
//                   with a hue within 20 degrees of H
//   hues>=N         clearly coloured pixels fill at least N of the twelve
//                   30-degree sectors of the hue circle (each sector needs
//                   0.1% of the picture, so that edges do not count)
// Prints what it measured, then exits 0 if every rule holds, 1 otherwise.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

// Hue in degrees of a clearly coloured pixel, or -1 for greys, near-blacks
// and the dark background.
double hue_of(int r, int g, int b) {
    const int mx = std::max(r, std::max(g, b));
    const int mn = std::min(r, std::min(g, b));
    if (mx < 60 || mx - mn < 40) return -1;
    const double c = mx - mn;
    double h;
    if (mx == r)
        h = std::fmod((g - b) / c, 6.0);
    else if (mx == g)
        h = (b - r) / c + 2;
    else
        h = (r - g) / c + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

double hue_distance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: png_check <file.png> <width>x<height> <rule>...\n");
        return 2;
    }
    const xh::Image pic = xh::Image::load_png(argv[1]);
    if (pic.empty()) {
        std::fprintf(stderr, "png_check: %s: not a readable PNG\n", argv[1]);
        return 1;
    }

    bool ok = true;
    int want_w = 0, want_h = 0;
    if (std::sscanf(argv[2], "%dx%d", &want_w, &want_h) != 2) {
        std::fprintf(stderr, "png_check: bad size '%s'\n", argv[2]);
        return 2;
    }
    std::printf("%s: %dx%d", argv[1], pic.w, pic.h);
    if (pic.w != want_w || pic.h != want_h) {
        std::printf(" (expected %dx%d)\n", want_w, want_h);
        return 1;
    }

    const long total = static_cast<long>(pic.w) * pic.h;
    const std::uint8_t *bg = pic.rgb.data();
    long scene = 0;
    std::vector<double> hues;  // one per clearly coloured pixel
    for (long i = 0; i < total; ++i) {
        const std::uint8_t *p = &pic.rgb[3 * i];
        if (std::abs(p[0] - bg[0]) > 24 || std::abs(p[1] - bg[1]) > 24 ||
            std::abs(p[2] - bg[2]) > 24)
            ++scene;
        const double h = hue_of(p[0], p[1], p[2]);
        if (h >= 0) hues.push_back(h);
    }
    long sectors[12] = {};
    for (double h : hues) ++sectors[static_cast<int>(h / 30) % 12];
    int filled = 0;
    for (long n : sectors)
        if (n * 1000 >= total) ++filled;
    std::printf(", scene %.1f%%, hue sectors %d", 100.0 * scene / total, filled);

    for (int i = 3; i < argc; ++i) {
        const std::string rule = argv[i];
        double f = 0, h = 0;
        int n = 0;
        bool holds;
        if (std::sscanf(rule.c_str(), "scene>=%lf", &f) == 1) {
            holds = scene >= f * total;
        } else if (std::sscanf(rule.c_str(), "hue:%lf>=%lf", &h, &f) == 2) {
            long near = 0;
            for (double x : hues)
                if (hue_distance(x, h) <= 20) ++near;
            std::printf(", hue %g %.1f%%", h, 100.0 * near / total);
            holds = near >= f * total;
        } else if (std::sscanf(rule.c_str(), "hues>=%d", &n) == 1) {
            holds = filled >= n;
        } else {
            std::fprintf(stderr, "\npng_check: unknown rule '%s'\n", rule.c_str());
            return 2;
        }
        if (!holds) {
            std::printf(" [%s fails]", rule.c_str());
            ok = false;
        }
    }
    std::printf("\n");
    return ok ? 0 : 1;
}
