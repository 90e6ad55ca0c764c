#pragma once

#include <type_traits>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/assets/asset_system.h"
#include "platform/engine/engine.h"

// The one place where the game instantiates streamed assets (levels, stages, cars, environment
// pieces). It keeps no state: each operation appends what it creates to the caller's list, in
// reference order, and the returned task completes (or fails with the platform's error) when
// the operation is over. The list is only appended to; the objects belong to the scene.
class AssetRefLoader {
  public:
    template <class T>
    using Results = std::vector<engine::Ref<T>>;

    template <class T>
    static engine::Task<> CreateAssetAddToList(engine::AssetReference reference,
                                               Results<T>& completedObjs);

    // One instantiation at a time: the next is requested only after the previous object was
    // appended, so the list order is the reference order whatever each asset's latency.
    template <class T>
    static engine::Task<> CreateAssetsAddToList(std::vector<engine::AssetReference> references,
                                                Results<T>& completedObjs);

    // The same, for a list that belongs to `owner` (a field of a component): once the owner is
    // destroyed the load ends where it is and never touches the list again.
    template <class T>
    static engine::Task<> CreateAssetAddToList(const engine::Component& owner,
                                               engine::AssetReference reference,
                                               Results<T>& completedObjs);
    template <class T>
    static engine::Task<> CreateAssetsAddToList(const engine::Component& owner,
                                                std::vector<engine::AssetReference> references,
                                                Results<T>& completedObjs);

  private:
    // The created object as the list's element type; another type becomes an empty entry.
    template <class T>
    static engine::Ref<T> Convert(const engine::Ref<engine::GameObject>& created) {
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            return created;
        } else {
            engine::GameObject* object = created.get();
            return engine::Ref<T>(object ? object->GetComponent<T>() : nullptr);
        }
    }
    static engine::Task<engine::Ref<engine::GameObject>> Instantiate(
        const engine::AssetReference& reference);
};

template <class T>
engine::Task<> AssetRefLoader::CreateAssetAddToList(engine::AssetReference reference,
                                                    Results<T>& completedObjs) {
    engine::Ref<engine::GameObject> created = co_await Instantiate(reference);
    completedObjs.push_back(Convert<T>(created));
}

template <class T>
engine::Task<> AssetRefLoader::CreateAssetsAddToList(std::vector<engine::AssetReference> references,
                                                     Results<T>& completedObjs) {
    for (const engine::AssetReference& reference : references) {
        engine::Ref<engine::GameObject> created = co_await Instantiate(reference);
        completedObjs.push_back(Convert<T>(created));
    }
}

// The owner is the coroutine's first parameter, so its frame is tied to that component: when
// the component is gone, the engine destroys the frame instead of resuming it.
template <class T>
engine::Task<> AssetRefLoader::CreateAssetAddToList(const engine::Component& /*owner*/,
                                                    engine::AssetReference reference,
                                                    Results<T>& completedObjs) {
    engine::Ref<engine::GameObject> created = co_await Instantiate(reference);
    completedObjs.push_back(Convert<T>(created));
}

template <class T>
engine::Task<> AssetRefLoader::CreateAssetsAddToList(const engine::Component& /*owner*/,
                                                     std::vector<engine::AssetReference> references,
                                                     Results<T>& completedObjs) {
    for (const engine::AssetReference& reference : references) {
        engine::Ref<engine::GameObject> created = co_await Instantiate(reference);
        completedObjs.push_back(Convert<T>(created));
    }
}
