// Reading and writing PNG through libpng's simplified interface, and the
// figures of a comparison.
#include "image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace q4v_compare {

// Fills `out` only after the whole decode has succeeded, so a failed read leaves the caller's
// picture as it was. Each exit after the read begins frees the libpng state held by `image`.
bool read_png(const std::string &path, Image &out, std::string &why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        why = image.message[0] ? image.message : "cannot read the file";
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, because that step stores the file's own format here. Both
    // PNG_IMAGE_SIZE and the final read go by this value.
    image.format = PNG_FORMAT_RGB;
    // Checked before the buffer is allocated. At the limit it takes 32768 x 32768 x 3 = 3221225472
    // bytes, which still fits in 32 unsigned bits, and both sides fit in an int.
    if (image.width == 0 || image.height == 0 || image.width > 32768 || image.height > 32768) {
        why = "the picture is " + std::to_string(image.width) + " x " +
              std::to_string(image.height) + " pixels";
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        why = image.message[0] ? image.message : "the picture's data is damaged";
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb = std::move(rgb);
    png_image_free(&image);
    return true;
}

// Runs the encoder twice over the same pixels: once to learn the size, once to write into a buffer
// of that size. `picture.rgb` must hold width x height x 3 bytes, since a row stride of 0 means
// rows without padding.
std::vector<uint8_t> encode_png(const Image &picture, std::string &why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.rgb.data(), 0, nullptr)) {
        why = image.message[0] ? image.message : "cannot encode the picture";
        return {};
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), 0,
                                   nullptr)) {
        why = image.message[0] ? image.message : "cannot encode the picture";
        return {};
    }
    // The write sets `size` to the bytes it produced, so the vector ends where the PNG does.
    bytes.resize(size);
    return bytes;
}

std::vector<double> luminance(const Image &image) {
    // Widened before multiplying, so the product is not computed in int.
    size_t n = static_cast<size_t>(image.width) * image.height;
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t *p = &image.rgb[i * 3];
        y[i] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    return y;
}

namespace {

constexpr double kSigma = 1.5;
constexpr int kRadius = 5;  // int(3.5 sigma + 0.5)

// Index into 0..n-1 mirrored about the edges, the edge pixel repeated
// (d c b a | a b c d | d c b a).
int mirrored(int i, int n) {
    if (n == 1) return 0;
    // One period is the row followed by its mirror image. With n = 4, index 5 gives 8 - 1 - 5 = 2,
    // and -1 becomes 7, then 0. The modulo also covers windows that reach past several reflections
    // of a tiny picture.
    int period = 2 * n;
    i %= period;
    // In C++ the remainder of a negative number is not positive, so it is shifted into
    // 0..period-1.
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
}

// The plane smoothed by the normalised Gaussian, rows then columns.
std::vector<double> smooth(const std::vector<double> &in, int w, int h) {
    double weights[2 * kRadius + 1];
    double total = 0;
    for (int k = -kRadius; k <= kRadius; ++k)
        total += weights[k + kRadius] = std::exp(-0.5 * k * k / (kSigma * kSigma));
    // With weights that sum to 1, a flat plane keeps its value, which the variances in ssim()
    // depend on.
    for (double &x : weights) x /= total;
    // Each pass needs its input unchanged, hence two buffers. Splitting the window costs 11 + 11
    // products a pixel instead of 121.
    std::vector<double> rows(in.size()), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int k = -kRadius; k <= kRadius; ++k)
                sum += weights[k + kRadius] * in[static_cast<size_t>(y) * w + mirrored(x + k, w)];
            rows[static_cast<size_t>(y) * w + x] = sum;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int k = -kRadius; k <= kRadius; ++k)
                sum += weights[k + kRadius] * rows[static_cast<size_t>(mirrored(y + k, h)) * w + x];
            out[static_cast<size_t>(y) * w + x] = sum;
        }
    return out;
}

}  // namespace

// Gets local means, variances and covariance from five smoothed planes: a, b, their squares and
// their product. Both inputs must hold w x h values.
double ssim(const std::vector<double> &a, const std::vector<double> &b, int w, int h) {
    size_t n = a.size();
    std::vector<double> aa(n), bb(n), ab(n);
    for (size_t i = 0; i < n; ++i) {
        aa[i] = a[i] * a[i];
        bb[i] = b[i] * b[i];
        ab[i] = a[i] * b[i];
    }
    std::vector<double> ma = smooth(a, w, h), mb = smooth(b, w, h);
    std::vector<double> maa = smooth(aa, w, h), mbb = smooth(bb, w, h), mab = smooth(ab, w, h);
    // These keep the divisions defined where both planes are black and flat.
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    // Pictures too small for a whole window are compared over every pixel.
    int pad = (w > 2 * kRadius && h > 2 * kRadius) ? kRadius : 0;
    double sum = 0;
    long count = 0;
    // An 11 x 11 picture gets pad 5 and contributes just its centre pixel; a 10 x 10 one gets pad
    // 0 and contributes all 100.
    for (int y = pad; y < h - pad; ++y)
        for (int x = pad; x < w - pad; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            // Variance as the mean of the squares less the square of the mean.
            double va = maa[i] - ma[i] * ma[i], vb = mbb[i] - mb[i] * mb[i];
            double cov = mab[i] - ma[i] * mb[i];
            sum += ((2 * ma[i] * mb[i] + c1) * (2 * cov + c2)) /
                   ((ma[i] * ma[i] + mb[i] * mb[i] + c1) * (va + vb + c2));
            ++count;
        }
    // The count is zero only for an empty picture, which scores as identical.
    return count ? sum / count : 1.0;
}

// Both pictures must have the same size: `actual` is indexed by the dimensions of `expected`.
Figures compare(const Image &expected, const Image &actual, int tolerance) {
    Figures f;
    size_t n = static_cast<size_t>(expected.width) * expected.height;
    for (size_t i = 0; i < n; ++i) {
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most =
                std::max(most, std::abs(int(expected.rgb[i * 3 + c]) - int(actual.rgb[i * 3 + c])));
        f.largest = std::max(f.largest, most);
        // Strictly greater: channel differences of 2, 0 and 5 make `most` 5, which counts at
        // tolerance 4 but not at 5.
        if (most > tolerance) ++f.differing_pixels;
    }
    f.differing = n ? static_cast<double>(f.differing_pixels) / n : 0.0;
    f.ssim = ssim(luminance(expected), luminance(actual), expected.width, expected.height);
    return f;
}

Image difference_picture(const Image &expected, const Image &actual, int tolerance) {
    // Starting from a copy lets the fading below read the expected colours through `p` before
    // overwriting them.
    Image out = expected;
    size_t n = static_cast<size_t>(expected.width) * expected.height;
    for (size_t i = 0; i < n; ++i) {
        uint8_t *p = &out.rgb[i * 3];
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most =
                std::max(most, std::abs(int(expected.rgb[i * 3 + c]) - int(actual.rgb[i * 3 + c])));
        if (most > tolerance) {
            p[0] = 255;
            p[1] = 0;
            p[2] = 0;
        } else {
            // A quarter of the picture's own light over white: still
            // readable, and never mistaken for a mark.
            double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            // Black becomes 255 - 63.75, rounded to 191, and white stays 255, so unmarked pixels
            // are greys from 191 to 255.
            uint8_t g = static_cast<uint8_t>(std::lround(255 - (255 - y) * 0.25));
            p[0] = p[1] = p[2] = g;
        }
    }
    return out;
}

}  // namespace q4v_compare
