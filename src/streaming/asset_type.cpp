/*
 * Converts a placement record between scene JSON and PositionAndAssetType, leaving each member to
 * its own codec. Reading is strict about key names and changes the target only when the whole
 * record was read.
 */
#include "streaming/asset_type.h"

#include <string>
#include <utility>

namespace engine {

void FieldCodec<PositionAndAssetType>::Read(const nlohmann::json& v, PositionAndAssetType& out,
                                            ReferenceResolver& r) {
    if (!v.is_object()) detail::Expected("an object with prefabType and assetPositions", v);
    // Into a fresh record first, so a bad entry leaves the field as it was.
    PositionAndAssetType read;
    // Walks the keys that are present, so an unknown one is noticed, while a missing one keeps its
    // default: Env1 or an empty list.
    for (auto it = v.begin(); it != v.end(); ++it) {
        try {
            if (it.key() == "prefabType")
                FieldCodec<AssetType>::Read(it.value(), read.prefabType, r);
            else if (it.key() == "assetPositions")
                FieldCodec<decltype(read.assetPositions)>::Read(it.value(), read.assetPositions, r);
            else
                throw DataError("unknown key (expected prefabType or assetPositions)");
        } catch (const DataError& e) {
            // The key goes in front of the inner message, so a stray key "size" is reported as
            // "size: unknown key (expected prefabType or assetPositions)".
            throw DataError(it.key() + ": " + e.what());
        }
    }
    out = std::move(read);
}

FieldNode FieldCodec<PositionAndAssetType>::Node(const PositionAndAssetType& v) {
    return FieldNode::OfRecord(
        {{"prefabType", FieldCodec<AssetType>::Node(v.prefabType)},
         {"assetPositions", FieldCodec<decltype(v.assetPositions)>::Node(v.assetPositions)}});
}

}  // namespace engine
