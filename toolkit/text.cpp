// Texts as the toolkit shows them: UTF-8 kept, ISO-8859-1 converted.
#include "text.h"

namespace q4v {

// Checks, converts, decodes and shortens label and help text. to_utf8 relies on is_utf8 to choose
// between keeping the bytes and converting them; code_points and cut_text then work on UTF-8
// without validating it again.
bool is_utf8(const std::string &s) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    while (p < end) {
        unsigned c = *p++;
        if (c < 0x80) continue;
        int extra;
        unsigned code;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;  // stray continuation byte, or a lead byte UTF-8 never uses
        }
        if (end - p < extra) return false;
        for (int i = 0; i < extra; ++i) {
            unsigned cc = *p++;
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, so it is rejected as overlong.
        if (extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return false;
        if (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) return false;
    }
    return true;
}

std::string to_utf8(const char *s) {
    if (!s) return {};
    std::string in(s);
    if (is_utf8(in)) return in;
    std::string out;
    out.reserve(in.size() * 2);
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A high byte becomes two: E9 gives C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string code_points(const std::string &utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        unsigned c = *p++;
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        // Only the one byte is consumed, so decoding resumes at the next.
        if (extra < 0 || end - p < extra) {
            out += U'\uFFFD';
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) code = (code << 6) | (*p++ & 0x3F);
        out += code;
    }
    return out;
}

std::string cut_text(std::string utf8, size_t max_bytes) {
    if (utf8.size() <= max_bytes) return utf8;
    size_t keep = max_bytes >= 3 ? max_bytes - 3 : 0;
    // Back off continuation bytes so no character is split.
    while (keep > 0 && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80) --keep;
    utf8.resize(keep);
    // Limits under 3 get fewer dots: 2 gives "..".
    return utf8 + std::string("...").substr(0, max_bytes - keep);
}

}  // namespace q4v
