// The scene's modules keep their records in their own files; a fresh
// toolkit (reset_state) puts them back as they were when the library was
// loaded, as it does the shared record. Read through each module's own
// functions, with no window: none of those used here touch GL.
#include <gtest/gtest.h>

#include "aids.h"
#include "camera.h"
#include "framing.h"
#include "state.h"

namespace {

class SceneReset : public ::testing::Test {
protected:
    void SetUp() override {
        q4v::reset_state();
        q4v::state().phase = q4v::Phase::Running;  // the operations below check it
    }
    void TearDown() override { q4v::reset_state(); }
};

TEST_F(SceneReset, TheCameraAidsAndFramingGoBackAsTheyStarted) {
    q4v::set_aids_state(q4v::AidsState{true, true});
    const Point3 centre{1, 2, 3};
    q4v_SetSceneBounds(&centre, 4.0);
    Point3 c{};
    double r = 0;
    ASSERT_TRUE(q4v::orthographic());
    ASSERT_TRUE(q4v::aids_state().axes_and_grid);
    ASSERT_TRUE(q4v::scene_bounds(c, r));
    EXPECT_EQ(r, 4.0);

    q4v::reset_state();
    EXPECT_FALSE(q4v::orthographic());
    EXPECT_FALSE(q4v::aids_state().orthographic);
    EXPECT_FALSE(q4v::aids_state().axes_and_grid);
    EXPECT_FALSE(q4v::scene_bounds(c, r));
    EXPECT_FALSE(q4v::planes_from_program());
    EXPECT_EQ(q4v::camera_placements(), 0);
}

}  // namespace
