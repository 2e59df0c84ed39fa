/*
 * Checks how key bindings are stored, named and described in the help. The first two tests fill a
 * KeyTable of their own, and bound actions report through the shared counter g_calls. The last
 * test writes into the toolkit's shared state instead, so it resets that state before each row and
 * once more at the end, leaving no binding behind.
 */
#include <gtest/gtest.h>

#include "bindings.h"
#include "keys.h"
#include "state.h"

using namespace q4v;

namespace {
// The two actions add different amounts, so the total tells which ran: 1 after 'g', then 11 after
// 'G'.
int g_calls = 0;
void first() { g_calls += 1; }
void second() { g_calls += 10; }
}  // namespace

TEST(Keys, BindingsAreCaseSensitiveAndTheLastOneWins) {
    KeyTable t;
    // bind returns true only when it replaces a binding; the same help text on another key is no
    // clash.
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
    // Starting at -1 lets key 0 pass the strictly rising check.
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

namespace {

std::string gesture_help(const std::string &what) {
    for (const Gesture &g : gestures())
        if (g.what == what) return g.help;
    // A missing row yields a text that names it, so the failed comparison shows what was looked
    // for.
    return "(no row " + what + ")";
}

}  // namespace

// The mouse's rows of the help say the same as its keys: a special key the
// program binds is named as taken wherever the help mentions it.
TEST(Keys, TheMouseRowsNameTheKeysTheProgramTook) {
    const struct {
        std::vector<int> bound;
        const char *arrows_row, *arrows_help, *zoom;
    } rows[] = {
        {{},
         "Arrows",
         "orbit; over a scrollbar, step it (Shift coarse, Ctrl fine)",
         "zoom (PageUp, PageDown)"},
        {{special::Left, special::Right, special::Up, special::Down, special::PageUp,
          special::PageDown},
         "Arrows",
         "taken by the program",
         "zoom (PageUp and PageDown are taken by the program)"},
        {{special::Left, special::PageUp},
         "Right, Up, Down",
         "orbit; over a scrollbar, step it (Shift coarse, Ctrl fine) (Left is taken by the "
         "program)",
         "zoom (PageDown; PageUp is taken by the program)"},
    };
    for (const auto &row : rows) {
        reset_state();
        for (int k : row.bound) state().special_keys.table[k] = KeyBinding{first, "mine"};
        // The row is looked up by its title, which lists just the free arrows when some are taken,
        // but is "Arrows" again when all four are.
        EXPECT_EQ(gesture_help(row.arrows_row), row.arrows_help) << row.arrows_row;
        EXPECT_EQ(gesture_help("Wheel, right-drag"), row.zoom);
    }
    reset_state();
}
