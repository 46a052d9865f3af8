// Scripted touches as a device reports them, frame by frame.
#include <gtest/gtest.h>

#include "engine/ScriptedInput.h"

namespace {

using engine::PointerAction;
using engine::TouchPhase;

TEST(ScriptedInput, AFingerLiftedAndPutDownAgainInOneFrameEndsOneTouchAndBeginsAnother) {
    engine::ScriptedInput input;
    input.TouchBegin(0, {100, 100});
    // This poll reports the first touch on its own, so the finger is already down when the next
    // frame lifts it.
    ASSERT_EQ(input.Poll().touches.size(), 1u);

    input.TouchEnd(0);
    input.TouchBegin(0, {600, 300});
    // Both calls fall between two polls. The frame has to keep them apart and in order, with the
    // end of the old touch before the start of the new one.
    const engine::InputFrame both = input.Poll();
    ASSERT_EQ(both.touches.size(), 2u);
    EXPECT_EQ(both.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(both.touches[1].phase, TouchPhase::Began);
    ASSERT_EQ(both.pointerEvents.size(), 2u);
    EXPECT_EQ(both.pointerEvents[0].action, PointerAction::Up);
    EXPECT_EQ(both.pointerEvents[1].action, PointerAction::Down);

    // The new touch stays down, moves and ends like any other.
    input.TouchMove(0, {610, 300});
    const engine::InputFrame moved = input.Poll();
    ASSERT_EQ(moved.touches.size(), 1u);
    EXPECT_EQ(moved.touches[0].phase, TouchPhase::Moved);
    // 610 - 600 = 10: the movement is measured from where the new touch began, not from the first
    // touch at 100.
    EXPECT_EQ(moved.touches[0].deltaPosition, glm::vec2(10, 0));
    input.TouchEnd(0);
    const engine::InputFrame ended = input.Poll();
    ASSERT_EQ(ended.touches.size(), 1u);
    EXPECT_EQ(ended.touches[0].phase, TouchPhase::Ended);
    ASSERT_EQ(ended.pointerEvents.size(), 1u);
    // TouchEnd is given no position, so the finger goes up where it was last moved to.
    EXPECT_EQ(ended.pointerEvents[0].position, glm::vec2(610, 300));
    // An ended touch is reported in one frame and then gone.
    EXPECT_TRUE(input.Poll().touches.empty());
}

}  // namespace
