// Finding a line of text in a picture without reading it: the text is drawn
// with the same TrueType font at a range of sizes and slid over the picture,
// and the best normalised correlation tells how well it matches. Drawing a
// few look-alike strings the same way and comparing their scores shows
// which one the picture really holds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "xharness.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace xh {
namespace {

std::vector<unsigned> decode_utf8(const std::string &s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0xA9 matches no case and gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut off by the end becomes U+FFFD, and decoding resumes at
        // the very next byte.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask strips the length bits: for C3 A9 it is 0x1F, leaving 3, and (3 << 6) | 0x29
        // gives 0xE9.
        unsigned cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// `info` keeps a pointer into `data`, so the bytes must neither move nor change while the font is
// in use.
struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};

const Font &font(const std::string &path) {
    // Fonts stay loaded for the life of the process. A std::map does not move its elements, so
    // returned references and the pointers inside `info` stay valid as more fonts are added.
    static std::map<std::string, Font> fonts;
    Font &f = fonts[path];
    // A file that gave no bytes is tried again on the next call; one that was read but refused by
    // the font parser is not.
    if (!f.ok && f.data.empty()) {
        std::ifstream in(path, std::ios::binary);
        f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f.ok = !f.data.empty() && stbtt_InitFont(&f.info, f.data.data(),
                                                 stbtt_GetFontOffsetForIndex(f.data.data(), 0));
    }
    return f;
}

// Coverage (0..1) of the text drawn at pixel height `px`, glyphs placed at
// their fractional advances as an immediate-mode UI lays them out.
struct Stamp {
    int w = 0, h = 0;
    std::vector<float> v;
};

Stamp render(const Font &f, const std::vector<unsigned> &text, float px) {
    Stamp s;
    float scale = stbtt_ScaleForPixelHeight(&f.info, px);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    int baseline = static_cast<int>(std::round(ascent * scale));
    // The descent is negative, so the difference is the full line height; the 2 extra rows leave a
    // margin.
    s.h = static_cast<int>(std::ceil((ascent - descent) * scale)) + 2;
    float pen = 1;
    std::vector<float> xs;
    for (unsigned cp : text) {
        xs.push_back(pen);
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&f.info, static_cast<int>(cp), &adv, &lsb);
        pen += adv * scale;
    }
    s.w = static_cast<int>(std::ceil(pen)) + 2;
    s.v.assign(static_cast<size_t>(s.w) * s.h, 0.0f);
    for (size_t i = 0; i < text.size(); ++i) {
        int cp = static_cast<int>(text[i]);
        // The rasteriser gets the fractional part and the whole part goes into `ox`: a pen at 7.25
        // draws at column 7 with a shift of 0.25.
        float shift = xs[i] - std::floor(xs[i]);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBoxSubpixel(&f.info, cp, scale, scale, shift, 0, &x0, &y0, &x1,
                                            &y1);
        int gw = x1 - x0, gh = y1 - y0;
        // A space has an empty box; its advance has already moved the pen.
        if (gw <= 0 || gh <= 0) continue;
        std::vector<unsigned char> g(static_cast<size_t>(gw) * gh);
        stbtt_MakeCodepointBitmapSubpixel(&f.info, g.data(), gw, gh, gw, scale, scale, shift, 0,
                                          cp);
        int ox = static_cast<int>(std::floor(xs[i])) + x0, oy = baseline + y0 + 1;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= s.w || ty >= s.h) continue;
                float &t = s.v[static_cast<size_t>(ty) * s.w + tx];
                // Neighbouring glyphs may overlap, so coverage is added up and capped at 1.
                t = std::min(1.0f, t + g[static_cast<size_t>(y) * gw + x] / 255.0f);
            }
    }
    return s;
}

}  // namespace

TextMatch find_text(const Image &img, const std::string &utf8, const std::string &font_file,
                    float px_min, float px_max, float px_step) {
    TextMatch best;
    const Font &f = font(font_file);
    if (!f.ok || img.empty() || utf8.empty()) return best;
    std::vector<unsigned> text = decode_utf8(utf8);

    // Brightness, since the text is light on a darker ground.
    std::vector<float> lum(static_cast<size_t>(img.w) * img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            Rgb c = img.at(x, y);
            lum[static_cast<size_t>(y) * img.w + x] =
                (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / 255;
        }

    // The small allowance keeps rounding from skipping px_max, and the minimum step of 0.1 lets
    // the loop end even for a step of 0.
    for (float px = px_min; px <= px_max + 1e-3f; px += std::max(0.1f, px_step)) {
        Stamp s = render(f, text, px);
        // Stamps grow with the size, so once one no longer fits, larger ones are not tried.
        if (s.w > img.w || s.h > img.h) break;
        double n = static_cast<double>(s.w) * s.h, tsum = 0, tsq = 0;
        for (float t : s.v) tsum += t, tsq += t * t;
        double tvar = tsq - tsum * tsum / n;
        // Text without ink, such as spaces alone, has no variance to correlate with.
        if (tvar <= 0) continue;
        for (int oy = 0; oy + s.h <= img.h; ++oy)
            for (int ox = 0; ox + s.w <= img.w; ++ox) {
                double isum = 0, isq = 0, cross = 0;
                for (int y = 0; y < s.h; ++y) {
                    const float *row = &lum[static_cast<size_t>(oy + y) * img.w + ox];
                    const float *trow = &s.v[static_cast<size_t>(y) * s.w];
                    for (int x = 0; x < s.w; ++x) {
                        isum += row[x];
                        isq += row[x] * row[x];
                        cross += row[x] * trow[x];
                    }
                }
                double ivar = isq - isum * isum / n;
                // A flat patch has no variance either and would lead to a division by zero.
                if (ivar <= 1e-9) continue;
                // This is Pearson's correlation, from -1 to 1. It ignores brightness and contrast:
                // a patch equal to 0.2 + 0.5 * stamp still scores 1.
                double score = (cross - isum * tsum / n) / std::sqrt(ivar * tvar);
                if (score > best.score) {
                    best.score = score;
                    best.x = ox;
                    best.y = oy;
                    best.w = s.w;
                    best.h = s.h;
                    best.px = px;
                }
            }
    }
    return best;
}

// Tries one size and searches just the bands of rows that hold light pixels, which spares sliding
// the stamp over the dark rest of the picture.
TextMatch locate_text(const Image &img, const std::string &utf8, const std::string &font_file,
                      float px) {
    auto light = [&](int y) {
        for (int x = 0; x < img.w; ++x) {
            Rgb c = img.at(x, y);
            if (0.299 * c.r + 0.587 * c.g + 0.114 * c.b > 95) return true;
        }
        return false;
    };
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < img.h; ++y) {
        if (!light(y)) continue;
        // Up to two dark rows are bridged, so the gap below an i's dot need not split a line:
        // after row 10, row 13 still joins but row 14 starts a new band.
        if (!bands.empty() && y <= bands.back().second + 3)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    TextMatch best;
    for (auto [y0, y1] : bands) {
        // Five rows are added above and below, since the stamp is taller than the ink and
        // find_text gives up on a picture lower than the stamp. A band of 20 to 30 is cut from row
        // 15 to 35.
        int top = std::max(0, y0 - 5);
        Image band = img.crop(0, top, img.w, y1 + 6 - top);
        TextMatch m = find_text(band, utf8, font_file, px, px);
        if (m.score > best.score) {
            best = m;
            // Back from the band's rows to the picture's; x needs no shift because the crop starts
            // at column 0.
            best.y += top;
        }
    }
    return best;
}

}  // namespace xh
