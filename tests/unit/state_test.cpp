// The one state record resets in one place, and the message table's policy
// column decides which lines are said once and which every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions.h"
#include "callbacks_ran.h"
#include "change.h"
#include "clock.h"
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
    s.special_keys.table[Q4V_KEY_END] = q4v::KeyBinding{[] {}, "end"};
    s.background.rgba[0] = 1.0f;
    s.click_function = [] {};
    q4v::reset_state();
    EXPECT_EQ(s.phase, q4v::Phase::Before);
    EXPECT_TRUE(s.special_keys.table.empty());
    EXPECT_EQ(s.background.rgba[0], 0.13f);
    EXPECT_EQ(s.click_function, nullptr);
}

// The core's modules keep their records in their own files; a reset puts
// them back too, seen through their own functions.
TEST_F(StateRecord, ResetPutsTheCoreModulesBackAsTheyStarted) {
    q4v::set_program_name("probe");
    q4v::clock_start(false);
    for (int i = 0; i < 30; ++i) q4v::clock_step();
    int variable = 0;
    q4v::note_change(&variable);
    EXPECT_TRUE(q4v::take_callbacks_ran()) << "the init function counts as the program's code";
    EXPECT_FALSE(q4v::take_callbacks_ran());
    ASSERT_GE(q4v::clock_seconds(), 0.5);
    ASSERT_EQ(q4v::changes_pending().size(), 1u);
    q4v::reset_state();
    EXPECT_EQ(q4v::clock_seconds(), 0.0);
    EXPECT_TRUE(q4v::changes_pending().empty());
    EXPECT_TRUE(q4v::take_callbacks_ran());
    EXPECT_TRUE(q4v::state().program.empty());
    // The log's sink is stderr again, and its lines start with the
    // process's name, not the last program's.
    testing::internal::CaptureStderr();
    warn(q4v::Msg::Saved, "a.png");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(said, std::string(program_invocation_short_name) + ": saved a.png\n");
}

// What q4v_GetModifiers gives: the innermost action's, the outer one's back
// after it, none outside.
TEST_F(StateRecord, AnActionInsideAnotherSeesItsOwnModifiers) {
    q4v::state().phase = q4v::Phase::Running;
    static std::vector<int> seen;
    seen.clear();
    q4v::run_action(
        [] {
            seen.push_back(q4v_GetModifiers());
            q4v::run_action([] { seen.push_back(q4v_GetModifiers()); }, Q4V_MOD_SHIFT);
            seen.push_back(q4v_GetModifiers());
        },
        Q4V_MOD_CTRL);
    seen.push_back(q4v_GetModifiers());
    EXPECT_EQ(seen, (std::vector<int>{Q4V_MOD_CTRL, Q4V_MOD_SHIFT, Q4V_MOD_CTRL, 0}));
}

// The program reads the camera through the record that q4v_GetCamera hands
// out; its pointers must lead to the live eye and target after any reset.
TEST_F(StateRecord, TheCameraRecordStillPointsAtTheLiveCameraAfterAReset) {
    for (int reset = 0; reset < 2; ++reset) {
        q4v::reset_state();
        q4v::State &s = q4v::state();
        Camera *camera = &s.record;
        EXPECT_EQ(camera->position, &s.eye) << "after reset " << reset;
        EXPECT_EQ(camera->target, &s.target) << "after reset " << reset;
        s.orbit.target = Point3{1.0, 2.0, 3.0};
        q4v::sync_camera();
        EXPECT_DOUBLE_EQ(camera->target->y, 2.0);
        EXPECT_DOUBLE_EQ(camera->position->x, s.eye.x);
        EXPECT_DOUBLE_EQ(camera->d, s.orbit.d);
    }
}

TEST_F(StateRecord, AWarningIsSaidOnceAndARequestedLineEveryTime) {
    q4v::set_program_name("probe");
    for (int i = 0; i < 3; ++i) warn(q4v::Msg::LoopOver, "q4v_Material");
    for (int i = 0; i < 2; ++i) warn(q4v::Msg::Saved, "a.png");
    EXPECT_EQ(g_lines, (std::vector<std::string>{
                           "probe: q4v_Material: called after the main loop ended; call ignored",
                           "probe: saved a.png", "probe: saved a.png"}));
    // A fresh record has said nothing yet.
    q4v::reset_state();
    q4v::set_log_sink(keep);
    q4v::set_program_name("probe");
    warn(q4v::Msg::LoopOver, "q4v_Material");
    EXPECT_EQ(g_lines.size(), 4u);
}

}  // namespace

namespace {

// However many different texts a message is given, a line said once is
// never said again, and a message given ever new texts goes quiet after
// saying so.
TEST_F(StateRecord, SaidOnceStaysOnceWhateverTheNumberOfTexts) {
    q4v::set_program_name("probe");
    for (int i = 0; i < 2000; ++i)
        warn(q4v::Msg::NullArgument, "q4v_Probe", ("arg" + std::to_string(i)).c_str());
    size_t after_many = g_lines.size();
    EXPECT_LT(after_many, 300u);
    EXPECT_NE(g_lines.back().find("further lines of this kind are not printed"), std::string::npos)
        << g_lines.back();
    // A line of another message, at every frame: once.
    for (int frame = 0; frame < 100; ++frame)
        warn(q4v::Msg::LeftOpen, "the draw function", "glBegin", "glEnd");
    for (int frame = 0; frame < 100; ++frame) warn(q4v::Msg::NullArgument, "q4v_Probe", "arg7");
    EXPECT_EQ(g_lines.size(), after_many + 1);
    EXPECT_EQ(g_lines.back(),
              "probe: the draw function left a glBegin open; the toolkit ends it with glEnd");
}

}  // namespace
