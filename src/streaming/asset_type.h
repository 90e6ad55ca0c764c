#pragma once

#include <cstdint>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/base/ref.h"
#include "platform/engine/game_object.h"

// Which streamed asset a placement means. Scene data stores the number, so the order is fixed
// for good: 16 was named Lvl21 long ago and there is no Lvl11 here.
enum class AssetType : std::int32_t {
    Env1,
    Env2,
    Env3,
    Env4,
    Env5,
    Env6,
    Lvl1,
    Lvl2,
    Lvl3,
    Lvl4,
    Lvl5,
    Lvl6,
    Lvl7,
    Lvl8,
    Lvl9,
    Lvl10,
    Lvl21,
    Lvl12,
    Lvl13,
    Lvl14,
    Lvl15,
};

// One kind of asset and the places it goes; a place is an object of the scene whose transform
// the asset takes.
struct PositionAndAssetType {
    AssetType prefabType = AssetType::Env1;
    std::vector<engine::Ref<engine::GameObject>> assetPositions;
};

// {"prefabType": 3, "assetPositions": [{"scene": "..."}]}; both keys may be left out.
template <>
struct engine::FieldCodec<PositionAndAssetType> {
    static void Read(const nlohmann::json& v, PositionAndAssetType& out, ReferenceResolver& r);
    static FieldNode Node(const PositionAndAssetType& v);
};
