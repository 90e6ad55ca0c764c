#include "platform/engine/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine_test_support.h"

namespace engine::enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Lives in a coroutine frame; its destructor shows that the frame was freed.
struct FrameGuard {
    Journal* journal;
    std::string tag;
    ~FrameGuard() { journal->push_back(tag + " frame freed"); }
};

// A component with asynchronous member operations, as asset loading code has them. After a
// resume every line touches the component, so resuming a destroyed one is caught by ASan.
class Loader : public Component {
  public:
    explicit Loader(Journal& journal) : journal_(&journal) {}

    Task<> LoadInto(Task<int> pending) {
        FrameGuard guard{journal_, "load"};
        try {
            value = co_await pending;
            journal_->push_back("got " + std::to_string(value));
        } catch (const std::exception& e) {
            journal_->push_back(std::string("caught ") + e.what());
        }
    }
    Task<> LoadWithoutCatching(Task<int> pending) { value = co_await pending; }

    TaskCompletionSource<int> ownSource;
    int value = 0;

  private:
    Journal* journal_;
};

Task<int> Twice(Task<int> pending) {
    co_return 2 * co_await pending;
}

// Not a member of any component: it has no owner to outlive.
Task<> AwaitAndReport(Task<> inner, Journal* journal) {
    FrameGuard guard{journal, "outer"};
    try {
        co_await inner;
        journal->push_back("inner finished");
    } catch (const std::exception& e) {
        journal->push_back(std::string("inner ") + e.what());
    }
}

class TaskTest : public EngineTest {
  protected:
    Loader& loader = scene.CreateObject("L").AddComponent<Loader>(journal);
};

TEST_F(TaskTest, AwaitingCoroutineResumesBetweenFramesAfterSetResult) {
    TaskCompletionSource<int> source;
    Task<> task = loader.LoadInto(Twice(source.GetTask()));
    engine.Frame(0.01);
    EXPECT_FALSE(task.IsDone());

    source.SetResult(7);
    EXPECT_THAT(journal, Not(Contains("got 14"))) << "not resumed inside SetResult";
    engine.Frame(0.01);
    EXPECT_THAT(journal, ElementsAre("got 14", "load frame freed"));
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Failed());

    // A task that is already complete is not waited for.
    TaskCompletionSource<int> done;
    done.SetResult(5);
    journal.clear();
    Task<> immediate = loader.LoadInto(done.GetTask());
    EXPECT_THAT(journal, ElementsAre("got 5", "load frame freed"));
    EXPECT_TRUE(immediate.IsDone());
}

TEST_F(TaskTest, SetErrorRethrowsAtTheAwait) {
    TaskCompletionSource<int> source;
    Task<> task = loader.LoadInto(source.GetTask());
    source.SetError("file not found: cars/red.json");
    source.SetResult(1);  // a finished source stays as it finished
    engine.Frame(0.01);
    EXPECT_THAT(journal, ElementsAre("caught file not found: cars/red.json", "load frame freed"));
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Failed()) << "the coroutine handled it";
    EXPECT_FALSE(LogHas("nobody awaited")) << "an awaited error is not reported again";
}

TEST_F(TaskTest, AnErrorNobodyAwaitsReachesTheEngineLog) {
    {
        TaskCompletionSource<int> source;
        loader.LoadWithoutCatching(source.GetTask());  // the task itself is dropped
        source.SetError("disk on fire");
        engine.Frame(0.01);
    }
    EXPECT_TRUE(LogHas("nobody awaited it: disk on fire"));

    {
        TaskCompletionSource<> alone;
        alone.SetError("never awaited");
    }
    EXPECT_TRUE(LogHas("never awaited"));

    {
        TaskCompletionSource<> looked;
        looked.SetError("read by its owner");
        EXPECT_EQ(looked.GetTask().ErrorMessage(), "read by its owner");
    }
    EXPECT_FALSE(LogHas("read by its owner"));
}

TEST_F(TaskTest, DestroyedOwnerIsNotResumedAndItsCoroutineIsFreed) {
    TaskCompletionSource<int> source;
    Task<> outer = AwaitAndReport(loader.LoadInto(source.GetTask()), &journal);
    engine.Destroy(loader.gameObject());
    engine.Frame(0.01);
    EXPECT_THAT(journal, ElementsAre()) << "still waiting";

    source.SetResult(3);
    engine.Frame(0.01);
    // The loader's frame is freed without running on; whoever awaited it hears it was cancelled.
    EXPECT_THAT(journal,
                ElementsAre("load frame freed", "inner task cancelled", "outer frame freed"));
    EXPECT_TRUE(outer.IsDone());
    EXPECT_FALSE(LogHas("cancelled")) << "cancellation is not an error";
}

TEST_F(TaskTest, EngineShutdownFreesCoroutinesThatStillWait) {
    // LSan in the sanitizer build reports the frames if they leak; the guards show it anyway.
    Journal frames;
    TaskCompletionSource<int> outlivesTheEngine;
    {
        Engine local({});
        Scene& s = local.CreateEmptyScene("t");
        Loader& a = s.CreateObject("A").AddComponent<Loader>(frames);
        Loader& b = s.CreateObject("B").AddComponent<Loader>(frames);
        Task<> chained = AwaitAndReport(a.LoadInto(outlivesTheEngine.GetTask()), &frames);
        b.LoadInto(b.ownSource.GetTask());  // its source dies with the component
        Loader& c = s.CreateObject("C").AddComponent<Loader>(frames);
        c.LoadInto(c.ownSource.GetTask());
        local.Destroy(c.gameObject());  // gone long before the engine, its wait never ends
        local.Frame(0.01);
        local.Frame(0.01);
        EXPECT_THAT(frames, ElementsAre());
    }
    EXPECT_EQ(CountOf(frames, "load frame freed"), 3);
    EXPECT_EQ(CountOf(frames, "outer frame freed"), 1);
    outlivesTheEngine.SetResult(1);  // nobody is left to resume
    EXPECT_THAT(frames, Not(Contains("got 1")));
}

}  // namespace
}  // namespace engine::enginetest
