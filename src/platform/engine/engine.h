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

#include "platform/base/engine_service.h"
#include "platform/base/log.h"
#include "platform/engine/component_hooks.h"
#include "platform/engine/delayed_calls.h"
#include "platform/engine/device.h"
#include "platform/engine/dispatcher.h"
#include "platform/engine/input.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/sequence.h"
#include "platform/engine/sequence_runner.h"
#include "platform/engine/task.h"
#include "platform/engine/task_continuations.h"
#include "platform/engine/time.h"
#include "platform/engine/trace_bus.h"

namespace engine {

class ProgressStore;
class Settings;

// The engine: the frame loop and the components it runs, with the clocks, the main-thread
// dispatcher, the device state and the services beside it. Sequences and delayed calls
// (SequenceRunner, DelayedCalls), task continuations and scene loading (SceneLoader) are its
// parts, reached through the calls below. One engine runs at a time; platform code reaches it
// through its components (`Component::engine()`), game code through the small static facades
// (Time, Random, Input, SceneManager...).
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
    Settings& settings() { return *settings_; }
    // The progress store: a service, opened from the data folder unless the options say not.
    ProgressStore& store();
    bool hasStore() const { return store_ != nullptr; }

    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);

    // Services, one per type.
    template <class S, class... Args>
    S& AddService(Args&&... args) {
        return AdoptService(std::make_unique<S>(std::forward<Args>(args)...));
    }
    // Takes a service made elsewhere (one with a factory of its own, as the store has).
    template <class S>
    S& AdoptService(std::unique_ptr<S> service) {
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

    // --- scenes (the scene loader's) ---
    void SetBuildScenes(std::vector<SceneEntry> scenes) {
        scenes_.SetBuildScenes(std::move(scenes));
    }
    const std::vector<SceneEntry>& buildScenes() const { return scenes_.buildScenes(); }
    void SetSceneSource(std::unique_ptr<SceneSource> source) {
        scenes_.SetSource(std::move(source));
    }
    // Requests a load at the end of this frame. Unknown names and indices are logged, not loaded.
    bool RequestSceneLoad(const std::string& name) { return scenes_.RequestLoad(name); }
    bool RequestSceneLoad(int buildIndex) { return scenes_.RequestLoad(buildIndex); }
    // Loads at once (start-up and tests, outside a frame).
    bool LoadSceneNow(int buildIndex) { return scenes_.LoadNow(buildIndex); }
    Scene* activeScene() const { return scenes_.activeScene(); }
    // Counts scene replacements, so late asynchronous work can tell its scene is gone.
    std::uint64_t sceneGeneration() const { return scenes_.generation(); }
    Scene& persistentScene() { return scenes_.persistentScene(); }
    // The active scene first, then the scene of objects that survive loads.
    std::vector<Scene*> loadedScenes() const { return scenes_.loadedScenes(); }
    // An empty active scene for tests and tools that build their objects in code.
    Scene& CreateEmptyScene(const std::string& name) { return scenes_.CreateEmpty(name); }
    void DontDestroyOnLoad(GameObject& object) { scenes_.DontDestroyOnLoad(object); }

    // --- destruction (at the end of the frame) ---
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Destroys everything requested so far, at once (the end-of-frame step).
    void FlushDestroys();

    // --- sequences and delayed calls (used by Component) ---
    void StartSequence(Component& owner, Sequence sequence) {
        sequences_.Start(owner, std::move(sequence));
    }
    void StopSequences(const Component& owner) { sequences_.Stop(owner); }
    size_t runningSequenceCount() const { return sequences_.runningCount(); }
    void Invoke(Component& target, const std::string& operation, float delay) {
        delayedCalls_.Add(target, operation, delay);
    }
    bool IsInvoking(const Component& target, const std::string& operation) const {
        return delayedCalls_.IsPending(target, operation);
    }
    void CancelInvoke(const Component& target, const std::string* operation) {
        delayedCalls_.Cancel(target, operation);
    }

    // --- continuations of awaited tasks, resumed between frames ---
    void ScheduleContinuation(Continuation c) { continuations_.Schedule(std::move(c)); }
    void RunContinuations() { continuations_.Run(shuttingDown_); }
    // Awaits still waiting, so that shutdown can free their coroutines.
    void TrackPendingAwait(std::weak_ptr<detail::TaskStateBase> state) {
        continuations_.Track(std::move(state));
    }

    // --- bookkeeping used by GameObject and Component ---
    void RegisterComponent(Component& component);
    // A component became live before its first Start: the next start pass has work.
    void NoteStartPending() { startsPending_ = true; }
    std::uint64_t frameCount() const { return clocks_.frameCount(); }

  private:
    friend class SceneLoader;  // unloading a scene destroys its components

    void StartPendingComponents();
    void RunFixedSteps();
    void CompactComponents();
    void ForgetComponent(Component& component);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void UnloadScene(Scene& scene);

    Options options_;
    Log log_;
    TraceBus trace_;
    Clocks clocks_;
    MainThreadDispatcher dispatcher_;
    RandomSource random_;
    DeviceServices device_;
    InputState input_;
    float masterVolume_ = 1.0f;

    std::vector<std::unique_ptr<EngineService>> services_;
    std::unordered_map<std::type_index, EngineService*> serviceIndex_;
    Settings* settings_ = nullptr;    // the first service
    ProgressStore* store_ = nullptr;  // one of the services
    FrameTimings timings_;

    std::vector<Component*> components_;  // creation order; null where destroyed
    bool componentsHaveGaps_ = false;
    bool startsPending_ = false;
    ComponentHooks hooks_;
    std::vector<Ref<GameObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;

    SequenceRunner sequences_;
    DelayedCalls delayedCalls_;
    TaskContinuations continuations_;
    SceneLoader scenes_;
    bool shuttingDown_ = false;

    Engine* previous_ = nullptr;  // the engine that was current before this one
    static Engine* current_;
};

}  // namespace engine
