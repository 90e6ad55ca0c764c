/*
 * Turns scene files into live scenes in two steps, and reads the list of scenes the game has.
 * Prepare parses a whole file and reports failure as null plus a message, before any object is
 * created; the object it returns builds the scene later from that parsed data. ReadBuildScenes
 * throws DataError instead, at the first entry that is wrong.
 */
#include "platform/assets/data_scene_source.h"

#include "platform/assets/prefab_builder.h"
#include "platform/assets/registry.h"
#include "platform/reflection/json_text.h"

namespace engine {

namespace {
class PreparedDataScene final : public PreparedScene {
  public:
    PreparedDataScene(std::shared_ptr<const PrefabData> data, Log& log)
        : data_(std::move(data)), log_(log) {}
    bool Build(Scene& scene, std::string& error) override {
        scene.SetSkybox(data_->skybox);
        PrefabBuilder::Result result = PrefabBuilder::Build(*data_, scene);
        // Each broken field is its own error line; the scene still runs with the rest.
        for (const std::string& e : result.errors) log_.Error(e);
        // A false result does not mean an empty scene: with two bad fields the objects exist and
        // error reads "2 field errors".
        if (!result.errors.empty()) error = std::to_string(result.errors.size()) + " field errors";
        return result.errors.empty();
    }

  private:
    // Shared ownership keeps the parsed tree alive between Prepare and Build.
    std::shared_ptr<const PrefabData> data_;
    Log& log_;
};
}  // namespace

std::unique_ptr<PreparedScene> DataSceneSource::Prepare(const SceneEntry& entry,
                                                        std::string& error) {
    try {
        return std::make_unique<PreparedDataScene>(parser_.ParseScene(entry.file), log_);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

std::vector<SceneEntry> ReadBuildScenes(AssetSource& source) {
    const std::string file = "scenes/build.json";
    nlohmann::json j;
    try {
        j = ParseJsonText(source.ReadText(file));
    } catch (const std::exception& e) {
        // Read and parse failures both leave as DataError with the file name in front.
        throw DataError(file + ": " + e.what());
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw DataError(file + ": expected {\"scenes\": [...]}");
    std::vector<SceneEntry> scenes;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& s = j["scenes"][i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            !s.contains("file") || !s["file"].is_string())
            throw DataError(file + ": scene " + std::to_string(i) +
                            ": needs a \"name\" and a \"file\"");
        scenes.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
    }
    // Callers can rely on at least one entry.
    if (scenes.empty()) throw DataError(file + ": lists no scenes");
    return scenes;
}

}  // namespace engine
