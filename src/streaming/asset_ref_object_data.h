#pragma once

#include <cstdint>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "streaming/load_asset_at_position.h"

// The scene's environment references and the placement entries that registered themselves.
// `dataSend` turns true, once, on the first frame the first environment object is there.
class AssetRefObjectData : public engine::Component {
  public:
    engine::AssetReference forestEnviornmnet;
    engine::AssetReference hillEnviornmnet;
    std::vector<engine::AssetReference> _referencesEnviornment;
    std::vector<engine::Ref<engine::GameObject>> _completedEnviornment;
    std::vector<engine::Ref<LoadAssetAtPosition>> loadAssetAtPositions;
    std::int32_t loadAssetAtRefindex = 0;
    static engine::Ref<AssetRefObjectData> instance;
    bool dataSend = false;

    void Awake() override;
    void Update() override;

    // The first environment object, or an empty handle when there is none (yet).
    engine::Ref<engine::GameObject> GetEnviornment() const;
};
