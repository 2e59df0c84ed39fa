// Pictures for the comparison: read from and written to PNG files, and the
// figures that say how close two of them are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace q4v_compare {

// 8-bit RGB, rows top-down.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Reads any PNG as 8-bit RGB (alpha composed over black, as the picture
// would show on the toolkit's opaque window); false and `why` otherwise.
bool read_png(const std::string &path, Image &out, std::string &why);
// The PNG file's bytes; empty and `why` on failure.
std::vector<uint8_t> encode_png(const Image &image, std::string &why);

// Luminance per pixel, 0..255: 0.299 R + 0.587 G + 0.114 B (ITU-R BT.601).
std::vector<double> luminance(const Image &image);

// The mean structural similarity of two luminance planes of one size:
// Gaussian window of sigma 1.5 cut at 3.5 sigma (11 x 11), mirrored at the
// borders, population variances, C1 = (0.01 L)^2, C2 = (0.03 L)^2 with
// L = 255, averaged over the pixels at least 5 from every border.
double ssim(const std::vector<double> &a, const std::vector<double> &b, int width, int height);

struct Figures {
    double ssim = 0;
    double differing = 0;  // share of pixels, 0..1
    int largest = 0;       // largest difference of a channel, 0..255
    long differing_pixels = 0;
};

// A pixel differs visibly when one of its channels differs by more than
// `tolerance` (0..255).
Figures compare(const Image &expected, const Image &actual, int tolerance);

// The differing pixels in red over a faded copy of the expected picture.
Image difference_picture(const Image &expected, const Image &actual, int tolerance);

}  // namespace q4v_compare
