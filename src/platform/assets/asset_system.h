#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/assets/prefab_parser.h"
#include "platform/engine/engine.h"

namespace engine {

// Asynchronous instantiation of asset references: the file is read and parsed on a worker
// thread, the objects are created on the main thread between frames, at the top level of the
// scene that was active when the request was made.
class AssetSystem final : public EngineService {
  public:
    AssetSystem(Engine& engine, std::unique_ptr<AssetSource> source);
    ~AssetSystem() override;

    // Completes with the created root object, or fails: absent reference (at once), unreadable
    // or malformed file, or the requesting scene unloaded meanwhile.
    Task<Ref<GameObject>> InstantiateAsync(const AssetReference& reference);

    // Synchronous form for tools and tests; field errors are written to the engine log.
    GameObject* InstantiateNow(const AssetReference& reference, std::string* error = nullptr);

    PrefabParser& parser() { return parser_; }
    AssetSource& source() { return *source_; }
    size_t pendingCount() const { return requests_.size(); }

    void BetweenFrames() override;
    void Shutdown() override;

  private:
    struct Request {
        std::string path;
        std::uint64_t readyFrame;
        std::uint64_t sceneGeneration;
        std::future<std::shared_ptr<const PrefabData>> parsed;
        TaskCompletionSource<Ref<GameObject>> done;
    };

    void WorkerLoop();
    std::future<std::shared_ptr<const PrefabData>> ParseOnWorker(const std::string& path);
    GameObject* Create(const PrefabData& data);

    Engine& engine_;
    std::unique_ptr<AssetSource> source_;
    PrefabParser parser_;
    std::vector<std::unique_ptr<Request>> requests_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<std::shared_ptr<const PrefabData>()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
