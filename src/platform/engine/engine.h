#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets/settings.h"
#include "platform/engine/component_hooks.h"
#include "platform/engine/device.h"
#include "platform/engine/dispatcher.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/sequence.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"
#include "platform/engine/trace_bus.h"
#include "platform/input/input.h"

namespace engine {

class ProgressStore;

// A piece of the platform that takes part in the frame (physics, asset streaming, SDK
// stand-ins). The engine owns its services and calls them at fixed points of the frame.
class EngineService {
  public:
    virtual ~EngineService() = default;
    virtual void FixedStep(float /*dt*/) {}  // physics: step and deliver contacts
    virtual void BetweenFrames() {}          // completions handed to the main thread
    virtual void Render() {}                 // draw and OnGUI
    virtual void BeforeSceneUnload(Scene& /*scene*/) {}
    // The engine is going away: fail whatever is pending so nothing waits forever.
    virtual void Shutdown() {}
};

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

// The engine: objects, the frame loop, clocks, sequences, delayed calls, scenes, the main-thread
// dispatcher and the device services. One engine runs at a time; game code reaches it through
// Engine::Current() and the small static facades (Time, Random, Input, SceneManager...).
class Engine {
  public:
    struct Options {
        std::filesystem::path dataDir;    // where progress.db and the analytics file live
        std::filesystem::path assetsDir;  // the game's data files
        std::uint32_t seed = 0;
        bool openStore = true;  // headless tests without a data folder leave the store closed
    };

    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    const Options& options() const { return options_; }
    Clocks& clocks() { return clocks_; }
    Log& log() { return log_; }
    TraceBus& trace() { return trace_; }
    MainThreadDispatcher& dispatcher() { return dispatcher_; }
    RandomSource& random() { return random_; }
    DeviceServices& device() { return device_; }
    InputState& input() { return input_; }
    Settings& settings() { return settings_; }
    ProgressStore& store();
    bool hasStore() const { return store_ != nullptr; }

    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);

    // Services, one per type.
    template <class S, class... Args>
    S& AddService(Args&&... args) {
        auto service = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *service;
        services_.push_back(std::move(service));
        serviceIndex_[typeid(S)] = &ref;
        return ref;
    }
    // Makes a service also findable as one of its bases (a renderer as the frame capture).
    template <class Base, class S>
    void ExposeServiceAs(S& service) {
        static_assert(std::is_base_of_v<Base, S> && std::is_base_of_v<EngineService, Base>);
        serviceIndex_[typeid(Base)] = &service;
    }
    template <class S>
    S* service() const {
        auto it = serviceIndex_.find(typeid(S));
        return it == serviceIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // --- the frame ---
    void Frame(double realSeconds);
    // Where the last frame's time went, in seconds of wall time, for the frame-time overlay.
    struct FrameTimings {
        double fixedSteps = 0.0;  // physics and FixedUpdate
        double total = 0.0;       // the whole of Frame, drawing included
    };
    const FrameTimings& lastFrameTimings() const { return timings_; }
    // The window lost (true) or regained (false) the player's attention: every started, enabled
    // component on an active object hears OnApplicationPause, between frames.
    void ApplicationPause(bool paused);
    bool quitRequested() const { return device_.quitRequested(); }
    // The immediate-mode GUI pass: OnGUI of every started, enabled component on an active
    // object. The window front-end runs it while it draws, with its GUI backend current.
    void RunOnGUI();

    // --- scenes ---
    void SetBuildScenes(std::vector<SceneEntry> scenes) { buildScenes_ = std::move(scenes); }
    const std::vector<SceneEntry>& buildScenes() const { return buildScenes_; }
    void SetSceneSource(std::unique_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
    // Requests a load at the end of this frame. Unknown names and indices are logged, not loaded.
    bool RequestSceneLoad(const std::string& name);
    bool RequestSceneLoad(int buildIndex);
    // Loads at once (start-up and tests, outside a frame).
    bool LoadSceneNow(int buildIndex);
    Scene* activeScene() const { return activeScene_.get(); }
    // Counts scene replacements, so late asynchronous work can tell its scene is gone.
    std::uint64_t sceneGeneration() const { return sceneGeneration_; }
    Scene& persistentScene() { return *persistentScene_; }
    // The active scene first, then the scene of objects that survive loads.
    std::vector<Scene*> loadedScenes() const;
    // An empty active scene for tests and tools that build their objects in code.
    Scene& CreateEmptyScene(const std::string& name);
    void DontDestroyOnLoad(GameObject& object);

    // --- destruction (at the end of the frame) ---
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Destroys everything requested so far, at once (the end-of-frame step).
    void FlushDestroys();

    // --- sequences and delayed calls (used by Component) ---
    void StartSequence(Component& owner, Sequence sequence);
    void StopSequences(const Component& owner);
    size_t runningSequenceCount() const;
    void Invoke(Component& target, const std::string& operation, float delay);
    bool IsInvoking(const Component& target, const std::string& operation) const;
    void CancelInvoke(const Component& target, const std::string* operation);

    // --- continuations of awaited tasks, resumed between frames ---
    void ScheduleContinuation(Continuation c) { continuations_.push_back(std::move(c)); }
    void RunContinuations();
    // Awaits still waiting, so that shutdown can free their coroutines.
    void TrackPendingAwait(std::weak_ptr<detail::TaskStateBase> state);

    // --- bookkeeping used by GameObject and Component ---
    void RegisterComponent(Component& component);
    // A component became live before its first Start: the next start pass has work.
    void NoteStartPending() { startsPending_ = true; }
    std::uint64_t frameCount() const { return clocks_.frameCount(); }

  private:
    struct DelayedCall {
        Ref<Component> target;
        std::string operation;
        double due;
        bool cancelled = false;
    };

    void StartPendingComponents();
    void RunFixedSteps();
    void RunSequences();
    void RunDelayedCalls();
    void ApplyPendingSceneLoad();
    void SweepSequences();
    void CompactComponents();
    void FreeWaitingCoroutines();
    void ForgetComponent(Component& component);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void UnloadScene(Scene& scene);
    bool LoadScene(int buildIndex);

    Options options_;
    Log log_;
    TraceBus trace_;
    Clocks clocks_;
    MainThreadDispatcher dispatcher_;
    RandomSource random_;
    DeviceServices device_;
    InputState input_;
    Settings settings_;
    std::unique_ptr<ProgressStore> store_;
    float masterVolume_ = 1.0f;

    std::vector<std::unique_ptr<EngineService>> services_;
    FrameTimings timings_;
    std::unordered_map<std::type_index, EngineService*> serviceIndex_;

    std::vector<SceneEntry> buildScenes_;
    std::unique_ptr<SceneSource> sceneSource_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    int pendingSceneLoad_ = -1;
    std::uint64_t sceneGeneration_ = 0;

    std::vector<Component*> components_;  // creation order; null where destroyed
    bool componentsHaveGaps_ = false;
    bool startsPending_ = false;
    ComponentHooks hooks_;
    std::vector<Ref<GameObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;

    struct RunningSequence {
        std::unique_ptr<SequenceRoot> root;
        Sequence top;
    };
    std::vector<RunningSequence> sequences_;
    std::vector<DelayedCall> delayedCalls_;
    std::vector<Continuation> continuations_;
    std::vector<std::weak_ptr<detail::TaskStateBase>> pendingAwaits_;
    bool shuttingDown_ = false;

    Engine* previous_ = nullptr;  // the engine that was current before this one
    static Engine* current_;
};

// Game-facing scene loading, as the game writes it.
struct SceneManager {
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static std::string ActiveSceneName();
};

}  // namespace engine
