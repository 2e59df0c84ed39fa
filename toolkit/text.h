// Texts handed to the toolkit are shown exactly as given. Programs written
// in older editors still store accented letters as ISO-8859-1 bytes, so a
// text that is not valid UTF-8 is read as ISO-8859-1.
#pragma once

#include <string>

namespace q4v {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_utf8(const std::string &s);

// `s` as UTF-8: unchanged when it already is, else read as ISO-8859-1.
// A null pointer gives the empty string.
std::string to_utf8(const char *s);

// The code points of a UTF-8 text (as is_utf8 accepts it); a byte that
// starts no character gives U+FFFD.
std::u32string code_points(const std::string &utf8);

// The most bytes of a label or help text that the controls and the help
// show. Dear ImGui lays out a whole text in one go, with four vertices a
// character, and one list of 16-bit indices holds no more than 65536.
constexpr size_t kMaxShownText = 1024;

// `utf8` cut to at most `max_bytes` bytes at a character boundary, with
// "..." at the end when anything was cut.
std::string cut_text(std::string utf8, size_t max_bytes = kMaxShownText);

}  // namespace q4v
