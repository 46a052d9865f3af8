/*
 * Drives coroutines through their waits, frame by frame, and checks when each one resumes and what
 * ends it. Small routines append text to a list or raise a counter as they advance, and the
 * fixture supplies the world, the list and the component that owns them. The routines keep
 * references to that list or to a test's local counter, so these must live through every step that
 * can still resume them.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/testing/Testing.h"

using engine::GameObject;
using engine::Routine;
using engine::testing::World;

namespace {

// The name is taken by value, so the coroutine frame keeps its own copy through the wait, when the
// caller's temporary is long gone.
Routine Mark(std::vector<std::string>& out, std::string name, float seconds, bool realtime) {
    out.push_back(name + " begins");
    if (realtime)
        co_await engine::WaitForSecondsRealtime{seconds};
    else
        co_await engine::WaitForSeconds{seconds};
    out.push_back(name + " ends");
}

Routine EveryFrame(int& counter) {
    for (;;) {
        ++counter;
        co_await engine::WaitForNextFrame{};
    }
}

Routine Points(std::vector<std::string>& out) {
    co_await engine::WaitForFixedUpdate{};
    out.push_back("fixed");
    co_await engine::WaitForEndOfFrame{};
    out.push_back("end of frame");
}

Routine Child(std::vector<std::string>& out) {
    co_await engine::WaitForSeconds{0.1f};
    out.push_back("child done");
}

Routine Parent(engine::Component& owner, std::vector<std::string>& out) {
    co_await owner.StartCoroutine(Child(out));
    out.push_back("parent resumed");
}

class Routines : public ::testing::Test {
protected:
    World world;
    std::vector<std::string> out;
    // Declared after world because members are built in that order, and the object has to be
    // created while the world exists.
    test::Recorder& owner = []() -> test::Recorder& {
        auto& r = GameObject::Create("Owner").AddComponent<test::Recorder>();
        r.recordFrames = false;
        return r;
    }();
};

TEST_F(Routines, BodyRunsAtOnceUpToItsFirstWait) {
    owner.StartCoroutine(Mark(out, "m", 1, false));
    EXPECT_EQ(out, std::vector<std::string>{"m begins"});
}

TEST_F(Routines, GameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    engine::Time::SetTimeScale(0);
    owner.StartCoroutine(Mark(out, "game", 0.5f, false));
    owner.StartCoroutine(Mark(out, "real", 0.5f, true));
    world.StepSeconds(1.0f, 0.1f);
    EXPECT_EQ(out, (std::vector<std::string>{"game begins", "real begins", "real ends"}));

    engine::Time::SetTimeScale(1);
    // The second at time scale zero counted for nothing: 0.4 s is still short of the 0.5 s wait,
    // and 0.2 s more passes it.
    world.StepSeconds(0.4f, 0.1f);
    EXPECT_EQ(out.size(), 3u);
    world.StepSeconds(0.2f, 0.1f);
    EXPECT_EQ(out.back(), "game ends");
}

TEST_F(Routines, NextFrameWaitResumesOncePerFrameNotInTheFrameItWasStarted) {
    int counter = 0;
    owner.StartCoroutine(EveryFrame(counter));
    EXPECT_EQ(counter, 1);
    world.Step(5);
    // One count comes from the start itself and one from each of the five frames.
    EXPECT_EQ(counter, 6);
}

TEST_F(Routines, DeactivationAndStopEndRoutines) {
    int counter = 0;
    owner.StartCoroutine(EveryFrame(counter));
    owner.gameObject().SetActive(false);
    world.Step(3);
    owner.gameObject().SetActive(true);
    world.Step(3);
    EXPECT_EQ(counter, 1) << "a deactivated object's routines are gone, not paused";

    auto running = owner.StartCoroutine(EveryFrame(counter));
    EXPECT_TRUE(running.IsRunning());
    owner.StopCoroutine(running);
    world.Step(2);
    EXPECT_FALSE(running.IsRunning());
    // The second start raised the count from 1 to 2 at once, and the stop came before any frame
    // could raise it again.
    EXPECT_EQ(counter, 2);
}

TEST_F(Routines, DisablingTheComponentKeepsItsRoutinesRunning) {
    int counter = 0;
    owner.StartCoroutine(EveryFrame(counter));
    owner.SetEnabled(false);
    world.Step(2);
    EXPECT_EQ(counter, 3);
}

TEST_F(Routines, FixedStepAndEndOfFrameWaitsAndWaitingForAnotherRoutine) {
    owner.StartCoroutine(Points(out));
    owner.StartCoroutine(Parent(owner, out));
    // A frame of 0.02 s holds a fixed step, so both waits of Points end within it, while Child
    // still has most of its 0.1 s to go.
    world.Step(1, 0.02f);
    EXPECT_EQ(out, (std::vector<std::string>{"fixed", "end of frame"}));
    world.StepSeconds(0.15f, 0.02f);
    EXPECT_EQ(out,
              (std::vector<std::string>{"fixed", "end of frame", "child done", "parent resumed"}));
}

TEST_F(Routines, DestroyedOwnerEndsItsRoutinesAndAFailingRoutineIsLogged) {
    int counter = 0;
    owner.StartCoroutine(EveryFrame(counter));
    // The lambda captures nothing, so its coroutine can go on after the lambda object itself is
    // gone.
    owner.StartCoroutine([]() -> Routine {
        co_await engine::WaitForNextFrame{};
        throw std::runtime_error("broken");
    }());
    engine::Destroy(owner.gameObject());
    world.Step(3);
    EXPECT_EQ(counter, 2) << "it ran in the frame of the Destroy call, then ended with the object";
    EXPECT_TRUE(world.log().Contains("Routine of \"Owner\" failed: broken"));
}

}  // namespace
