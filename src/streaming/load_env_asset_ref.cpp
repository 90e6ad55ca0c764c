/*
 * Places the environment as a chain: a sequence requests an object, waits a frame and schedules a
 * look; the look either schedules itself again or places the object, advances `index` and goes on
 * to the next request. The loader appends to `_completed` and the looks read the entry at `index`,
 * so one request at a time keeps list order and piece order the same. The chain ends in Next, at
 * an empty entry, or at once when there is no start object.
 */
#include "streaming/load_env_asset_ref.h"

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "streaming/asset_ref_loader.h"

engine::Ref<LoadEnvAssetRef> LoadEnvAssetRef::instance;

void LoadEnvAssetRef::Awake() {
    instance = this;
}

void LoadEnvAssetRef::Start() {
    PatchInitialized();
}

// Rewinds both counters before the sequence starts, since the looks and Next work from them.
void LoadEnvAssetRef::PatchInitialized() {
    loadAssetAtRefindex = 0;
    index = 0;
    refPrefabs = gameObject().scene().FindComponent<AssetRefPrefabs>();
    // Streaming does not need the registry; the line only tells that the scene lacks it.
    if (!refPrefabs) engine::Engine::Current().log().Debug("Prefab Asset Ref Not Found");
    StartSequence(LoadStartAndWaitUntilComplete());
}

// Either requests `startObject` or relies on the object already at _completed[0]; both ways
// SetParentOfStart then looks at index 0. With neither, no look is scheduled and the chain never
// begins.
engine::Sequence LoadEnvAssetRef::LoadStartAndWaitUntilComplete() {
    if (!startObject.empty()) {
        if (!_completed.empty()) {
            // Both would claim index 0, and every piece after them would be off by one.
            LogError("the start object " + startObject.path +
                     " replaces the objects already listed in _completed");
            _completed.clear();
        }
        Request(startObject);
    } else if (_completed.empty() || !_completed[0]) {
        LogError(
            "there is no start object (startObject is empty and so is _completed[0]); "
            "nothing is placed");
        co_return;
    }
    co_await engine::NextFrame();
    Invoke("SetParentOfStart", kLookIntervalSeconds);
}

engine::Sequence LoadEnvAssetRef::LoadAndWaitUntilComplete() {
    // `index` counts the start object too, so index 1 requests enviorenmnet[0]. PlacedGoOn checks
    // the upper bound before it starts this sequence.
    Request(enviorenmnet[static_cast<size_t>(index - 1)]);
    co_await engine::NextFrame();
    Invoke("SetParentOfLevel", kLookIntervalSeconds);
}

void LoadEnvAssetRef::SetParentOfStart() {
    engine::GameObject* object = Arrived("SetParentOfStart");
    if (!object) return;
    engine::Transform& t = object->transform();
    if (engine::GameObject* anchor = startPos.get()) t.SetParent(&anchor->transform(), false);
    // The local values are written after the parenting, so with an anchor the object takes the
    // anchor's place, turn and scale. Without one they are relative to whatever parent it already
    // has.
    t.SetLocalPosition(engine::Vec3(0.0f));
    t.SetLocalScale(engine::Vec3(1.0f));
    t.SetLocalEulerAngles(engine::Vec3(0.0f));
    ++index;
    // A start look still pending would now read index 1 and put the first piece under the start
    // anchor.
    CancelInvoke("SetParentOfStart");
    PlacedGoOn();
}

void LoadEnvAssetRef::SetParentOfLevel() {
    engine::GameObject* object = Arrived("SetParentOfLevel");
    if (!object) return;
    engine::Transform& t = object->transform();
    t.SetParent(&transform(), false);
    t.SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalPosition(engine::Vec3(0.0f));
    t.SetLocalScale(engine::Vec3(1.0f));
    // Must come before PlacedGoOn, which decides by the new value whether a piece is left and
    // which one is requested.
    ++index;
    PlacedGoOn();
}

// With two pieces the limit is 3: index 1 and 2 each start another load, and index 3 means
// everything is placed.
void LoadEnvAssetRef::PlacedGoOn() {
    if (static_cast<size_t>(index) < enviorenmnet.size() + 1) {
        StartSequence(LoadAndWaitUntilComplete());
        return;
    }
    // An empty piece list ends here too, right after the start object.
    Next();
    CancelInvoke("SetParentOfLevel");
}

// Compares before counting up: the first pass re-arms entries with IndexOfExecution 0 and leaves
// the step at 1. Empty handles are skipped.
void LoadEnvAssetRef::Next() {
    for (const auto& entry : loadAssetAtPositions)
        if (LoadAssetAtPosition* e = entry.get(); e && e->IndexOfExecution == loadAssetAtRefindex)
            e->Init();
    ++loadAssetAtRefindex;
}

// Passing `*this` selects the loader overload tied to this component, so a load that outlives it
// never appends to a destroyed `_completed`.
void LoadEnvAssetRef::Request(const engine::AssetReference& reference) {
    // The clock and the flag restart with each request, so every requested piece gets its own ten
    // seconds and at most one report.
    requestedAt_ = engine::Time::time();
    missingReported_ = false;
    // Not awaited: the looks find the object in the list. A failed load reaches the engine log
    // through the task, and the looking goes on.
    AssetRefLoader::CreateAssetAddToList<engine::GameObject>(*this, reference, _completed);
}

// The list being longer than `index` is the sign of arrival. The three outcomes differ for the
// chain: a short list schedules another look, an empty entry ends the streaming, and an object is
// returned for the caller to place.
engine::GameObject* LoadEnvAssetRef::Arrived(const char* operation) {
    if (static_cast<size_t>(index) >= _completed.size()) {
        // For a piece requested at 20 s of game time, the first look at 30 s or later writes the
        // line.
        if (!missingReported_ && engine::Time::time() - requestedAt_ >= kMissingAfterSeconds) {
            // Without this line a lost piece would only show as a scene that never fills in.
            missingReported_ = true;
            LogError(PieceName(index) + " has not arrived after " +
                     std::to_string(static_cast<int>(kMissingAfterSeconds)) +
                     " s; still looking for it");
        }
        // Each miss schedules just the next look, under the caller's own name, so the looking ends
        // by itself once the entry exists.
        Invoke(operation, kLookIntervalSeconds);
        return nullptr;
    }
    engine::GameObject* object = _completed[static_cast<size_t>(index)].get();
    // The entry exists but holds nothing, so waiting longer would not help; `index` stays put and
    // no later piece is requested.
    if (!object) {
        LogError(PieceName(index) + " gave no object; streaming stops there");
        CancelInvoke(operation);
    }
    return object;
}

// Maps a `_completed` index back to its reference: 0 is the start object and 2 is enviorenmnet[1].
// Past the end of the list it falls back to the number, such as "#3" with two pieces.
std::string LoadEnvAssetRef::PieceName(std::int32_t at) const {
    if (at == 0)
        return startObject.empty() ? "the start object" : "the start object " + startObject.path;
    const size_t piece = static_cast<size_t>(at - 1);
    return "the environment piece " +
           (piece < enviorenmnet.size() ? enviorenmnet[piece].path : "#" + std::to_string(at));
}

void LoadEnvAssetRef::LogError(const std::string& text) const {
    engine::Engine::Current().log().Error("LoadEnvAssetRef on '" + gameObject().Path() +
                                          "': " + text);
}

// SetParentOfStart and SetParentOfLevel are also the strings given to Invoke and CancelInvoke
// above, so a rename has to change both places.
STUNTDRIVE_REGISTER_COMPONENT(LoadEnvAssetRef, [](engine::TypeInfo<LoadEnvAssetRef>& t) {
    using L = LoadEnvAssetRef;
    t.Field("startPos", &L::startPos)
        .Field("startObject", &L::startObject)
        .Field("enviorenmnet", &L::enviorenmnet)
        .Field("_completed", &L::_completed)
        .Field("loadAssetAtPositions", &L::loadAssetAtPositions)
        .Field("loadAssetAtRefindex", &L::loadAssetAtRefindex)
        .Static("instance", &L::instance)
        .Field("index", &L::index)
        .Field("refPrefabs", &L::refPrefabs)
        .Operation("PatchInitialized", &L::PatchInitialized)
        .Operation("SetParentOfStart", &L::SetParentOfStart)
        .Operation("SetParentOfLevel", &L::SetParentOfLevel)
        .Operation("Next", &L::Next);
});
