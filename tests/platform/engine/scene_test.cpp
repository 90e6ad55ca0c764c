/*
 * Covers scene loading: when a requested load happens, what it tears down, what survives it, and
 * what a failed load leaves alone. Instead of data files, a scripted source maps file names to
 * functions that build a scene, or reports an error for names marked as broken. SetUp hands that
 * source to the engine, lists three scenes and loads the first. The tests then request loads, step
 * frames, and read the probes' journal to follow the old scene out and the new one in.
 */
#include "platform/engine/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine_test_support.h"
#include "platform/engine/sequence.h"

namespace engine::enginetest {
namespace {

using ::testing::ElementsAre;

// Scenes made by code, one builder per data file, and files whose data is broken.
class ScriptedScenes : public SceneSource {
  public:
    using Builder = std::function<void(Scene&)>;
    std::map<std::string, Builder> builders;
    std::set<std::string> broken;

    // Failure is a null result with the reason in error. Broken names are looked up first, so such
    // a file needs no builder.
    std::unique_ptr<PreparedScene> Prepare(const SceneEntry& entry, std::string& error) override {
        if (broken.count(entry.file)) {
            error = "line 3 of " + entry.file + " is not JSON";
            return nullptr;
        }
        auto it = builders.find(entry.file);
        if (it == builders.end()) {
            error = "no such file";
            return nullptr;
        }
        // The prepared scene holds its own copy of the builder, so the same file can be loaded
        // again and again.
        return std::make_unique<Prepared>(it->second);
    }

  private:
    struct Prepared : PreparedScene {
        explicit Prepared(Builder b) : build(std::move(b)) {}
        bool Build(Scene& scene, std::string&) override {
            build(scene);
            return true;
        }
        Builder build;
    };
};

// Has no end of its own and keeps a reference to the probe, so something else must stop it before
// the probe is destroyed.
Sequence TickForever(Probe& owner) {
    for (;;) {
        owner.Note("tick");
        co_await NextFrame();
    }
}

class SceneTest : public EngineTest {
  protected:
    // Does not own the source: SetUp moves ownership into the engine and keeps this pointer only
    // to reach the maps.
    ScriptedScenes* scenes = nullptr;

    void SetUp() override {
        // These tests are about Update and loading; fixed steps would only clutter the journal.
        engine.clocks().SetFixedDeltaTime(100.0f);
        auto source = std::make_unique<ScriptedScenes>();
        scenes = source.get();
        scenes->builders["start.json"] = [this](Scene& s) {
            s.CreateObject("StartRoot").AddComponent<Probe>(journal, "Old");
        };
        scenes->builders["menu.json"] = [this](Scene& s) {
            s.CreateObject("MenuRoot").AddComponent<Probe>(journal, "New");
        };
        scenes->broken.insert("broken.json");
        engine.SetSceneSource(std::move(source));
        engine.SetBuildScenes(
            {{"Start", "start.json"}, {"Menu", "menu.json"}, {"Broken", "broken.json"}});
        // Loads at once, without a frame, so the probe can be looked up on the next line.
        ASSERT_TRUE(engine.LoadSceneNow(0));
        old = engine.activeScene()->FindComponent<Probe>();
        ASSERT_NE(old, nullptr);
        // Lets Start run and drops the creation hooks, so each test begins with a running probe
        // and an empty journal.
        Frames(1);
        Take();
    }

    // A plain pointer into the first scene, invalid once that scene is unloaded. Tests that check
    // its fate take a Ref before the load.
    Probe* old = nullptr;
};

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameThatAskedForIt) {
    Ref<Probe> oldRef(old);
    const auto generation = engine.sceneGeneration();
    old->react = [&](const std::string& hook) {
        if (hook != "Update") return;
        EXPECT_TRUE(engine.RequestSceneLoad("Menu"));
        // Inside Update the request has been accepted, yet the old scene is still the active one.
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    };
    engine.Frame(0.01);
    // The old scene finishes its frame and is destroyed before the new one wakes. Start of the new
    // probe is left to the following frame.
    EXPECT_THAT(Take(), ElementsAre("Old.Update", "Old.LateUpdate", "Old.OnDisable",
                                    "Old.OnDestroy", "New.Awake", "New.OnEnable"));
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    // The index is the scene's position in the list given to SetBuildScenes.
    EXPECT_EQ(engine.activeScene()->buildIndex(), 1);
    EXPECT_GT(engine.sceneGeneration(), generation);

    engine.Frame(0.01);
    EXPECT_THAT(Take(), ElementsAre("New.Start", "New.Update", "New.LateUpdate"));

    SceneManager::LoadScene(0);  // by build index, through the game-facing call
    engine.Frame(0.01);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    EXPECT_EQ(CountOf(Take(), "New.OnDestroy"), 1);
}

TEST_F(SceneTest, WorkOfTheOldSceneEndsWithIt) {
    // A running sequence and a delayed call of the old scene: after the load neither may reach
    // the destroyed component (ASan builds would tell).
    old->StartSequence(TickForever(*old));
    old->Invoke("Update", 0.05f);
    engine.RequestSceneLoad("Menu");
    engine.Frame(0.01);
    // Throws away the loading frame, in which the old scene may still tick. The ten frames after
    // it add up to 0.1 s, well past the 0.05 s delay.
    Take();
    Frames(10, 0.01);
    const Journal after = Take();
    EXPECT_EQ(CountOf(after, "Old.tick"), 0);
    EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(SceneTest, UnknownScenesAreLoggedAndNothingChanges) {
    const auto generation = engine.sceneGeneration();
    EXPECT_FALSE(engine.RequestSceneLoad("Nope"));
    EXPECT_TRUE(LogHas("Nope"));
    // Three scenes are listed, so 0 to 2 are valid; -1 and 3 are the nearest values outside on
    // either side.
    for (int index : {-1, 3, 100}) {
        EXPECT_FALSE(engine.RequestSceneLoad(index)) << index;
        EXPECT_TRUE(LogHas("build index " + std::to_string(index))) << index;
        EXPECT_FALSE(engine.LoadSceneNow(index)) << index;
    }
    engine.Frame(0.01);
    EXPECT_THAT(Take(), ElementsAre("Old.Update", "Old.LateUpdate"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    EXPECT_EQ(engine.sceneGeneration(), generation);
}

TEST_F(SceneTest, SceneThatFailsToPrepareLeavesTheRunningSceneInPlace) {
    Ref<Probe> oldRef(old);
    // The request only checks that the scene is listed. The data is prepared at the end of the
    // frame, and since that comes before any teardown, a failure costs the running scene nothing.
    EXPECT_TRUE(engine.RequestSceneLoad("Broken")) << "it is one of the game's scenes";
    engine.Frame(0.01);
    EXPECT_THAT(Take(), ElementsAre("Old.Update", "Old.LateUpdate"));
    EXPECT_TRUE(LogHas("Broken"));
    EXPECT_TRUE(LogHas("line 3 of broken.json"));
    EXPECT_TRUE(oldRef);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    // Another frame gives the same hooks, so the old scene is still being updated after the
    // failure.
    engine.Frame(0.01);
    EXPECT_THAT(Take(), ElementsAre("Old.Update", "Old.LateUpdate"));
}

TEST_F(SceneTest, ObjectsMarkedToSurviveKeepTheirChildrenAcrossLoads) {
    GameObject& keeper = engine.activeScene()->CreateObject("Keeper");
    AddProbe(keeper, "Keeper");
    GameObject& child = engine.activeScene()->CreateObject("Child", &keeper.transform());
    AddProbe(child, "Child");
    const Ref<GameObject> keeperRef(&keeper), childRef(&child);
    engine.DontDestroyOnLoad(keeper);
    // Only the keeper was marked, but its child moves to the persistent scene with it.
    EXPECT_EQ(&child.scene(), &engine.persistentScene());
    Frames(1);
    Take();

    for (const char* next : {"Menu", "Start", "Menu"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(engine.RequestSceneLoad(next));
        // The first frame ends with the load, and the second runs with the new scene active.
        Frames(2);
        ASSERT_EQ(SceneManager::ActiveSceneName(), next);
        ASSERT_TRUE(keeperRef);
        ASSERT_TRUE(childRef);
        EXPECT_EQ(child.transform().parent(), &keeper.transform());
        EXPECT_EQ(engine.persistentScene().Find("Keeper/Child"), &child);
        EXPECT_EQ(engine.activeScene()->Find("Keeper"), nullptr);
        EXPECT_THAT(engine.loadedScenes(),
                    ElementsAre(engine.activeScene(), &engine.persistentScene()));
    }
    const Journal all = Take();
    for (const char* hook : {"Keeper.OnDisable", "Keeper.OnDestroy", "Child.OnDisable",
                             "Child.OnDestroy", "Keeper.Awake", "Child.Start", "Child.OnEnable"})
        EXPECT_EQ(CountOf(all, hook), 0) << hook;
    // Three loads with two frames each make six updates, so no frame was skipped around a load.
    EXPECT_EQ(CountOf(all, "Child.Update"), 6) << "it keeps running in every scene";
}

TEST_F(SceneTest, DestroyAskedForWhileTheOldSceneGoesStillHappens) {
    GameObject& keeper = engine.activeScene()->CreateObject("Keeper");
    AddProbe(keeper, "Keeper");
    engine.DontDestroyOnLoad(keeper);
    const Ref<GameObject> keeperRef(&keeper);
    old->react = [&](const std::string& hook) {
        // The request comes from a hook that runs while the load is already taking the old scene
        // apart. It must not be lost, and the kept object must be destroyed exactly once.
        if (hook == "OnDestroy") engine.Destroy(keeper);
    };
    engine.RequestSceneLoad("Menu");
    Frames(2);
    EXPECT_FALSE(keeperRef);
    EXPECT_EQ(CountOf(journal, "Keeper.OnDestroy"), 1);
}

TEST_F(SceneTest, ObjectParentedAcrossScenesGoesWithItsRootsScene) {
    Scene& active = *engine.activeScene();
    GameObject& keeper = active.CreateObject("Keeper");
    engine.DontDestroyOnLoad(keeper);
    GameObject& panel = active.CreateObject("Panel");
    AddProbe(panel, "Panel");
    active.CreateObject("Label", &panel.transform());
    // Hanging the panel under a kept object is enough to save it and its label; DontDestroyOnLoad
    // is not called for either.
    panel.transform().SetParent(&keeper.transform());
    // Created through the active scene, but its parent is in the persistent one, and the parent
    // decides.
    GameObject& made = active.CreateObject("MadeUnder", &keeper.transform());
    GameObject& local = active.CreateObject("Local");
    GameObject& wanderer = active.CreateObject("Wanderer");
    AddProbe(wanderer, "Wanderer");
    engine.DontDestroyOnLoad(wanderer);
    // Undoes the effect of the line before: under a root of the active scene, the object goes when
    // that scene does.
    wanderer.transform().SetParent(&local.transform());
    const Ref<GameObject> panelRef(&panel), madeRef(&made), wandererRef(&wanderer);

    engine.RequestSceneLoad("Menu");
    Frames(2);
    // A hierarchy is never split between scenes: what hangs under the kept object stays with
    // it, and what was hung under an object of the old scene went with that scene.
    ASSERT_TRUE(panelRef);
    ASSERT_TRUE(madeRef);
    EXPECT_FALSE(wandererRef);
    EXPECT_EQ(engine.persistentScene().Find("Keeper/Panel/Label")->transform().parent(),
              &panel.transform());
    // The two children are the panel and the object made in place; the label counts under the
    // panel.
    EXPECT_EQ(keeper.transform().childCount(), 2);
    EXPECT_EQ(CountOf(journal, "Panel.OnDestroy"), 0);
    EXPECT_EQ(CountOf(journal, "Wanderer.OnDestroy"), 1);
}

}  // namespace
}  // namespace engine::enginetest
