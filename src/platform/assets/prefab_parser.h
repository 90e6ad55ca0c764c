#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/assets/prefab_data.h"

namespace engine {

// Reads asset files. Paths are relative to the assets folder and may not leave it.
class AssetSource {
  public:
    virtual ~AssetSource() = default;
    // The file's text; throws std::runtime_error when it cannot be read. Called on a worker.
    virtual std::string ReadText(const std::string& path) = 0;
    // Frames an instantiation of `path` takes at the least (tests use it to model slow assets).
    virtual int LatencyFrames(const std::string& /*path*/) { return 1; }
};

class FileAssetSource : public AssetSource {
  public:
    explicit FileAssetSource(std::string root) : root_(std::move(root)) {}
    std::string ReadText(const std::string& path) override;

  private:
    std::string root_;
};

// True for a relative path of plain names ("prefabs/cars/car_00.json"): no "..", no absolute
// path, no empty or hidden parts, so data can never point outside the assets folder.
bool IsSafeAssetPath(const std::string& path);

// Objects nest at most this deep in a scene or a prefab, nested prefabs included: building,
// copying and walking a tree recurse once a level.
inline constexpr int kMaxObjectLevels = 64;

// Turns prefab and scene files into expanded object trees. Nested prefabs are parsed once and
// reused; the parser is safe to call from several threads.
class PrefabParser {
  public:
    explicit PrefabParser(AssetSource& source) : source_(source) {}

    // Throws DataError with a message naming the file, the object and the field.
    std::shared_ptr<const PrefabData> ParsePrefab(const std::string& path);
    std::shared_ptr<const PrefabData> ParseScene(const std::string& path);

    AssetSource& source() { return source_; }

  private:
    struct Expansion;
    // `levelsAbove`: object levels above the file's top, where a nested prefab is named.
    std::shared_ptr<const PrefabData> Parse(const std::string& path, bool scene,
                                            std::vector<std::string>& stack, int levelsAbove);

    AssetSource& source_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const PrefabData>> cache_;
};

}  // namespace engine
