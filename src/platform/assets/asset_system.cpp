/*
 * Turns prefab references into scene objects in two stages: a worker thread parses the file and
 * the main thread builds the objects. InstantiateAsync queues the parse and records a Request;
 * BetweenFrames later takes the due requests, collects their data and completes their tasks.
 * mutex_ guards only jobs_ and stopping_, so requests_ must stay with the main thread.
 */
#include "platform/assets/asset_system.h"

#include <algorithm>

#include "platform/assets/prefab_builder.h"
#include "platform/assets/registry.h"

namespace engine {

AssetSystem::AssetSystem(Engine& engine, std::unique_ptr<AssetSource> source)
    : engine_(engine), source_(std::move(source)), parser_(*source_) {
    // Started in the body, when all members exist, because WorkerLoop uses the mutex, the queue
    // and the condition at once.
    worker_ = std::thread([this] { WorkerLoop(); });
}

AssetSystem::~AssetSystem() {
    Shutdown();
}

void AssetSystem::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        // Makes a repeated call harmless: the destructor calls Shutdown again after an explicit
        // one.
        if (stopping_ && !worker_.joinable()) return;
        // Set under the lock, so the worker cannot miss it between testing the condition and going
        // to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Moved out first, so code that runs on an error finds requests_ already empty.
    auto requests = std::move(requests_);
    requests_.clear();
    for (auto& r : requests) r->done.SetError("the engine stopped before " + r->path + " loaded");
}

void AssetSystem::WorkerLoop() {
    for (;;) {
        std::packaged_task<std::shared_ptr<const PrefabData>()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                jobs_.clear();  // broken promises: whoever waits gets an error, not a hang
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs outside the lock, so new requests can be queued during a parse. A parse exception
        // is kept in the future and does not end the thread.
        job();
    }
}

std::future<std::shared_ptr<const PrefabData>> AssetSystem::ParseOnWorker(const std::string& path) {
    // The path is copied into the job, which may run after the caller's string is gone.
    std::packaged_task<std::shared_ptr<const PrefabData>()> job(
        [this, path] { return parser_.ParsePrefab(path); });
    auto future = job.get_future();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return future;
}

Task<Ref<GameObject>> AssetSystem::InstantiateAsync(const AssetReference& reference) {
    auto request = std::make_unique<Request>();
    Task<Ref<GameObject>> task = request->done.GetTask();
    if (reference.empty()) {
        request->done.SetError("absent asset reference");
        return task;
    }
    request->path = reference.path;
    // At least one frame passes: at frame 100 a latency of 0 gives readyFrame 101, and 3 gives
    // 103.
    const int latency = std::max(1, source_->LatencyFrames(reference.path));
    request->readyFrame = engine_.frameCount() + static_cast<std::uint64_t>(latency);
    request->sceneGeneration = engine_.sceneGeneration();
    request->parsed = ParseOnWorker(reference.path);
    requests_.push_back(std::move(request));
    return task;
}

// Build errors are logged without stopping. The result is the first root, or null without a scene
// or any root.
GameObject* AssetSystem::Create(const PrefabData& data) {
    Scene* scene = engine_.activeScene();
    if (!scene) return nullptr;
    PrefabBuilder::Result result = PrefabBuilder::Build(data, *scene);
    for (const std::string& e : result.errors) engine_.log().Error(e);
    return result.roots.empty() ? nullptr : result.roots.front();
}

GameObject* AssetSystem::InstantiateNow(const AssetReference& reference, std::string* error) {
    try {
        if (reference.empty()) throw DataError("absent asset reference");
        return Create(*parser_.ParsePrefab(reference.path));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

void AssetSystem::BetweenFrames() {
    const std::uint64_t frame = engine_.frameCount();
    // Completed requests leave the list before their continuations run, and those may add new
    // requests; so take the due ones out first.
    std::vector<std::unique_ptr<Request>> due;
    for (auto& r : requests_)
        if (frame >= r->readyFrame) due.push_back(std::move(r));
    // Moving the due requests out left null entries behind, which are dropped here; the others
    // keep their order.
    std::erase(requests_, nullptr);
    for (auto& r : due) {
        std::shared_ptr<const PrefabData> data;
        try {
            // Latency has passed; the worker has had frames to parse, so this rarely waits, and
            // waiting here keeps completions on the same frame in every run of a seed.
            data = r->parsed.get();
        } catch (const std::exception& e) {
            r->done.SetError(e.what());
            continue;
        }
        // Compared for each request in turn, since completing an earlier one may have changed the
        // scene.
        if (r->sceneGeneration != engine_.sceneGeneration()) {
            r->done.SetError(r->path + ": the scene that asked for it has been unloaded");
            continue;
        }
        GameObject* root = Create(*data);
        if (root)
            r->done.SetResult(Ref<GameObject>(root));
        else
            r->done.SetError(r->path + ": no scene to create it in");
    }
}

}  // namespace engine
