/*
 * Runs the frame loop over services and components, and handles the start and end of their lives.
 * Frame goes in a fixed order from clocks and input through the component hooks to rendering, and
 * only then carries out queued destruction and a requested scene change. Components enter through
 * RegisterComponent, get their Start in a start pass and join the hooks after it. Destroy only
 * queues; FlushDestroys does the work through DestroyComponentNow, which scene unloading shares. A
 * destroyed component's slot is nulled at once and closed up at the end of the frame, so indices
 * hold during a pass.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/config/settings.h"
#include "platform/engine/component.h"
#include "platform/reflection/type_registry.h"
#include "platform/store/progress_store.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine(Options options)
    : options_(std::move(options)),
      random_(options_.seed),
      sequences_(clocks_, log_),
      delayedCalls_(clocks_, log_),
      scenes_(*this) {
    // Done before any service is made, so a service constructed below already finds this engine
    // through Current().
    previous_ = current_;
    current_ = this;
    clocks_.SetObserver([this](float scale) {
        if (trace_.active()) trace_.Emit("timescale", {{"value", scale}});
    });
    log_.AddSink([this](const LogLine& line) {
        if (trace_.active())
            trace_.Emit("log", {{"level", ToString(line.level)}, {"text", line.text}});
    });
    settings_ = &AddService<Settings>();
    settings_->SetLog(log_);
    if (!options_.assetsDir.empty()) settings_->Load(options_.assetsDir, options_.dataDir, log_);
    // Without both the option and a data folder store_ stays null: hasStore() is then false and
    // store() throws.
    if (options_.openStore && !options_.dataDir.empty()) {
        store_ = &AdoptService(ProgressStore::Open(options_.dataDir, log_));
        store_->SetWriteObserver([this](const std::string& key, const StoreValue& value) {
            if (trace_.active())
                trace_.Emit("store", {{"key", key}, {"value", FormatStoreValue(value)}});
        });
    }
}

Engine::~Engine() {
    // Must come first, since RunContinuations hands this flag on to decide between resuming and
    // destroying.
    shuttingDown_ = true;
    for (auto& service : services_) service->Shutdown();
    // UnloadScene calls into the services, so they are shut down but not yet freed at this point.
    scenes_.UnloadAll();
    sequences_.StopAll();
    sequences_.Sweep();
    RunContinuations();  // while shutting down, waiting frames are destroyed, not resumed
    continuations_.FreeWaiting();
    scenes_.ReleaseAll();
    // Last added, first gone: a service may lean on one made before it (the settings are first).
    while (!services_.empty()) services_.pop_back();
    serviceIndex_.clear();
    store_ = nullptr;
    settings_ = nullptr;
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
    // Clamping before the comparison means that asking for 1.5 at full volume is no change and
    // emits no trace event.
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == masterVolume_) return;
    masterVolume_ = volume;
    if (trace_.active()) trace_.Emit("volume", {{"value", volume}});
}

// ---------------------------------------------------------------- frame

void Engine::ApplicationPause(bool paused) {
    hooks_.Run(ComponentHook::ApplicationPause,
               [paused](Component& c) { c.OnApplicationPause(paused); });
    // After the components, so that what they write on pausing reaches the store's sync.
    for (auto& service : services_) service->ApplicationPause(paused);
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
    // Read once per frame; zero is normal when too little time has passed, and then no FixedUpdate
    // runs.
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
    // A second pass, so that components made during the fixed steps get their Start before this
    // frame's Update.
    StartPendingComponents();
    hooks_.Run(ComponentHook::Update, [](Component& c) { c.Update(); });
    sequences_.RunDue();
    delayedCalls_.RunDue();
    hooks_.Run(ComponentHook::LateUpdate, [](Component& c) { c.LateUpdate(); });
    dispatcher_.Drain();
    for (auto& service : services_) service->BetweenFrames();
    RunContinuations();
    for (auto& service : services_) service->Render();
    // After Render, so an object destroyed during this frame's updates is still there when the
    // frame is drawn.
    FlushDestroys();
    sequences_.Sweep();
    if (scenes_.ApplyPendingLoad())
        for (auto& service : services_) service->AfterRequestedSceneLoad();
    // Last, because both the destroys and a scene change can leave null slots behind.
    CompactComponents();
    timings_.total = std::chrono::duration<double>(WallClock::now() - frameStart).count();
}

// ---------------------------------------------------------------- components and destruction

void Engine::RegisterComponent(Component& component) {
    component.engineIndex_ = components_.size();
    components_.push_back(&component);
}

void Engine::ForgetComponent(Component& component) {
    // The pointer is compared as well as the range: after compaction an old index may belong to
    // another component, whose slot must not be cleared. A repeated call therefore does nothing.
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
    // Positions shift when gaps close: [A, null, B] becomes [A, B], and B's index must go from 2
    // to 1 or ForgetComponent would miss it.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->engineIndex_ = i;
    componentsHaveGaps_ = false;
}

void Engine::Destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    // Held as a Ref because the object may be gone before the flush, which skips references that
    // come back null.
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
        // The batch is moved out first, since an OnDestroy may push onto the member vector while
        // this loop runs. After 16 rounds, whatever is still queued waits for the next flush.
        auto components = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& ref : components)
            if (Component* c = ref.get()) {
                GameObject& owner = c->gameObject();
                DestroyComponentNow(*c);
                // DestroyComponentNow only ends the component's life; the memory is freed here,
                // when its owner drops the pointer.
                std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
            }
        auto objects = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) DestroyNow(*o);
    }
}

// The awoken flag is cleared before OnDestroy, so that runs at most once, and not at all for a
// component that never woke. Sequences and delayed calls are stopped afterwards, which also
// catches those OnDestroy itself started.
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
    // A copy, because each child removes itself from this object's children_ while it is being
    // destroyed.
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

// Services hear of the unload while the objects are still whole. Handles are released in a
// separate loop, after the components have all been torn down; the objects themselves stay in the
// scene's list.
void Engine::UnloadScene(Scene& scene) {
    for (auto& service : services_) service->BeforeSceneUnload(scene);
    // By index: an OnDestroy may still create objects or components while the scene goes.
    for (size_t i = 0; i < scene.objects_.size(); ++i) {
        GameObject& o = *scene.objects_[i];
        for (size_t j = 0; j < o.components_.size(); ++j) DestroyComponentNow(*o.components_[j]);
    }
    for (auto& o : scene.objects_) o->ReleaseHandles();
}

}  // namespace engine
