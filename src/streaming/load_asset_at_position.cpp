/*
 * Adds a placement entry to the scene's AssetRefObjectData at start and offers a reset of its
 * counters. LoadEnvAssetRef::Next calls that reset for entries in its own list whose
 * IndexOfExecution equals the step just finished.
 */
#include "streaming/load_asset_at_position.h"

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "streaming/asset_ref_object_data.h"

void LoadAssetAtPosition::Start() {
    // Read in Start because the holder sets this handle in its Awake.
    AssetRefObjectData* data = AssetRefObjectData::instance.get();
    if (!data) {
        // Scene data without the holder: the entry would silently never be re-armed.
        engine::Engine::Current().log().Error(
            "LoadAssetAtPosition on '" + gameObject().Path() +
            "': there is no AssetRefObjectData in the scene; the entry is not collected");
        return;
    }
    data->loadAssetAtPositions.push_back(this);
}

// Resets the three counters only; `_completed` keeps its objects, and the entry stays in whichever
// lists hold it.
void LoadAssetAtPosition::Init() {
    index = 0;
    typeIndex = 0;
    oldIndexCounter = 0;
}

STUNTDRIVE_REGISTER_COMPONENT(LoadAssetAtPosition, [](engine::TypeInfo<LoadAssetAtPosition>& t) {
    using L = LoadAssetAtPosition;
    t.Field("IndexOfExecution", &L::IndexOfExecution)
        .Field("typeAndItsPositions", &L::typeAndItsPositions)
        .Field("asset", &L::asset)
        .Field("_completed", &L::_completed)
        .Field("index", &L::index)
        .Field("typeIndex", &L::typeIndex)
        .Field("oldIndexCounter", &L::oldIndexCounter)
        .Operation("Init", &L::Init);
});
