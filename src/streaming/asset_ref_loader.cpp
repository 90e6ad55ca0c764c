/*
 * Looks up the engine's asset system on each call and forwards the reference to it; without one it
 * returns an already failed task, so callers meet the error when they await.
 */
#include "streaming/asset_ref_loader.h"

#include <stdexcept>

engine::Task<engine::Ref<engine::GameObject>> AssetRefLoader::Instantiate(
    const engine::AssetReference& reference) {
    engine::AssetSystem* assets = engine::Engine::Current().service<engine::AssetSystem>();
    if (!assets) {
        engine::TaskCompletionSource<engine::Ref<engine::GameObject>> failed;
        failed.SetError("no asset streaming in this engine");
        return failed.GetTask();
    }
    return assets->InstantiateAsync(reference);
}
