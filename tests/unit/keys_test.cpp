#include <gtest/gtest.h>

#include "keys.h"

using namespace q4v;

namespace {
int g_calls = 0;
void first() { g_calls += 1; }
void second() { g_calls += 10; }
}  // namespace

TEST(Keys, BindingsAreCaseSensitiveAndTheLastOneWins) {
    KeyTable t;
    EXPECT_FALSE(t.bind('g', first, "variation de couleur"));
    EXPECT_FALSE(t.bind('G', second, "variation de couleur"));
    ASSERT_TRUE(t.bound('g'));
    ASSERT_TRUE(t.bound('G'));
    EXPECT_FALSE(t.bound('c'));
    g_calls = 0;
    t.find('g')->action();
    EXPECT_EQ(g_calls, 1);
    t.find('G')->action();
    EXPECT_EQ(g_calls, 11);

    EXPECT_TRUE(t.bind('g', second, "autre"));
    EXPECT_EQ(t.find('g')->action, second);
    EXPECT_EQ(t.find('g')->help, "autre");

    t.unbind('g');
    EXPECT_EQ(t.find('g'), nullptr);
}

TEST(Keys, EveryByteCanBeBoundAndListedInOrder) {
    KeyTable t;
    for (int k = 0; k < 256; ++k) t.bind(static_cast<unsigned char>(k), first, "");
    int seen = 0, last = -1;
    t.for_each([&](unsigned char k, const KeyBinding &) {
        EXPECT_GT(k, last);
        last = k;
        ++seen;
    });
    EXPECT_EQ(seen, 256);
}

TEST(Keys, NamesAreReadable) {
    EXPECT_EQ(key_name('g'), "g");
    EXPECT_EQ(key_name('G'), "G");
    EXPECT_EQ(key_name(' '), "Space");
    EXPECT_EQ(key_name(27), "Escape");
    EXPECT_EQ(key_name(1), "0x01");
    EXPECT_EQ(key_name(0xE9), "0xE9");
}
