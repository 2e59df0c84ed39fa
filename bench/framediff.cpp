/*
 * framediff - compares two PNG pictures pixel by pixel.
 *
 * Usage: framediff <a.png> <b.png>
 * Prints the size, how many pixels differ, the largest difference of one
 * channel and where the differing pixels lie (their bounding box, y down).
 * Exits 0 when the pictures are the same, 1 when they differ, 2 when one
 * cannot be read or the sizes differ.
 */
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows top-down
};

bool read_png(const char *path, Picture &p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path)) return false;
    img.format = PNG_FORMAT_RGB;
    p.width = static_cast<int>(img.width);
    p.height = static_cast<int>(img.height);
    p.rgb.resize(PNG_IMAGE_SIZE(img));
    bool ok = png_image_finish_read(&img, nullptr, p.rgb.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <a.png> <b.png>\n", argv[0]);
        return 2;
    }
    Picture a, b;
    for (int i = 0; i < 2; ++i)
        if (!read_png(argv[1 + i], i ? b : a)) {
            std::fprintf(stderr, "framediff: cannot read %s\n", argv[1 + i]);
            return 2;
        }
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 2;
    }
    long differing = 0;
    int worst = 0, x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            size_t at = (static_cast<size_t>(y) * a.width + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.rgb[at + c] - b.rgb[at + c]));
            if (!d) continue;
            ++differing;
            worst = std::max(worst, d);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    std::printf("%dx%d: %ld pixels differ", a.width, a.height, differing);
    if (differing)
        std::printf(" (largest channel difference %d, within x %d..%d, y %d..%d)", worst, x0, x1,
                    y0, y1);
    std::printf("\n");
    return differing ? 1 : 0;
}
