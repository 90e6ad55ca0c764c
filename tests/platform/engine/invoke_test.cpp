/*
 * Exercises delayed calls made by operation name through Invoke, and their removal through
 * CancelInvoke. A small component registers its operations, records when and how often they run,
 * and the tests step frames of 0.1 s past the delays to see which calls arrive. Time is counted in
 * scaled seconds. Bad names, destroyed targets and unregistered component types must leave
 * everything else running.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_test_support.h"
#include "platform/assets/registry.h"

namespace engine::enginetest {
namespace {

// Delayed calls find their operation by name in the registry, as the game's calls do.
class EngineInvokeTarget : public Component {
  public:
    void Fire() {
        firedAt.push_back(Time::frameCount());
        if (counter) ++*counter;
        // Asks for the next call from inside the running one, which is how the repeat test checks
        // that a new request waits for a later frame.
        if (repeat) Invoke("Fire", 0.1f);
    }
    void Other() { ++others; }
    void SetLevel(int value) { level = value; }

    std::vector<std::uint64_t> firedAt;
    // Points at a count outside the component, so a test can still read it after the component is
    // destroyed.
    int* counter = nullptr;
    bool repeat = false;
    int others = 0;
    int level = 0;
};

// Invoke finds these methods by the strings given here. SetLevel is registered although it takes
// an argument, so that a test can show a delay refuses it.
STUNTDRIVE_REGISTER_COMPONENT(EngineInvokeTarget, [](TypeInfo<EngineInvokeTarget>& t) {
    t.Operation("Fire", &EngineInvokeTarget::Fire)
        .Operation("Other", &EngineInvokeTarget::Other)
        .Operation("SetLevel", &EngineInvokeTarget::SetLevel);
});

class InvokeTest : public EngineTest {
  protected:
    EngineInvokeTarget& target = scene.CreateObject("T").AddComponent<EngineInvokeTarget>();
};

TEST_F(InvokeTest, CallRunsOnceItsDelayHasPassedInScaledTime) {
    struct Case {
        float timeScale;
        std::uint64_t frame;  // of 0.1 s each
    };
    // A frame adds 0.1 s times the scale. At 0.5 that is 0.05 s, so a 0.5 s delay is due in frame
    // 10; at 2.0 two frames give 0.4 s and the third gives 0.6 s, so it is due in frame 3.
    for (const Case& c : {Case{1.0f, 5}, Case{0.5f, 10}, Case{2.0f, 3}}) {
        SCOPED_TRACE(c.timeScale);
        // A fresh engine per case starts the frame count again, so firedAt can be compared
        // directly with the case's frame number.
        Engine local({});
        auto& t = local.CreateEmptyScene("t").CreateObject("T").AddComponent<EngineInvokeTarget>();
        local.clocks().SetTimeScale(c.timeScale);
        t.Invoke("Fire", 0.5f);
        for (std::uint64_t frame = 1; frame < c.frame; ++frame) {
            local.Frame(0.1);
            EXPECT_TRUE(t.IsInvoking("Fire")) << frame;
        }
        // The first of these five frames is the due one; the other four show that the call does
        // not repeat.
        for (int i = 0; i < 5; ++i) local.Frame(0.1);
        EXPECT_THAT(t.firedAt, ::testing::ElementsAre(c.frame));
        EXPECT_FALSE(t.IsInvoking("Fire"));
    }
}

TEST_F(InvokeTest, CancelInvokeByNameOrAll) {
    target.Invoke("Fire", 0.2f);
    target.Invoke("Other", 0.2f);
    target.CancelInvoke("Fire");
    EXPECT_FALSE(target.IsInvoking("Fire"));
    EXPECT_TRUE(target.IsInvoking("Other"));
    Frames(3, 0.1);
    EXPECT_TRUE(target.firedAt.empty());
    EXPECT_EQ(target.others, 1);

    target.Invoke("Fire", 0.2f);
    target.Invoke("Other", 0.3f);
    target.CancelInvoke();
    EXPECT_FALSE(target.IsInvoking("Fire"));
    EXPECT_FALSE(target.IsInvoking("Other"));
    Frames(5, 0.1);
    EXPECT_TRUE(target.firedAt.empty());
    EXPECT_EQ(target.others, 1);
}

TEST_F(InvokeTest, CancelReachesOnlyItsOwnTarget) {
    auto& second = scene.CreateObject("U").AddComponent<EngineInvokeTarget>();
    target.Invoke("Fire", 0.1f);
    second.Invoke("Fire", 0.1f);
    second.CancelInvoke();
    EXPECT_TRUE(target.IsInvoking("Fire"));
    Frames(2, 0.1);
    EXPECT_EQ(target.firedAt.size(), 1u);
    EXPECT_TRUE(second.firedAt.empty());
}

TEST_F(InvokeTest, CallMadeFromADelayedCallRunsLater) {
    target.repeat = true;
    target.Invoke("Fire", 0.1f);
    Frames(4, 0.1);
    EXPECT_THAT(target.firedAt, ::testing::ElementsAre(1u, 2u, 3u, 4u));
    // The fourth call has already asked for a fifth, so there is a pending call here for the
    // cancel to remove.
    target.CancelInvoke("Fire");
    Frames(3, 0.1);
    EXPECT_EQ(target.firedAt.size(), 4u);
}

TEST_F(InvokeTest, NamesThatCannotBeCalledAreLoggedAndNothingElseChanges) {
    // Unknown operations and operations that need an argument cannot be called by a delay.
    for (const char* name : {"NoSuchOperation", "SetLevel"}) {
        SCOPED_TRACE(name);
        target.Invoke(name, 0.1f);
        target.Invoke("Other", 0.1f);
        EXPECT_NO_THROW(Frames(2, 0.1));
        EXPECT_TRUE(LogHas(std::string("EngineInvokeTarget.") + name));
        EXPECT_FALSE(target.IsInvoking(name));
    }
    // One call of Other per bad name: the refused call did not hold back the one queued after it.
    EXPECT_EQ(target.others, 2);
    EXPECT_EQ(target.level, 0);
}

TEST_F(InvokeTest, DestroyedTargetIsNeverCalled) {
    int calls = 0;
    target.counter = &calls;
    target.Invoke("Fire", 0.3f);
    auto& component = scene.CreateObject("U").AddComponent<EngineInvokeTarget>();
    component.counter = &calls;
    component.Invoke("Fire", 0.3f);

    engine.Destroy(target.gameObject());
    // Destroys only the component while its object stays, unlike the line before, which destroys a
    // whole object. Both must silence the pending call.
    engine.Destroy(component);
    Frames(5, 0.1);
    EXPECT_EQ(calls, 0);
}

TEST_F(InvokeTest, UnregisteredComponentTypeIsLoggedNotCalled) {
    Probe& probe = MakeProbe("P");
    probe.Invoke("Update", 0.0f);
    Frames(1);
    EXPECT_TRUE(LogHas("Update"));
    EXPECT_EQ(CountOf(journal, "P.Update"), 1) << "only the frame's own Update";
}

}  // namespace
}  // namespace engine::enginetest
