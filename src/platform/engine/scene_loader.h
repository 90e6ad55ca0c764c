#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene.h"

namespace engine {

class Engine;

// A scene the game can load: its name and the data file that describes it.
struct SceneEntry {
    std::string name;
    std::string file;  // under assets/
};

// Scene data in two steps, so that a broken file is found before the running scene goes.
class PreparedScene {
  public:
    virtual ~PreparedScene() = default;
    // Creates the scene's objects and runs their Awake/OnEnable.
    virtual bool Build(Scene& scene, std::string& error) = 0;
};
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    // Reads and checks a scene's data; nothing is created yet.
    virtual std::unique_ptr<PreparedScene> Prepare(const SceneEntry& entry, std::string& error) = 0;
};

// The engine's scenes: the game's scene list, the active scene and the scene of objects that
// survive loads, and loading one in place of another (asked for during a frame, carried out at
// its end).
class SceneLoader {
  public:
    explicit SceneLoader(Engine& engine);
    ~SceneLoader();

    void SetBuildScenes(std::vector<SceneEntry> scenes) { buildScenes_ = std::move(scenes); }
    const std::vector<SceneEntry>& buildScenes() const { return buildScenes_; }
    void SetSource(std::unique_ptr<SceneSource> source) { source_ = std::move(source); }

    // Unknown names and indices are logged, not loaded.
    bool RequestLoad(const std::string& name);
    bool RequestLoad(int buildIndex);
    // The end-of-frame step: carries out a requested load, if any. True when one was tried.
    bool ApplyPendingLoad();
    bool LoadNow(int buildIndex);

    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    std::uint64_t generation() const { return generation_; }
    std::vector<Scene*> loadedScenes() const;
    Scene& CreateEmpty(const std::string& name);
    void DontDestroyOnLoad(GameObject& object);
    // Shutdown: every component of both scenes is destroyed, then the scenes themselves.
    void UnloadAll();
    void ReleaseAll();

  private:
    bool Load(int buildIndex);
    void UnloadActive();

    Engine& engine_;
    std::vector<SceneEntry> buildScenes_;
    std::unique_ptr<SceneSource> source_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pending_ = -1;
    std::uint64_t generation_ = 0;
};

// Game-facing scene loading, as the game writes it.
struct SceneManager {
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static std::string ActiveSceneName();
};

}  // namespace engine
