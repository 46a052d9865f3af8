// Warning labels hide themselves on the first frame after 4 s of wall-clock time; a timer of an
// earlier showing still hides a later one. A manual clock stands in for the wall clock.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SystemTimer.h"
#include "engine/testing/Testing.h"

namespace {

using engine::testing::World;

class Warning : public ::testing::Test {
protected:
    Warning() {
        EXPECT_TRUE(world.LoadScene(R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Label", "active": false, "components": [
       {"type": "RectTransform"}, {"type": "Text", "text": "Danger"},
       {"type": "WarningMessage"}]}]}
]})"));
        world.Step();
    }
    engine::GameObject& Label() { return *world.FindIncludingInactive("Canvas/Label"); }
    bool Shown() { return Label().activeSelf(); }
    // Wall-clock milliseconds pass, then one frame runs.
    void After(int milliseconds) {
        clock.Advance(milliseconds);
        world.Step();
    }

    engine::ManualTimerClock clock;
    World world;
};

TEST_F(Warning, ALabelHidesOnTheFirstFrameAfterFourSecondsWhateverTheTimeScale) {
    for (const float scale : {1.0f, 0.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::SetTimeScale(scale);
        Label().SetActive(true);
        After(3999);
        EXPECT_TRUE(Shown());
        clock.Advance(1);
        EXPECT_TRUE(Shown()) << "the hide waits for the frame";
        world.Step();
        EXPECT_FALSE(Shown());
    }
}

TEST_F(Warning, ALabelSwitchedOffByOthersStaysOffAndGetsAFreshTimerWhenShownAgain) {
    Label().SetActive(true);
    After(1000);
    Label().SetActive(false);
    After(3500);
    EXPECT_FALSE(Shown());

    // The first timer has fired while the label was off; the new showing clears its flag.
    Label().SetActive(true);
    After(3999);
    EXPECT_TRUE(Shown());
    After(1);
    EXPECT_FALSE(Shown());
}

TEST_F(Warning, AnEarlierTimerStillHidesALaterShowing) {
    Label().SetActive(true);
    After(1000);
    Label().SetActive(false);
    world.Step();
    Label().SetActive(true);  // 1 s in: its own timer would run to 5 s
    After(2999);
    EXPECT_TRUE(Shown());
    After(1);
    EXPECT_FALSE(Shown()) << "the first showing's timer fires at 4 s";

    Label().SetActive(true);  // 4 s in: the second timer, due at 5 s, hides this one early
    After(1000);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(clock.PendingCount(), 1);
}

TEST_F(Warning, TimersOfADestroyedLabelNeverTouchIt) {
    Label().SetActive(true);
    world.Step();
    world.runtime().Destroy(Label());
    world.Step();
    EXPECT_EQ(clock.PendingCount(), 0);
    clock.Advance(5000);
}

}  // namespace
