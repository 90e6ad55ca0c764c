/*
 * Swaps the active scene for another while a second, persistent scene stays alive beside it. A
 * request only checks and stores a build index; ApplyPendingLoad later hands that index to Load,
 * which prepares the data, unloads the old scene, installs the new one and builds it. Until the
 * first load or CreateEmpty there is no active scene, so code here tests active_ before using it.
 * At shutdown UnloadAll has to come before ReleaseAll, which drops the scenes UnloadAll still
 * dereferences.
 */
#include "platform/engine/scene_loader.h"

#include "platform/engine/engine.h"

namespace engine {

SceneLoader::SceneLoader(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, "DontDestroyOnLoad", -1)) {}

SceneLoader::~SceneLoader() = default;

std::vector<Scene*> SceneLoader::loadedScenes() const {
    std::vector<Scene*> scenes;
    if (active_) scenes.push_back(active_.get());
    scenes.push_back(persistent_.get());
    return scenes;
}

// Needs an active scene; callers check. The Scene object itself stays in active_ until the caller
// replaces or resets it.
void SceneLoader::UnloadActive() {
    engine_.UnloadScene(*active_);
    engine_.sequences_.Sweep();
}

Scene& SceneLoader::CreateEmpty(const std::string& name) {
    if (active_) UnloadActive();
    active_ = std::make_unique<Scene>(engine_, name, -1);
    ++generation_;
    // The assignment above has already freed the old scene, so its objects are gone by the time
    // this runs.
    engine_.CompactComponents();
    return *active_;
}

void SceneLoader::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.root();
    if (&root.scene() == persistent_.get()) return;
    Scene& from = root.scene();
    // The whole tree moves, even when a child was passed in. The list grows while it is walked,
    // hence the index loop: A with children B and C, and D under B, gives A, B, C, D.
    std::vector<GameObject*> subtree{&root};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->transform().children())
            subtree.push_back(&child->gameObject());
    // A scene owns its objects in one flat list, so moving the root alone would leave its children
    // to be destroyed with the old scene.
    for (GameObject* o : subtree) persistent_->Adopt(from.Release(*o));
}

bool SceneLoader::RequestLoad(const std::string& name) {
    // With duplicate names the first entry wins.
    for (size_t i = 0; i < buildScenes_.size(); ++i) {
        if (buildScenes_[i].name == name) return RequestLoad(static_cast<int>(i));
    }
    engine_.log().Error("Scene '" + name +
                        "' couldn't be loaded because it is not one of the game's scenes");
    return false;
}

bool SceneLoader::RequestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        engine_.log().Error("Scene with build index " + std::to_string(buildIndex) +
                            " couldn't be loaded: the game has " +
                            std::to_string(buildScenes_.size()) + " scenes");
        return false;
    }
    // The last valid request wins: asking for 2 and then 1 before the load is applied loads just
    // 1.
    pending_ = buildIndex;
    return true;
}

bool SceneLoader::ApplyPendingLoad() {
    if (pending_ < 0) return false;
    const int index = pending_;
    // Cleared before loading, so a request made while the new scene is being built is kept for the
    // next call.
    pending_ = -1;
    Load(index);
    return true;
}

bool SceneLoader::LoadNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        engine_.log().Error("Scene with build index " + std::to_string(buildIndex) +
                            " does not exist");
        return false;
    }
    return Load(buildIndex);
}

bool SceneLoader::Load(int buildIndex) {
    const SceneEntry& entry = buildScenes_[static_cast<size_t>(buildIndex)];
    Log& log = engine_.log();
    if (!source_) {
        log.Error("Scene '" + entry.name + "' couldn't be loaded: no scene source is set");
        return false;
    }
    std::string error;
    std::unique_ptr<PreparedScene> prepared = source_->Prepare(entry, error);
    if (!prepared) {
        // The running scene stays: a broken data file must not leave the player on nothing.
        log.Error("Scene '" + entry.name + "' couldn't be loaded: " + error);
        return false;
    }
    if (active_) {
        UnloadActive();
        // What the old scene's OnDestroy asked for goes now, like any end-of-frame destroy;
        // the old scene's own objects are already cut loose and are skipped.
        engine_.FlushDestroys();
        active_.reset();
        engine_.CompactComponents();
    }
    // Installed before Build, so an Awake that asks for the active scene gets this one.
    active_ = std::make_unique<Scene>(engine_, entry.name, buildIndex);
    ++generation_;
    TraceBus& trace = engine_.trace();
    if (trace.active()) trace.Emit("scene", {{"name", entry.name}, {"index", buildIndex}});
    // A failed build keeps the new scene active with whatever it managed to create; the old one is
    // already gone.
    if (!prepared->Build(*active_, error)) {
        log.Error("Scene '" + entry.name + "' was loaded incompletely: " + error);
        return false;
    }
    return true;
}

void SceneLoader::UnloadAll() {
    if (active_) engine_.UnloadScene(*active_);
    engine_.UnloadScene(*persistent_);
}

void SceneLoader::ReleaseAll() {
    active_.reset();
    persistent_.reset();
}

// ---------------------------------------------------------------- game-facing scene loading

void SceneManager::LoadScene(const std::string& name) {
    Engine::Current().RequestSceneLoad(name);
}
void SceneManager::LoadScene(int buildIndex) {
    Engine::Current().RequestSceneLoad(buildIndex);
}
std::string SceneManager::ActiveSceneName() {
    Scene* scene = Engine::Current().activeScene();
    return scene ? scene->name() : std::string();
}

}  // namespace engine
