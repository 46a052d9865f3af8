/*
 * Checks the queue that carries work from other threads to the one that drains it. Post adds a
 * piece of work with the name of its origin, Drain runs what is waiting and returns a count, and
 * Pending tells how much is left. The first tests drive a queue by hand; the last two use the one
 * a runtime owns, which is drained at the start of a frame and is shared, so it can outlive that
 * runtime.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "engine/MainThreadQueue.h"
#include "engine/testing/Testing.h"

using engine::MainThreadQueue;
using test::Journal;

namespace {

TEST(MainThreadQueue, WorkFromManyThreadsRunsOnceEachInPostingOrderOnTheDrainingThread) {
    constexpr int kThreads = 4, kEach = 200;
    MainThreadQueue queue;
    // Needs no lock for that reason; offThread counts any breach of it and must stay zero.
    std::vector<std::vector<int>> seen(kThreads);  // touched by the draining thread only
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> offThread{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            // The job runs later, when this loop has moved on, so t and i are captured by value.
            for (int i = 0; i < kEach; ++i)
                queue.Post("worker", [&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offThread;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
            // Raised only after all 200 posts, so once the count reaches kThreads nothing more can
            // arrive.
            ++finished;
        });
    // Drain while the workers are still posting, as the frame loop does.
    size_t ran = 0;
    while (finished < kThreads) ran += queue.Drain();
    for (auto& w : workers) w.join();
    // Picks up work posted after the loop's last drain but before its check of finished. Without
    // it the total could fall short of 800.
    ran += queue.Drain();

    EXPECT_EQ(ran, static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(offThread, 0);
    // Order is promised per posting thread: each list must read 0 to 199. How the threads
    // interleave is left open.
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    MainThreadQueue queue;
    std::vector<std::string> order;
    queue.Post("test", [&] {
        order.push_back("first");
        // Posted from inside a drain, this is held for the next one, so work that keeps posting
        // itself cannot stop a drain from ending.
        queue.Post("test", [&] { order.push_back("second"); });
    });
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST(MainThreadQueue, AThrowingPieceIsLoggedWithItsOriginAndTheRestStillRun) {
    engine::Log::Capture log;
    MainThreadQueue queue;
    int ran = 0;
    queue.Post("the ad network", [] { throw std::runtime_error("no such placement"); });
    queue.Post("the timer", [&] { ++ran; });
    // An empty function is accepted and causes no error: the log below holds just the one from the
    // throwing piece.
    queue.Post("nothing", nullptr);
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        std::vector<std::string>{"Main-thread work from the ad network failed: no such placement"});
}

TEST(MainThreadQueue, ClearDropsWorkWithoutRunningIt) {
    MainThreadQueue queue;
    bool ran = false;
    queue.Post("test", [&] { ran = true; });
    queue.Clear();
    EXPECT_EQ(queue.Drain(), 0u);
    EXPECT_FALSE(ran);
}

TEST(MainThreadQueue, TheRuntimeRunsWorkFromAWorkerAtTheStartOfTheNextFrameBeforeAnyHook) {
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "test.Recorder", "label": "a"}]}]})"));
    world.Step();
    Journal().clear();

    // The worker holds its own shared pointer to the queue and does not touch the runtime.
    std::thread worker([queue = world.runtime().mainThreadQueue()] {
        queue->Post("worker", [] { Journal().push_back("work"); });
    });
    // After the join the post has certainly happened, so an empty journal means the work is
    // waiting, not that it is still to come.
    worker.join();
    EXPECT_TRUE(Journal().empty()) << "nothing runs off the frame";
    world.Step();
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"work", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(MainThreadQueue, AWorkerMayPostAfterTheRuntimeHasGone) {
    std::shared_ptr<MainThreadQueue> queue;
    bool ran = false;
    {
        engine::testing::World world;
        queue = world.runtime().mainThreadQueue();
        // Never drained: the world ends with this block. The flag it refers to is declared
        // outside, as is the queue pointer.
        queue->Post("before the end", [&] { ran = true; });
    }
    std::thread late([&] { queue->Post("after the end", [&] { ran = true; }); });
    late.join();
    EXPECT_FALSE(ran) << "work left at the runtime's end is dropped";
    EXPECT_EQ(queue->Pending(), 1u) << "and later work just waits, harmlessly";
}

}  // namespace
