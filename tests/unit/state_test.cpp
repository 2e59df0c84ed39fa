// The one state record resets in one place, and the message table's policy
// column decides which lines are said once and which every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages.h"
#include "state.h"

namespace {

std::vector<std::string> g_lines;
void keep(const char *line) { g_lines.push_back(line); }

class StateRecord : public ::testing::Test {
protected:
    void SetUp() override {
        q4v::reset_state();
        g_lines.clear();
        q4v::set_log_sink(keep);
    }
    void TearDown() override { q4v::reset_state(); }
};

TEST_F(StateRecord, ResetPutsEveryModuleBackAsItStarted) {
    q4v::State &s = q4v::state();
    s.phase = q4v::Phase::Running;
    s.window.extra_frames = 2;
    s.events.queue.push_back(q4v::InputEvent{q4v::InputEvent::Char, 'a', true, 0, 0, {}, 0});
    s.events.down[0] = true;
    s.input.gesture = q4v::Drag::Orbit;
    s.ui.editing = 3;
    s.ui.panels.push_back(q4v::Rect{0, 0, 10, 10});
    s.video.counted = 1;
    s.gl.in_draw = true;
    q4v::reset_state();
    EXPECT_EQ(s.phase, q4v::Phase::Before);
    EXPECT_EQ(s.window.extra_frames, 0);
    EXPECT_TRUE(s.events.queue.empty());
    EXPECT_FALSE(s.events.down[0]);
    EXPECT_EQ(s.input.gesture, q4v::Drag::Idle);
    EXPECT_EQ(s.ui.editing, -1);
    EXPECT_TRUE(s.ui.panels.empty());
    EXPECT_EQ(s.video.counted, -1);
    EXPECT_FALSE(s.gl.in_draw);
    EXPECT_EQ(s.log.sink, nullptr);
}

TEST_F(StateRecord, AWarningIsSaidOnceAndARequestedLineEveryTime) {
    q4v::state().program = "probe";
    for (int i = 0; i < 3; ++i) q4v::warn(q4v::Msg::LoopOver, "q4v_Material");
    for (int i = 0; i < 2; ++i) q4v::warn(q4v::Msg::Saved, "a.png");
    EXPECT_EQ(g_lines, (std::vector<std::string>{
                           "probe: q4v_Material: called after the main loop ended; call ignored",
                           "probe: saved a.png", "probe: saved a.png"}));
    // A fresh record has said nothing yet.
    q4v::reset_state();
    q4v::set_log_sink(keep);
    q4v::state().program = "probe";
    q4v::warn(q4v::Msg::LoopOver, "q4v_Material");
    EXPECT_EQ(g_lines.size(), 4u);
}

}  // namespace
