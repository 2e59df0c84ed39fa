// The input modules keep their records in their own files; a fresh
// toolkit (reset_state) puts each of them back as it started: no event
// left in the queue, no gesture under way, no stored view, and the counted
// frames' video undecided. Linked with the toolkit's own objects, run with
// no window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "events.h"
#include "flight.h"
#include "input.h"
#include "messages.h"
#include "state.h"
#include "video.h"
#include "views.h"

namespace {

void quiet(const char *) {}

class InputRecords : public ::testing::Test {
protected:
    void SetUp() override {
        q4v::reset_state();
        q4v::set_log_sink(quiet);
    }
    void TearDown() override { q4v::reset_state(); }
};

TEST_F(InputRecords, AFreshToolkitHasNoEventWaiting) {
    q4v::events_char('a', true, {});
    q4v::events_button(0, true, 5, 5, {});
    ASSERT_TRUE(q4v::events_waiting());
    q4v::reset_state();
    EXPECT_FALSE(q4v::events_waiting());
}

TEST_F(InputRecords, AFreshToolkitHasNoGestureUnderWay) {
    int x = 100;
    for (bool reset : {false, true}) {
        q4v::reset_state();
        q4v::set_log_sink(quiet);
        q4v::input_button(0, true, x, 100, {});  // the left button starts an orbit
        if (reset) {
            q4v::reset_state();
            q4v::set_log_sink(quiet);
        }
        double theta = q4v::state().orbit.theta;
        x += 60;  // never where the pointer was
        q4v::input_motion(x, 100);
        // Without a reset the drag turns the camera; after one nothing is held.
        EXPECT_EQ(q4v::state().orbit.theta != theta, !reset) << "reset " << reset;
    }
}

TEST_F(InputRecords, AFreshToolkitHasNoStoredView) {
    for (bool reset : {false, true}) {
        q4v::reset_state();
        q4v::set_log_sink(quiet);
        ASSERT_TRUE(q4v::views_key('1', true, false));  // Ctrl+1 stores the view
        if (reset) {
            q4v::reset_state();
            q4v::set_log_sink(quiet);
        }
        ASSERT_TRUE(q4v::views_key('1', false, true));  // Alt+1 flies back to it
        EXPECT_EQ(q4v::flight_under_way(), !reset) << "reset " << reset;
    }
}

TEST_F(InputRecords, AFreshToolkitHasTheCountedVideoUndecided) {
    // Counted frames asked for as a video, with no ffmpeg to be found.
    const char *path = std::getenv("PATH");
    std::string kept = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    q4v::State &s = q4v::state();
    s.settings.frames = 3;
    s.settings.record = q4v::RecordFormat::Mp4;
    EXPECT_FALSE(q4v::counted_video());
    EXPECT_FALSE(q4v::counted_video_ok());
    q4v::reset_state();
    EXPECT_TRUE(q4v::counted_video_ok());
    setenv("PATH", kept.c_str(), 1);
}

}  // namespace
