#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "streaming/asset_ref_prefabs.h"
#include "streaming/load_asset_at_position.h"

// Streams the environment into the gameplay scene: the start object under `startPos`, then each
// piece of `enviorenmnet` under this object, one at a time, looking for each every half second
// of game time until it is there. When the last piece is placed, the placement entries of this
// step are re-armed.
class LoadEnvAssetRef : public engine::Component {
  public:
    engine::Ref<engine::GameObject> startPos;  // its transform is the start anchor
    // Instantiated as the start object; when empty, an object the editor left at _completed[0]
    // is the start object instead.
    engine::AssetReference startObject;
    std::vector<engine::AssetReference> enviorenmnet;
    // [0] the start object, [k] the piece enviorenmnet[k - 1].
    std::vector<engine::Ref<engine::GameObject>> _completed;
    std::vector<engine::Ref<LoadAssetAtPosition>> loadAssetAtPositions;
    std::int32_t loadAssetAtRefindex = 0;
    static engine::Ref<LoadEnvAssetRef> instance;
    std::int32_t index = 0;  // in _completed, the next object to place
    engine::Ref<AssetRefPrefabs> refPrefabs;

    // A piece still missing after this long is reported once; the looking goes on.
    static constexpr double kMissingAfterSeconds = 10.0;
    static constexpr float kLookIntervalSeconds = 0.5f;

    void Awake() override;
    void Start() override;

    void PatchInitialized();
    engine::Sequence LoadStartAndWaitUntilComplete();
    engine::Sequence LoadAndWaitUntilComplete();
    void SetParentOfStart();
    void SetParentOfLevel();
    void Next();

  private:
    void Request(const engine::AssetReference& reference);
    // The object to place now, or null when there is none: then either another look is
    // scheduled or, for an empty entry, the streaming stops.
    engine::GameObject* Arrived(const char* operation);
    void PlacedGoOn();
    std::string PieceName(std::int32_t at) const;
    void LogError(const std::string& text) const;

    double requestedAt_ = 0.0;
    bool missingReported_ = false;
};
