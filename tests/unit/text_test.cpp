/*
 * Checks that to_utf8 keeps valid UTF-8 and converts other bytes as ISO-8859-1, and that is_utf8
 * refuses malformed sequences.
 */
#include <gtest/gtest.h>

#include "text.h"

using q4v::is_utf8;
using q4v::to_utf8;

TEST(Text, Latin1BytesBecomeUtf8) {
    EXPECT_EQ(to_utf8("r\xe9solution"), "r\xc3\xa9solution");  // é as one ISO-8859-1 byte
    // An ISO-8859-1 byte is its own code point, so 0xff is U+00FF and splits into c3 and bf.
    EXPECT_EQ(to_utf8("\xff"), "\xc3\xbf");
    EXPECT_EQ(to_utf8("\x80"), "\xc2\x80");
}

TEST(Text, ValidTextIsKeptByteForByte) {
    const char *kept[] = {"",
                          "ray",
                          "torus ",
                          "affiche/masques la theiere  ",
                          "r\xc3\xa9solution",
                          "\xe2\x82\xac",
                          "\xf0\x9f\x99\x82",
                          "100% sure"};
    for (const char *s : kept) EXPECT_EQ(to_utf8(s), s) << s;
    // A null pointer gives an empty string.
    EXPECT_EQ(to_utf8(nullptr), "");
}

TEST(Text, MalformedUtf8IsRejected) {
    // An overlong form spends more bytes than needed: c0 af would decode to 0x2f, the slash.
    struct Case {
        const char *bytes;
        const char *why;
    } cases[] = {
        {"\xc3", "truncated two-byte sequence"},      {"\xc0\xaf", "overlong slash"},
        {"\xe0\x80\xaf", "overlong three-byte form"}, {"\xed\xa0\x80", "surrogate"},
        {"\xf4\x90\x80\x80", "above U+10FFFF"},       {"\xbf", "lone continuation byte"},
        {"a\xe9z", "Latin-1 letter between ASCII"},
    };
    for (const Case &c : cases) EXPECT_FALSE(is_utf8(c.bytes)) << c.why;
}
