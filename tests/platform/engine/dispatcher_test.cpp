/*
 * Checks how actions queued with Post run when the engine steps a frame. Each test posts lambdas
 * to the engine's dispatcher, calls Frame on the test's own thread, and then looks at what ran and
 * in which order. The lambdas capture locals by reference, so those locals have to outlive the
 * frame that runs them. Between them the tests cover posting from other threads, actions tied to a
 * destroyed target, and actions that post further actions.
 */
#include "platform/engine/dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "engine_test_support.h"

namespace engine::enginetest {
namespace {

using DispatcherTest = EngineTest;

// The order is checked per posting thread only: each thread's numbers must come back as 0 to 199,
// while the interleaving between threads is left open.
TEST_F(DispatcherTest, ActionsPostedFromManyThreadsRunOnTheNextFrameOnTheMainThread) {
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    // Written only on the main thread, by the actions themselves.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                engine.dispatcher().Post([&, t, i] {
                    seen[static_cast<size_t>(t)].push_back(i);
                    ranOn.push_back(std::this_thread::get_id());
                });
        });
    // Joining first means all 8 * 200 = 1600 posts have finished, so the exact counts after a
    // single frame hold.
    for (auto& thread : threads) thread.join();

    EXPECT_FALSE(engine.dispatcher().Empty());
    EXPECT_TRUE(ranOn.empty()) << "nothing runs before the frame";
    engine.Frame(0.01);
    ASSERT_EQ(ranOn.size(), static_cast<size_t>(kThreads * kEach));
    for (const std::thread::id& id : ranOn) ASSERT_EQ(id, std::this_thread::get_id());
    for (const auto& fromOneThread : seen) {
        ASSERT_EQ(fromOneThread.size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(fromOneThread[static_cast<size_t>(i)], i);
    }
    EXPECT_TRUE(engine.dispatcher().Empty());
}

TEST_F(DispatcherTest, ActionBoundToADestroyedTargetIsSkipped) {
    Probe& gone = MakeProbe("Gone");
    Probe& kept = MakeProbe("Kept");
    int ran = 0;
    engine.dispatcher().Post(gone, [&] { gone.Note("posted"); });
    engine.dispatcher().Post(gone.gameObject(), [&] { gone.Note("posted to its object"); });
    engine.dispatcher().Post(kept, [&] { ++ran; });
    engine.dispatcher().Post([&] { ++ran; });
    engine.Destroy(gone.gameObject());
    // The target has to be gone before the frame drains the queue; both of its lambdas refer to
    // the destroyed probe.
    engine.FlushDestroys();
    engine.Frame(0.01);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(CountOf(journal, "Gone.posted"), 0);
    EXPECT_EQ(CountOf(journal, "Gone.posted to its object"), 0);
}

// Action 3 is posted while 2 is already waiting, so it queues behind it and the result is 1, 2, 3,
// 4.
TEST_F(DispatcherTest, ActionsPostedByActionsRunInTheSameDrain) {
    std::vector<int> order;
    engine.dispatcher().Post([&] {
        order.push_back(1);
        engine.dispatcher().Post([&] {
            order.push_back(3);
            engine.dispatcher().Post([&] { order.push_back(4); });
        });
    });
    engine.dispatcher().Post([&] { order.push_back(2); });
    engine.Frame(0.01);
    EXPECT_THAT(order, ::testing::ElementsAre(1, 2, 3, 4));
}

TEST_F(DispatcherTest, ActionThatKeepsRepostingItselfDoesNotHoldUpTheFrame) {
    int runs = 0;
    // The lambda refers to the function that holds it, so every run queues another. Draining until
    // empty would never return; how many runs fit in a frame is left open.
    std::function<void()> again = [&] {
        ++runs;
        engine.dispatcher().Post(again);
    };
    engine.dispatcher().Post(again);
    engine.Frame(0.01);
    const int firstFrame = runs;
    EXPECT_GT(firstFrame, 0);
    engine.Frame(0.01);
    EXPECT_GT(runs, firstFrame) << "what was left runs on the next frame";
}

}  // namespace
}  // namespace engine::enginetest
