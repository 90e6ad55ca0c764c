/*
 * Reads a whole asset through the asset service's source or, without that service, through a file
 * source built for the one call.
 */
#include "platform/render/scene_assets.h"

#include <stdexcept>

#include "platform/assets/asset_system.h"
#include "platform/engine/engine.h"
#include "platform/host/game_host.h"

namespace engine {

std::string ReadSceneAsset(Engine& engine, const std::string& path) {
    try {
        if (AssetSystem* assets = engine.service<AssetSystem>())
            return assets->source().ReadText(path);
        // An empty assetsDir counts as not set, and only then is the folder searched for.
        const auto dir = engine.options().assetsDir.empty() ? GameHost::FindAssetsDir()
                                                            : engine.options().assetsDir;
        FileAssetSource source(dir.string());
        return source.ReadText(path);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

}  // namespace engine
