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

}  // namespace q4v
