#include "platform/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "platform/assets/registry.h"
#include "platform/engine/component.h"
#include "platform/store/progress_store.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {
// Lengths reach the engine as floats from game code (0.1f is a hair above 0.1) and frame times
// add up in double, so a wait or delay may end this much early. It is far below any frame.
double ClockSlack(double length) {
    return 1e-9 + std::abs(length) * 1e-6;
}
}  // namespace

Engine::Engine(Options options) : options_(std::move(options)), random_(options_.seed) {
    previous_ = current_;
    current_ = this;
    persistentScene_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    clocks_.SetObserver([this](float scale) {
        if (trace_.active()) trace_.Emit("timescale", {{"value", scale}});
    });
    log_.AddSink([this](const LogLine& line) {
        if (trace_.active())
            trace_.Emit("log", {{"level", ToString(line.level)}, {"text", line.text}});
    });
    if (!options_.assetsDir.empty()) settings_.Load(options_.assetsDir, options_.dataDir, log_);
    if (options_.openStore && !options_.dataDir.empty()) {
        store_ = ProgressStore::Open(options_.dataDir, log_);
        store_->SetWriteObserver([this](const std::string& key, const StoreValue& value) {
            if (trace_.active())
                trace_.Emit("store", {{"key", key}, {"value", FormatStoreValue(value)}});
        });
    }
}

Engine::~Engine() {
    shuttingDown_ = true;
    for (auto& service : services_) service->Shutdown();
    if (activeScene_) UnloadScene(*activeScene_);
    UnloadScene(*persistentScene_);
    for (auto& running : sequences_) running.root->stopped = true;
    SweepSequences();
    RunContinuations();  // while shutting down, waiting frames are destroyed, not resumed
    FreeWaitingCoroutines();
    activeScene_.reset();
    persistentScene_.reset();
    services_.clear();
    serviceIndex_.clear();
    // One previous engine per engine, so engines made inside each other unwind in turn.
    if (current_ == this) current_ = previous_;
}

Engine& Engine::Current() {
    if (!current_) throw std::logic_error("no engine is running");
    return *current_;
}
Engine* Engine::TryCurrent() {
    return current_;
}

ProgressStore& Engine::store() {
    if (!store_) throw std::logic_error("this engine runs without a progress store");
    return *store_;
}

void Engine::SetMasterVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == masterVolume_) return;
    masterVolume_ = volume;
    if (trace_.active()) trace_.Emit("volume", {{"value", volume}});
}

// ---------------------------------------------------------------- frame

void Engine::ApplicationPause(bool paused) {
    hooks_.Run(ComponentHook::ApplicationPause,
               [paused](Component& c) { c.OnApplicationPause(paused); });
    // Pause and scene loads are the store's sync points (the player may leave the game for good
    // from a pause, and a scene load stalls anyway), after the components heard of the pause so
    // that what they write on pausing is synced too. Writes a full or read-only disk held back
    // are tried again at either end of a pause.
    if (!store_) return;
    if (paused) {
        store_->Sync();
    } else {
        store_->RetryPendingWrites();
    }
}

void Engine::RunOnGUI() {
    hooks_.Run(ComponentHook::OnGUI, [](Component& c) { c.OnGUI(); });
}

void Engine::StartPendingComponents() {
    if (!startsPending_) return;
    startsPending_ = false;
    // A Start may make more components live: they set the flag again for the next pass.
    const size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->live_ && !c->started_) {
            c->RunStart();
            // Destroyed at once by its own Start (its slot is cleared): it never joins the hooks.
            if (components_[i] == c) hooks_.Add(*c);
        }
    }
}

void Engine::RunFixedSteps() {
    const int steps = clocks_.FixedStepsDue();
    for (int i = 0; i < steps; ++i) {
        clocks_.BeginFixedStep();
        for (auto& service : services_) service->FixedStep(clocks_.fixedDeltaTime());
        hooks_.Run(ComponentHook::FixedUpdate, [](Component& c) { c.FixedUpdate(); });
        clocks_.EndFixedStep();
    }
}

void Engine::Frame(double realSeconds) {
    using WallClock = std::chrono::steady_clock;
    const auto frameStart = WallClock::now();
    clocks_.BeginFrame(realSeconds);
    input_.BeginFrame();
    StartPendingComponents();
    const auto fixedStart = WallClock::now();
    RunFixedSteps();
    timings_.fixedSteps = std::chrono::duration<double>(WallClock::now() - fixedStart).count();
    StartPendingComponents();
    hooks_.Run(ComponentHook::Update, [](Component& c) { c.Update(); });
    RunSequences();
    RunDelayedCalls();
    hooks_.Run(ComponentHook::LateUpdate, [](Component& c) { c.LateUpdate(); });
    dispatcher_.Drain();
    for (auto& service : services_) service->BetweenFrames();
    RunContinuations();
    for (auto& service : services_) service->Render();
    FlushDestroys();
    SweepSequences();
    ApplyPendingSceneLoad();
    CompactComponents();
    timings_.total = std::chrono::duration<double>(WallClock::now() - frameStart).count();
}

// ---------------------------------------------------------------- components and destruction

void Engine::RegisterComponent(Component& component) {
    component.engineIndex_ = components_.size();
    components_.push_back(&component);
}

void Engine::ForgetComponent(Component& component) {
    if (component.engineIndex_ < components_.size() &&
        components_[component.engineIndex_] == &component) {
        components_[component.engineIndex_] = nullptr;
        componentsHaveGaps_ = true;
    }
}

void Engine::CompactComponents() {
    hooks_.Compact();
    if (!componentsHaveGaps_) return;
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->engineIndex_ = i;
    componentsHaveGaps_ = false;
}

void Engine::Destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    pendingObjectDestroys_.push_back(Ref<GameObject>(&object));
}

void Engine::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    pendingComponentDestroys_.push_back(Ref<Component>(&component));
}

void Engine::FlushDestroys() {
    // OnDestroy may ask for more destruction; keep going until nothing is left.
    for (int round = 0; round < 16; ++round) {
        if (pendingObjectDestroys_.empty() && pendingComponentDestroys_.empty()) return;
        auto components = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& ref : components)
            if (Component* c = ref.get()) {
                GameObject& owner = c->gameObject();
                DestroyComponentNow(*c);
                std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
            }
        auto objects = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) DestroyNow(*o);
    }
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.live_) c.SetLive(false);
    if (c.awoken_) {
        c.awoken_ = false;
        c.OnDestroy();
    }
    StopSequences(c);
    CancelInvoke(c, nullptr);
    hooks_.Remove(c);
    ForgetComponent(c);
}

void Engine::DestroyNow(GameObject& object) {
    const std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) DestroyNow(child->gameObject());
    for (auto& c : object.components_) DestroyComponentNow(*c);
    if (Transform* parent = object.transform().parent()) {
        std::erase(parent->children_, &object.transform());
        object.transform().parent_ = nullptr;
    }
    if (trace_.active()) trace_.Emit("destroy", {{"object", object.name()}});
    std::unique_ptr<GameObject> owned = object.scene().Release(object);
    // `owned` ends here, and the object with it.
}

void Engine::UnloadScene(Scene& scene) {
    for (auto& service : services_) service->BeforeSceneUnload(scene);
    // By index: an OnDestroy may still create objects or components while the scene goes.
    for (size_t i = 0; i < scene.objects_.size(); ++i) {
        GameObject& o = *scene.objects_[i];
        for (size_t j = 0; j < o.components_.size(); ++j) DestroyComponentNow(*o.components_[j]);
    }
    for (auto& o : scene.objects_) o->ReleaseHandles();
}

// ---------------------------------------------------------------- scenes

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> scenes;
    if (activeScene_) scenes.push_back(activeScene_.get());
    scenes.push_back(persistentScene_.get());
    return scenes;
}

Scene& Engine::CreateEmptyScene(const std::string& name) {
    if (activeScene_) {
        UnloadScene(*activeScene_);
        SweepSequences();
    }
    activeScene_ = std::make_unique<Scene>(*this, name, -1);
    ++sceneGeneration_;
    CompactComponents();
    return *activeScene_;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.root();
    if (&root.scene() == persistentScene_.get()) return;
    Scene& from = root.scene();
    std::vector<GameObject*> subtree{&root};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->transform().children())
            subtree.push_back(&child->gameObject());
    for (GameObject* o : subtree) persistentScene_->Adopt(from.Release(*o));
}

bool Engine::RequestSceneLoad(const std::string& name) {
    for (size_t i = 0; i < buildScenes_.size(); ++i) {
        if (buildScenes_[i].name == name) return RequestSceneLoad(static_cast<int>(i));
    }
    log_.Error("Scene '" + name +
               "' couldn't be loaded because it is not one of the game's scenes");
    return false;
}

bool Engine::RequestSceneLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        log_.Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded: the game has " + std::to_string(buildScenes_.size()) +
                   " scenes");
        return false;
    }
    pendingSceneLoad_ = buildIndex;
    return true;
}

void Engine::ApplyPendingSceneLoad() {
    if (pendingSceneLoad_ < 0) return;
    const int index = pendingSceneLoad_;
    pendingSceneLoad_ = -1;
    LoadScene(index);
    if (store_) store_->Sync();
}

bool Engine::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        log_.Error("Scene with build index " + std::to_string(buildIndex) + " does not exist");
        return false;
    }
    return LoadScene(buildIndex);
}

bool Engine::LoadScene(int buildIndex) {
    const SceneEntry& entry = buildScenes_[static_cast<size_t>(buildIndex)];
    if (!sceneSource_) {
        log_.Error("Scene '" + entry.name + "' couldn't be loaded: no scene source is set");
        return false;
    }
    std::string error;
    std::unique_ptr<PreparedScene> prepared = sceneSource_->Prepare(entry, error);
    if (!prepared) {
        // The running scene stays: a broken data file must not leave the player on nothing.
        log_.Error("Scene '" + entry.name + "' couldn't be loaded: " + error);
        return false;
    }
    if (activeScene_) {
        UnloadScene(*activeScene_);
        SweepSequences();
        // What the old scene's OnDestroy asked for goes now, like any end-of-frame destroy;
        // the old scene's own objects are already cut loose and are skipped.
        FlushDestroys();
        activeScene_.reset();
        CompactComponents();
    }
    activeScene_ = std::make_unique<Scene>(*this, entry.name, buildIndex);
    ++sceneGeneration_;
    if (trace_.active()) trace_.Emit("scene", {{"name", entry.name}, {"index", buildIndex}});
    if (!prepared->Build(*activeScene_, error)) {
        log_.Error("Scene '" + entry.name + "' was loaded incompletely: " + error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- sequences

void Engine::StartSequence(Component& owner, Sequence sequence) {
    if (!sequence) return;
    if (!owner.gameObject().activeInHierarchy()) {
        log_.Error("Sequence couldn't be started because the object '" + owner.gameObject().name() +
                   "' is inactive");
        return;
    }
    auto root = std::make_unique<SequenceRoot>();
    root->owner = Ref<Component>(&owner);
    root->resumePoint = sequence.handle();
    sequence.handle().promise().root = root.get();
    SequenceRoot* raw = root.get();
    sequences_.push_back({std::move(root), std::move(sequence)});
    // The first steps run now, as part of the caller's step.
    raw->resumePoint.resume();
}

void Engine::StopSequences(const Component& owner) {
    for (auto& running : sequences_)
        if (running.root->owner.get() == &owner) running.root->stopped = true;
}

size_t Engine::runningSequenceCount() const {
    return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](auto& r) {
        return !r.root->done && !r.root->stopped;
    }));
}

void Engine::RunSequences() {
    const std::uint64_t frame = clocks_.frameCount();
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
        SequenceRoot* root = sequences_[i].root.get();
        if (root->done || root->stopped) continue;
        Component* owner = root->owner.get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            root->stopped = true;
            continue;
        }
        if (frame <= root->waitFrame) continue;  // a wait never ends in the frame it began
        bool ready = false;
        switch (root->wait) {
            case SequenceRoot::Wait::NextFrame:
                ready = true;
                break;
            case SequenceRoot::Wait::Time: {
                const double now = root->clock == Clock::Scaled ? clocks_.frameTime()
                                                                : clocks_.realtimeSinceStartup();
                // With slack, 0.1 s steps end a 0.3f wait on the third frame.
                ready = now - root->waitStart + ClockSlack(root->waitLength) >= root->waitLength;
                break;
            }
            case SequenceRoot::Wait::None:
                ready = false;
                break;
        }
        if (!ready) continue;
        root->wait = SequenceRoot::Wait::None;
        root->resumePoint.resume();
    }
    SweepSequences();
}

void Engine::SweepSequences() {
    // Moved out first: destroying a frame may run destructors that start or stop sequences.
    std::vector<RunningSequence> finished;
    for (auto& running : sequences_)
        if (running.root->done || running.root->stopped) finished.push_back(std::move(running));
    if (finished.empty()) return;
    std::erase_if(sequences_, [](const RunningSequence& r) { return !r.root; });
    finished.clear();
}

// ---------------------------------------------------------------- delayed calls

void Engine::Invoke(Component& target, const std::string& operation, float delay) {
    const double length = std::max(0.0f, delay);
    delayedCalls_.push_back(
        {Ref<Component>(&target), operation, clocks_.frameTime() + length - ClockSlack(length)});
}

bool Engine::IsInvoking(const Component& target, const std::string& operation) const {
    return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCall& d) {
        return !d.cancelled && d.target.get() == &target && d.operation == operation;
    });
}

void Engine::CancelInvoke(const Component& target, const std::string* operation) {
    for (auto& d : delayedCalls_)
        if (d.target.get() == &target && (!operation || d.operation == *operation))
            d.cancelled = true;
}

void Engine::RunDelayedCalls() {
    const double now = clocks_.frameTime();
    const size_t count = delayedCalls_.size();
    for (size_t i = 0; i < count && i < delayedCalls_.size(); ++i) {
        if (delayedCalls_[i].cancelled || now < delayedCalls_[i].due) continue;
        delayedCalls_[i].cancelled = true;
        Component* target = delayedCalls_[i].target.get();
        if (!target) continue;
        const std::string operation = delayedCalls_[i].operation;  // the call may grow the list
        const TypeDescriptor* type = TypeRegistry::Global().Find(typeid(*target));
        const OperationInfo* op = type ? type->FindOperation(operation) : nullptr;
        // A delay has no argument to give, so operations that need one cannot be its target.
        if (!op || op->argumentKind()[0] != '\0') {
            log_.Error("Trying to Invoke method: " + target->TypeName() + "." + operation +
                       " couldn't be called.");
            continue;
        }
        op->Call(*target, nullptr);
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.cancelled; });
}

// ---------------------------------------------------------------- task continuations

void Engine::TrackPendingAwait(std::weak_ptr<detail::TaskStateBase> state) {
    pendingAwaits_.push_back(std::move(state));
}

void Engine::FreeWaitingCoroutines() {
    // A coroutine that waits on work nobody will finish is owned by nothing but that wait:
    // at shutdown it is destroyed here (and whoever awaits it hears of it), not leaked.
    for (int round = 0; round < 256 && !pendingAwaits_.empty(); ++round) {
        std::vector<std::weak_ptr<detail::TaskStateBase>> pending;
        pending.swap(pendingAwaits_);
        for (auto& weak : pending) {
            const std::shared_ptr<detail::TaskStateBase> state = weak.lock();
            if (!state || state->done || !state->continuation) continue;
            Continuation c = std::move(*state->continuation);
            state->continuation.reset();
            if (!c.frameAlive.expired()) c.handle.destroy();
        }
        RunContinuations();
    }
}

void Engine::RunContinuations() {
    std::erase_if(pendingAwaits_, [](const std::weak_ptr<detail::TaskStateBase>& weak) {
        const auto state = weak.lock();
        return !state || state->done;
    });
    for (int round = 0; round < 256 && !continuations_.empty(); ++round) {
        std::vector<Continuation> batch;
        batch.swap(continuations_);
        for (auto& c : batch) {
            if (c.frameAlive.expired()) continue;
            const bool ownerGone = c.hasOwner && (!c.owner || !c.owner->object);
            if (ownerGone || shuttingDown_)
                c.handle.destroy();
            else
                c.handle.resume();
        }
    }
}

void ScheduleContinuation(Continuation continuation) {
    if (Engine* engine = Engine::TryCurrent()) {
        engine->ScheduleContinuation(std::move(continuation));
    } else if (!continuation.frameAlive.expired()) {
        continuation.handle.resume();
    }
}

void TrackPendingAwait(const std::shared_ptr<detail::TaskStateBase>& state) {
    if (Engine* engine = Engine::TryCurrent()) engine->TrackPendingAwait(state);
}

void ReportUnobservedTaskError(const std::string& message) {
    if (Engine* engine = Engine::TryCurrent())
        engine->log().Error("An asynchronous operation failed and nobody awaited it: " + message);
}

std::string DescribeException(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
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
