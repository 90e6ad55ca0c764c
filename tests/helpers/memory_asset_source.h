/*
 * Serves asset text to the engine from maps that a test fills, and simulates slow and unreadable
 * files. The test sets up paths first; the engine then asks for a path's latency and its text. One
 * mutex guards all the containers, so a test may change them while reads run on another thread.
 * Reads and latency requests are recorded as they arrive.
 */
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/prefab_parser.h"
#include "platform/engine/engine.h"

// Asset files held in memory, with a chosen latency per file and files that fail to read, so
// tests can show the order and failure rules of streaming.
class MemoryAssetSource : public engine::AssetSource {
  public:
    void Add(const std::string& path, std::string text, int latencyFrames = 1) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(text);
        latency_[path] = latencyFrames;
    }
    void Fail(const std::string& path) {
        std::lock_guard lock(mutex_);
        failing_.insert(path);
    }
    void Heal(const std::string& path) {
        std::lock_guard lock(mutex_);
        failing_.erase(path);
    }

    std::string ReadText(const std::string& path) override {
        std::lock_guard lock(mutex_);
        reads_.push_back(path);
        // The failure mark is checked before the lookup, so a marked path throws even when its
        // text is stored, and Heal brings that same text back.
        if (failing_.count(path)) throw std::runtime_error("simulated read failure");
        auto it = files_.find(path);
        if (it == files_.end()) throw std::runtime_error("no such file");
        return it->second;
    }
    int LatencyFrames(const std::string& path) override {
        std::lock_guard lock(mutex_);
        // The frame comes from the current engine, so one must exist whenever latency is asked
        // for.
        requests_.push_back({path, engine::Engine::Current().frameCount()});
        auto it = latency_.find(path);
        return it == latency_.end() ? 1 : it->second;
    }

    struct RequestRecord {
        std::string path;
        std::uint64_t frame;
    };
    std::vector<RequestRecord> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, int> latency_;
    std::set<std::string> failing_;
    std::vector<std::string> reads_;
    std::vector<RequestRecord> requests_;
};

// A simple object prefab: {"name": NAME}.
inline std::string NamedPrefab(const std::string& name) {
    // The name goes in unescaped, so it must hold no quote or backslash.
    return "{\"name\": \"" + name + "\"}";
}
