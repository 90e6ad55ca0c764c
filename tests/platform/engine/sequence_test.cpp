/*
 * Checks how coroutine sequences started on a component wait, nest, stop and fail. Small
 * coroutines write lines to a journal through the component they run on. A test starts them, steps
 * the engine by frames of known length and compares the lines, or their number, with what those
 * frames should allow. The first step already runs inside StartSequence, so expected counts are
 * one higher than the number of waits that ended. Stopping is tested through deactivation,
 * destruction, StopAllSequences and exceptions, with runningSequenceCount as a second witness.
 */
#include "platform/engine/sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine_test_support.h"

namespace engine::enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A component that owns sequences and writes what they do; it has no hooks of its own, so the
// journal holds only the sequences' lines.
class Owner : public Component {
  public:
    explicit Owner(Journal& journal) : journal_(&journal) {}
    void Note(const std::string& line) { journal_->push_back(line); }

  private:
    // Held by address, so the journal has to outlive the component and any sequence that still
    // calls Note.
    Journal* journal_;
};

class SequenceTest : public EngineTest {
  protected:
    // Each call makes a new object, even under the same name, so a test that loops gets a fresh
    // owner per pass.
    Owner& MakeOwner(const std::string& name = "Owner") {
        return scene.CreateObject(name).AddComponent<Owner>(journal);
    }
};

// ---------------------------------------------------------------- when waits end

enum class WaitKind { Seconds, Realtime, Frame };

// Reports the frame in which the wait ended by writing through the pointer, so the caller's
// variable must live until then. Callers start it at 0 and read 0 as "still waiting".
Sequence WaitOnce(WaitKind kind, double seconds, std::uint64_t* resumedAt) {
    switch (kind) {
        case WaitKind::Seconds:
            co_await WaitSeconds(seconds);
            break;
        case WaitKind::Realtime:
            co_await WaitRealtime(seconds);
            break;
        case WaitKind::Frame:
            co_await NextFrame();
            break;
    }
    *resumedAt = Time::frameCount();
}

TEST_F(SequenceTest, AWaitEndsOnTheFirstFrameItsClockHasAdvancedByItsLength) {
    struct Case {
        const char* what;
        WaitKind kind;
        double seconds;
        float timeScale;
        double frame;
        bool startInUpdate;
        std::uint64_t framesLater;
    };
    // The frame count is the length divided by the clock's advance per frame, rounded up: 0.05 s
    // in 0.02 s frames passes 0.02 and 0.04 and ends at 0.06, the third frame. At half speed a 0.1
    // s frame adds 0.05 s, so 0.5 s takes 10. The float 0.3f is slightly more than 0.3 as a
    // double, so three 0.1 s frames fall just short of it; expecting 3 requires the wait to
    // tolerate that rounding.
    const Case cases[] = {
        {"0.5 s in 0.1 s frames", WaitKind::Seconds, 0.5, 1.0f, 0.1, false, 5},
        {"same, started in Update", WaitKind::Seconds, 0.5, 1.0f, 0.1, true, 5},
        {"0.3 s in 0.1 s frames", WaitKind::Seconds, 0.3, 1.0f, 0.1, false, 3},
        {"0.3f, as game code writes it", WaitKind::Seconds, 0.3f, 1.0f, 0.1, false, 3},
        {"0.7f of real time", WaitKind::Realtime, 0.7f, 1.0f, 0.1, false, 7},
        {"0.05 s in 0.02 s frames", WaitKind::Seconds, 0.05, 1.0f, 0.02, false, 3},
        {"zero still waits a frame", WaitKind::Seconds, 0.0, 1.0f, 0.1, true, 1},
        {"scaled time at half speed", WaitKind::Seconds, 0.5, 0.5f, 0.1, false, 10},
        {"real time ignores the scale", WaitKind::Realtime, 0.5, 0.5f, 0.1, false, 5},
        {"6.5 s countdown at 0.001", WaitKind::Realtime, 6.5, 0.001f, 1.0 / 60.0, false, 390},
        {"next frame", WaitKind::Frame, 0.0, 1.0f, 0.1, false, 1},
        {"next frame, started in Update", WaitKind::Frame, 0.0, 1.0f, 0.1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case keeps the time scale and clock readings of one row out of the
        // next.
        Engine local({});
        local.clocks().SetTimeScale(c.timeScale);
        Owner& owner = local.CreateEmptyScene("t").CreateObject("O").AddComponent<Owner>(journal);
        Probe& starter = local.activeScene()->CreateObject("S").AddComponent<Probe>(journal, "S");
        local.Frame(c.frame);  // clocks are not at zero when the wait begins
        std::uint64_t startedAt = 0;
        std::uint64_t resumedAt = 0;
        // The frame number is taken before the sequence starts, because the first step runs within
        // StartSequence. One frame has already run, so startedAt is no longer 0 afterwards, which
        // the Update hook uses as its "already started" mark.
        const auto start = [&] {
            startedAt = local.frameCount();
            owner.StartSequence(WaitOnce(c.kind, c.seconds, &resumedAt));
        };
        if (c.startInUpdate) {
            // Update comes again in later frames; without the startedAt test each of them would
            // start another wait and move the starting point.
            starter.react = [&](const std::string& hook) {
                if (hook == "Update" && startedAt == 0) start();
            };
            // The sequence starts in the middle of this frame. The table expects the same counts
            // as for a start between frames, so this frame's own time must not count towards the
            // wait.
            local.Frame(c.frame);
        } else {
            start();
        }
        // The limit turns a wait that never ends into a failure instead of a hang: resumedAt stays
        // 0 and the unsigned subtraction below wraps to a huge number. It must stay above the
        // longest case, 390 frames.
        for (int i = 0; i < 1000 && resumedAt == 0; ++i) local.Frame(c.frame);
        EXPECT_EQ(resumedAt - startedAt, c.framesLater);
    }
}

TEST_F(SequenceTest, ScaledWaitDoesNotEndOnRealTimeAlone) {
    Owner& owner = MakeOwner();
    Time::SetTimeScale(0.001f);
    std::uint64_t resumedAt = 0;
    owner.StartSequence(WaitOnce(WaitKind::Seconds, 1.0, &resumedAt));
    Frames(6000);  // 100 s of real time, 0.1 s of game time
    EXPECT_EQ(resumedAt, 0u);
    Time::SetTimeScale(1.0f);
    Frames(53);  // 0.1 + 0.883 s of game time
    EXPECT_EQ(resumedAt, 0u);
    // After 54 frames game time is 0.1 + 0.9 s, right on the limit where rounding decides. The
    // second frame brings it to about 1.017 s, clearly past it.
    Frames(2);
    EXPECT_NE(resumedAt, 0u);
}

// ---------------------------------------------------------------- running and stopping

Sequence TwoSteps(Owner& owner) {
    owner.Note("first step");
    co_await WaitSeconds(0.1);
    owner.Note("second step");
}

// Notes before it waits, so n finished waits give n + 1 lines. It has no end of its own and runs
// until it is stopped. The tag is taken by value because the coroutine outlives the call: a
// reference to the temporary string made from a literal would dangle after the first wait.
Sequence Ticker(Owner& owner, std::string tag, double every) {
    for (;;) {
        owner.Note(tag);
        co_await WaitSeconds(every);
    }
}

TEST_F(SequenceTest, FirstStepRunsAtOnceAsPartOfTheCaller) {
    Owner& owner = MakeOwner();
    owner.StartSequence(TwoSteps(owner));
    EXPECT_THAT(journal, ElementsAre("first step"));
    EXPECT_EQ(engine.runningSequenceCount(), 1u);
    Frames(1, 0.1);
    EXPECT_THAT(journal, ElementsAre("first step", "second step"));
    EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

// TwoSteps is called before StartSequence can refuse, yet its first line must not appear. The body
// therefore may not begin when the coroutine is created, only when it is accepted.
TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefusedAndLogged) {
    Owner& owner = MakeOwner();
    owner.gameObject().SetActive(false);
    owner.StartSequence(TwoSteps(owner));
    Frames(3, 0.1);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_TRUE(LogHas("inactive"));
}

TEST_F(SequenceTest, DeactivatingTheOwnersObjectOrAParentStopsItForGood) {
    for (bool viaParent : {false, true}) {
        SCOPED_TRACE(viaParent);
        journal.clear();
        GameObject& parent = scene.CreateObject("Parent");
        Owner& owner = scene.CreateObject("O", &parent.transform()).AddComponent<Owner>(journal);
        owner.StartSequence(Ticker(owner, "tick", 0.1));
        Frames(2, 0.1);
        // One line from the start and one from each of the two frames.
        EXPECT_EQ(CountOf(journal, "tick"), 3);

        GameObject& off = viaParent ? parent : owner.gameObject();
        off.SetActive(false);
        // Checked before another frame runs: the sequence has to be gone by the time SetActive
        // returns.
        EXPECT_EQ(engine.runningSequenceCount(), 0u);
        Frames(3, 0.1);
        off.SetActive(true);
        Frames(3, 0.1);
        EXPECT_EQ(CountOf(journal, "tick"), 3) << "reactivation does not bring it back";
    }
}

// With inFirstStep the object goes inactive while StartSequence is still on the stack; otherwise
// it happens when a frame resumes the sequence.
Sequence SwitchesItsObjectOff(Owner& owner, bool inFirstStep) {
    if (!inFirstStep) co_await NextFrame();
    owner.gameObject().SetActive(false);
    // Deactivation does not cut off the step that is running, so this line is still expected.
    owner.Note("up to its wait");
    co_await NextFrame();
    owner.Note("past its wait");
}

// Finishes without waiting again after the deactivation, so the next thing that could run is the
// parent's code after its co_await.
Sequence ChildSwitchesOff(Owner& owner) {
    co_await NextFrame();
    owner.gameObject().SetActive(false);
    owner.Note("child ends");
}

Sequence ParentOfSwitcher(Owner& owner) {
    co_await ChildSwitchesOff(owner);
    owner.Note("parent goes on");
    co_await NextFrame();
    owner.Note("past its wait");
}

TEST_F(SequenceTest, SequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    // Variant 0 deactivates in the first step, 1 in a resumed step and 2 inside an awaited child.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        journal.clear();
        Owner& owner = MakeOwner();
        if (variant < 2)
            owner.StartSequence(SwitchesItsObjectOff(owner, variant == 0));
        else
            owner.StartSequence(ParentOfSwitcher(owner));
        Frames(2);
        owner.gameObject().SetActive(true);
        Frames(3);
        EXPECT_EQ(CountOf(journal, "past its wait"), 0);
        EXPECT_EQ(CountOf(journal, "parent goes on"), 0) << "a stopped child ends its parent";
        // The single line is "up to its wait" or, for the child variant, "child ends".
        EXPECT_EQ(journal.size(), 1u);
        EXPECT_EQ(engine.runningSequenceCount(), 0u);
    }
}

TEST_F(SequenceTest, DestroyingTheOwnerStopsItsSequences) {
    // Resuming after the owner is gone would touch freed memory (ASan builds catch it).
    Owner& owner = MakeOwner();
    owner.StartSequence(Ticker(owner, "tick", 0.1));
    Frames(1, 0.1);
    engine.Destroy(owner.gameObject());
    Frames(4, 0.1);
    // The frame that ends with the destruction still runs it once.
    EXPECT_EQ(CountOf(journal, "tick"), 3);
    EXPECT_EQ(engine.runningSequenceCount(), 0u);

    // Here just the component is destroyed and its object stays. The two lines are the one from
    // the start and the one from the frame in which the destruction takes effect.
    Owner& component = MakeOwner("Keeps its object");
    component.StartSequence(Ticker(component, "tock", 0.1));
    engine.Destroy(component);
    Frames(4, 0.1);
    EXPECT_EQ(CountOf(journal, "tock"), 2);
}

TEST_F(SequenceTest, DisablingOnlyTheComponentKeepsItsSequencesRunning) {
    Owner& owner = MakeOwner();
    owner.StartSequence(Ticker(owner, "tick", 0.1));
    owner.SetEnabled(false);
    Frames(3, 0.1);
    // One line at the start plus three frames; deactivating the object, by contrast, would have
    // ended the sequence.
    EXPECT_EQ(CountOf(journal, "tick"), 4);
}

Sequence Inner(Owner& owner, std::string tag, double wait) {
    owner.Note(tag + " begins");
    co_await WaitSeconds(wait);
    owner.Note(tag + " ends");
}

Sequence Middle(Owner& owner) {
    owner.Note("middle begins");
    co_await Inner(owner, "inner", 0.2);
    co_await Inner(owner, "second inner", 0.1);
    owner.Note("middle ends");
}

Sequence Outer(Owner& owner) {
    co_await Middle(owner);
    co_await NextFrame();
    owner.Note("outer ends");
}

TEST_F(SequenceTest, AwaitedSequencesRunInsideTheirParent) {
    Owner& owner = MakeOwner();
    owner.StartSequence(Outer(owner));
    EXPECT_THAT(Take(), ElementsAre("middle begins", "inner begins"));
    EXPECT_EQ(engine.runningSequenceCount(), 1u) << "a child is part of its parent";
    // One entry per 0.1 s frame. Inner's 0.2 s wait ends in the second, and its parent goes on in
    // that same frame, starting the second inner. That one ends in the third, where Middle
    // finishes and Outer reaches NextFrame, which gives the fourth. Handing control back to a
    // parent costs no frame; the last entry shows that nothing runs on.
    const Journal expected[] = {
        {},
        {"inner ends", "second inner begins"},
        {"second inner ends", "middle ends"},
        {"outer ends"},
        {},
    };
    for (const Journal& frame : expected) {
        engine.Frame(0.1);
        EXPECT_EQ(Take(), frame) << "frame " << engine.frameCount();
    }
    EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(SequenceTest, SequencesOfOneOwnerRunSideBySideAndStopTogether) {
    Owner& owner = MakeOwner();
    owner.StartSequence(Ticker(owner, "fast", 0.1));
    owner.StartSequence(Ticker(owner, "slow", 0.3));
    Frames(6, 0.1);
    EXPECT_EQ(CountOf(journal, "fast"), 7);
    // Lines at the start, at 0.3 s and at 0.6 s.
    EXPECT_EQ(CountOf(journal, "slow"), 3);
    EXPECT_EQ(engine.runningSequenceCount(), 2u);

    owner.StopAllSequences();
    Frames(6, 0.1);
    EXPECT_EQ(CountOf(journal, "fast"), 7);
    EXPECT_EQ(CountOf(journal, "slow"), 3);
}

// The flag chooses between throwing inside StartSequence and throwing when a frame resumes it. The
// message is a copy, since it is still needed after the wait.
Sequence Throws(std::string message, bool atOnce) {
    if (!atOnce) co_await WaitSeconds(0.1);
    throw std::runtime_error(message);
}

// Has no try block, so the child's exception leaves through the co_await and ends this sequence
// too.
Sequence AwaitsAThrower(Owner& owner) {
    co_await Throws("inner part failed", false);
    owner.Note("after the failed child");
}

TEST_F(SequenceTest, AnExceptionEndsOnlyItsOwnSequenceAndIsLogged) {
    Owner& owner = MakeOwner();
    owner.StartSequence(Ticker(owner, "tick", 0.1));
    owner.StartSequence(Throws("failed at once", true));
    owner.StartSequence(Throws("failed later", false));
    owner.StartSequence(AwaitsAThrower(owner));
    EXPECT_TRUE(LogHas("failed at once"));
    Frames(3, 0.1);
    EXPECT_TRUE(LogHas("failed later"));
    EXPECT_TRUE(LogHas("inner part failed"));
    EXPECT_EQ(CountOf(journal, "after the failed child"), 0);
    EXPECT_EQ(CountOf(journal, "tick"), 4);
    // The ticker is the one left; the three failing sequences no longer count as running.
    EXPECT_EQ(engine.runningSequenceCount(), 1u);
}

}  // namespace
}  // namespace engine::enginetest
