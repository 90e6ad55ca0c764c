#pragma once

#include <cstdint>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "streaming/asset_type.h"

// A placement entry: what goes where, and the streaming step after which it is re-armed. It
// joins the scene's AssetRefObjectData when it starts.
class LoadAssetAtPosition : public engine::Component {
  public:
    std::int32_t IndexOfExecution = 0;
    std::vector<PositionAndAssetType> typeAndItsPositions;
    engine::AssetReference asset;
    std::vector<engine::Ref<engine::GameObject>> _completed;
    std::int32_t index = 0;
    std::int32_t typeIndex = 0;
    std::int32_t oldIndexCounter = 0;

    void Start() override;
    void Init();
};
