/*
 * Pins down which hooks a component receives and in what order, from creation through enabling,
 * frames and destruction to engine shutdown. Probes write each hook into a shared journal; a test
 * performs a step, then takes the journal and compares it with the exact expected list. Taking
 * also empties it, so each comparison covers only what happened since the last one. A probe's
 * react callback lets a test act from inside a hook, such as destroying or adding objects in the
 * middle of an update. Most frames last 0.02 s, which gives one fixed step.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "platform/engine/sequence.h"
#include "platform/engine/task.h"

namespace engine::enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationStartOnceBeforeTheFirstUpdate) {
    // Both creation hooks run inside this call, before any frame, while Start waits for the first
    // frame.
    MakeProbe("A");
    MakeProbe("B");
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));

    engine.Frame(0.02);  // exactly one fixed step
    EXPECT_THAT(Take(), ElementsAre("A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate",
                                    "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
    engine.Frame(0.02);
    EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                    "A.LateUpdate", "B.LateUpdate"));
}

// What one frame does, in order, when every kind of work is due in it.
engine::Sequence NoteAfterNextFrame(Probe& owner) {
    // The part before this wait runs without a note, so the journal shows only where in the frame
    // a waiting sequence resumes.
    co_await NextFrame();
    owner.Note("sequence");
}

// The task is taken by value so that the coroutine keeps its own handle while suspended. The probe
// is only referred to and must still exist when the task completes.
engine::Task<> NoteWhenDone(Probe& owner, Task<> pending) {
    co_await pending;
    owner.Note("continuation");
}

TEST_F(LifecycleTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
    Probe& a = MakeProbe("A");
    // Gets Awake, OnEnable and Start out of the way, so the journal taken later holds one ordinary
    // frame.
    Frames(1);
    a.StartSequence(NoteAfterNextFrame(a));
    TaskCompletionSource<> source;
    Task<> waiting = NoteWhenDone(a, source.GetTask());
    // Starts three kinds of work from a single Update. None of it may run on the spot: the posted
    // action, the continuation and the destruction all appear after LateUpdate, in that order.
    // Both notes use the probe after Destroy was called on it, which works because destruction
    // comes last.
    a.react = [&](const std::string& hook) {
        if (hook != "Update") return;
        engine.dispatcher().Post([&] { a.Note("dispatched"); });
        source.SetResult();
        engine.Destroy(a.gameObject());
    };
    Take();
    engine.Frame(0.02);
    EXPECT_THAT(Take(),
                ElementsAre("A.FixedUpdate", "A.Update", "A.sequence", "A.LateUpdate",
                            "A.dispatched", "A.continuation", "A.OnDisable", "A.OnDestroy"));
    EXPECT_TRUE(waiting.IsDone());
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndNoSecondStart) {
    Probe& a = MakeProbe("A");
    Frames(1, 0.02);
    Take();

    // OnDisable is sent during this call, as the journal is read with no frame in between.
    a.SetEnabled(false);
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable"));
    Frames(3, 0.02);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_FALSE(a.isActiveAndEnabled());

    a.SetEnabled(true);
    engine.Frame(0.02);
    // OnEnable comes again after re-enabling, but Start does not, since it already ran in the
    // first frame.
    EXPECT_THAT(Take(), ElementsAre("A.OnEnable", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

// Start is owed until the component first meets a frame while enabled. Awake and OnEnable ran at
// creation, so here only Start was held back over the two disabled frames.
TEST_F(LifecycleTest, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    Probe& a = MakeProbe("A");
    a.SetEnabled(false);
    Frames(2, 0.02);
    EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
    EXPECT_FALSE(a.started());

    a.SetEnabled(true);
    engine.Frame(0.02);
    EXPECT_THAT(Take(),
                ElementsAre("A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivationReachesChildrenAndReactivationDoesNotWakeAgain) {
    Probe& parent = MakeProbe("P");
    Probe& child = MakeProbe("C", &parent.transform());
    Probe& offChild = MakeProbe("Off", &parent.transform());
    // Switched off on its own account, so the later changes to the parent must send this child no
    // hooks.
    offChild.gameObject().SetActive(false);
    Frames(1, 0.02);
    Take();

    parent.gameObject().SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("P.OnDisable", "C.OnDisable"));
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    // The child's own flag stays set while its parent is off; that is what lets it come back with
    // the parent.
    EXPECT_TRUE(child.gameObject().activeSelf());
    Frames(2, 0.02);
    EXPECT_THAT(Take(), IsEmpty());

    parent.gameObject().SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("P.OnEnable", "C.OnEnable"));
    engine.Frame(0.02);
    // The child that was switched off itself stays off, and nobody starts a second time.
    EXPECT_THAT(Take(), ElementsAre("P.FixedUpdate", "C.FixedUpdate", "P.Update", "C.Update",
                                    "P.LateUpdate", "C.LateUpdate"));
    EXPECT_FALSE(offChild.gameObject().activeInHierarchy());

    // Moving an object under an inactive parent switches it off too, and back on when moved out.
    Probe& mover = MakeProbe("M");
    Take();
    mover.transform().SetParent(&offChild.transform());
    mover.transform().SetParent(nullptr);
    EXPECT_THAT(Take(), ElementsAre("M.OnDisable", "M.OnEnable"));
}

// Adding a component to an inactive object sends no hooks at all; they are made up for on
// activation, parent before child. The disabled component still gets Awake then, but neither
// OnEnable nor Start.
TEST_F(LifecycleTest, ObjectCreatedInactiveWakesWhenFirstActivated) {
    GameObject& parent = scene.CreateObject("P");
    parent.SetActive(false);
    Probe& a = AddProbe(parent, "A");
    AddProbe(parent, "Disabled").SetEnabled(false);
    Probe& child = MakeProbe("C", &parent.transform());
    Frames(2);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_FALSE(a.awoken());
    EXPECT_FALSE(child.awoken());

    parent.SetActive(true);
    EXPECT_THAT(Take(),
                ElementsAre("A.Awake", "A.OnEnable", "Disabled.Awake", "C.Awake", "C.OnEnable"));
    engine.Frame(0.02);
    EXPECT_THAT(Take(), ElementsAre("A.Start", "C.Start", "A.FixedUpdate", "C.FixedUpdate",
                                    "A.Update", "C.Update", "A.LateUpdate", "C.LateUpdate"));
}

// OnDestroy pairs with Awake: a component that was never woken is removed without a hook, though
// its object still leaves the scene.
TEST_F(LifecycleTest, ComponentOfAnObjectThatNeverWokeGetsNoOnDestroy) {
    GameObject& object = scene.CreateObject("P");
    object.SetActive(false);
    AddProbe(object, "A");
    engine.Destroy(object);
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    Probe& killer = MakeProbe("K");
    Probe& victim = MakeProbe("V");
    Probe& child = MakeProbe("VC", &victim.transform());
    Ref<GameObject> victimRef(&victim.gameObject());
    Ref<Probe> childRef(&child);
    Frames(1, 0.01);
    Take();

    killer.react = [&](const std::string& hook) {
        if (hook != "Update") return;
        engine.Destroy(victim.gameObject());
        // Still whole for the rest of this frame.
        EXPECT_TRUE(victimRef);
        EXPECT_TRUE(victim.gameObject().destroyRequested());
        // Writing to the transform after the request shows that the object can still be used until
        // the frame ends.
        victim.transform().SetLocalPosition({1, 2, 3});
    };
    engine.Frame(0.01);
    const Journal frame = Take();
    EXPECT_THAT(OnlyHook(frame, "LateUpdate"),
                ElementsAre("K.LateUpdate", "V.LateUpdate", "VC.LateUpdate"));
    // Only the order within each object is checked, not whether the parent or the child goes
    // first.
    for (const char* name : {"V", "VC"}) {
        const std::string disable = std::string(name) + ".OnDisable";
        const std::string destroy = std::string(name) + ".OnDestroy";
        const auto d = std::find(frame.begin(), frame.end(), disable);
        const auto x = std::find(frame.begin(), frame.end(), destroy);
        ASSERT_NE(d, frame.end()) << name;
        ASSERT_NE(x, frame.end()) << name;
        EXPECT_LT(d, x) << name << ": OnDisable comes before OnDestroy";
        // The iterators come from the same vector, so comparing them compares positions: the
        // disabling must follow the killer's LateUpdate.
        EXPECT_GT(d, std::find(frame.begin(), frame.end(), "K.LateUpdate"));
    }
    EXPECT_FALSE(victimRef);
    // The child was never named in a Destroy call; it goes because its parent does, leaving the
    // killer as the one remaining object.
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.objectCount(), 1u);

    // The callback refers to the victim, which no longer exists, so it has to be removed before
    // the next Update.
    killer.react = nullptr;
    engine.Frame(0.01);
    EXPECT_THAT(Take(), ElementsAre("K.Update", "K.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Probe& keep = MakeProbe("Keep");
    Probe& gone = AddProbe(keep.gameObject(), "Gone");
    Ref<Probe> goneRef(&gone);
    Frames(1, 0.02);
    Take();

    engine.Destroy(gone);
    engine.Destroy(gone);  // asking twice destroys once
    engine.Frame(0.02);
    // The component still receives the whole frame after the request; its OnDisable and OnDestroy
    // come at the end.
    EXPECT_THAT(Take(), ElementsAre("Keep.FixedUpdate", "Gone.FixedUpdate", "Keep.Update",
                                    "Gone.Update", "Keep.LateUpdate", "Gone.LateUpdate",
                                    "Gone.OnDisable", "Gone.OnDestroy"));
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(keep.gameObject().GetComponents<Probe>().size(), 1u);
    engine.Frame(0.02);
    EXPECT_THAT(Take(), ElementsAre("Keep.FixedUpdate", "Keep.Update", "Keep.LateUpdate"));
}

// The second object is asked for while the first is already being destroyed, and one frame must
// finish both. Requests added during the destruction pass are therefore handled before the frame
// ends.
TEST_F(LifecycleTest, OnDestroyMayDestroyMoreInTheSameFrame) {
    Probe& first = MakeProbe("First");
    Probe& second = MakeProbe("Second");
    Ref<Probe> secondRef(&second);
    first.react = [&](const std::string& hook) {
        if (hook == "OnDestroy") engine.Destroy(second.gameObject());
    };
    Frames(1);
    engine.Destroy(first.gameObject());
    Frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    Probe& spawner = MakeProbe("S");
    GameObject& host = scene.CreateObject("Host");
    Frames(1, 0.02);
    Take();

    spawner.react = [&](const std::string& hook) {
        // Adds a component to another object while updates are under way. Awake and OnEnable run
        // inside this call, but Start and the frame hooks wait, so the new probe is missing from
        // the rest of this frame.
        if (hook == "Update") AddProbe(host, "New");
    };
    engine.Frame(0.02);
    // Without this the next Update would add a second probe.
    spawner.react = nullptr;
    EXPECT_THAT(Take(), ElementsAre("S.FixedUpdate", "S.Update", "New.Awake", "New.OnEnable",
                                    "S.LateUpdate"));

    engine.Frame(0.02);
    EXPECT_THAT(Take(), ElementsAre("New.Start", "S.FixedUpdate", "New.FixedUpdate", "S.Update",
                                    "New.Update", "S.LateUpdate", "New.LateUpdate"));
}

TEST_F(LifecycleTest, EngineShutdownDisablesAndDestroysWhatIsLeft) {
    // Declared outside the inner block because the engine's destructor still writes to it.
    Journal shutdown;
    {
        Engine local({});
        Scene& s = local.CreateEmptyScene("t");
        GameObject& kept = s.CreateObject("Kept");
        kept.AddComponent<Probe>(shutdown, "Kept");
        // Puts one object in the persistent scene and leaves the other in the ordinary one, so
        // shutdown has to clear both.
        local.DontDestroyOnLoad(kept);
        s.CreateObject("Plain").AddComponent<Probe>(shutdown, "Plain");
        local.Frame(0.01);
        shutdown.clear();
    }
    EXPECT_EQ(CountOf(shutdown, "Plain.OnDestroy"), 1);
    EXPECT_EQ(CountOf(shutdown, "Kept.OnDestroy"), 1);
    EXPECT_EQ(CountOf(shutdown, "Plain.OnDisable"), 1);
}

// Engines nest: when the inner one is destroyed, the one created before it becomes current again.
TEST(EngineLifetimeTest, CurrentEngineIsTheInnermostOneStillRunning) {
    Engine outer({});
    {
        Engine middle({});
        {
            Engine inner({});
            EXPECT_EQ(Engine::TryCurrent(), &inner);
        }
        EXPECT_EQ(Engine::TryCurrent(), &middle);
    }
    EXPECT_EQ(Engine::TryCurrent(), &outer);
}

}  // namespace
}  // namespace engine::enginetest
