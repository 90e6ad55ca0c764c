/*
 * Builds the settings in two layers: the file in the assets folder is the base, and the one in the
 * data folder is patched over it.
 */
#include "platform/assets/settings.h"

#include <fstream>

namespace engine {

namespace {
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, Log& log) {
    std::error_code ec;
    // With `ec` a failed lookup does not throw; it counts as a missing file, which is not logged.
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream in(path);
    if (!in) {
        log.Error("Settings file " + path.string() + " cannot be read");
        return false;
    }
    try {
        out = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        log.Error("Settings file " + path.string() + " is not valid JSON: " + e.what());
        return false;
    }
    // Merging a patch that is not an object would replace all the settings instead of adding to
    // them.
    if (!out.is_object()) {
        log.Error("Settings file " + path.string() + " must hold a JSON object");
        return false;
    }
    return true;
}
}  // namespace

void Settings::Load(const std::filesystem::path& assetsDir, const std::filesystem::path& dataDir,
                    Log& log) {
    nlohmann::json base;
    if (ReadJsonFile(assetsDir / "config" / "settings.json", base, log)) data_ = base;
    nlohmann::json local;
    // An empty folder is skipped, as the path would otherwise point into the working directory.
    if (!dataDir.empty() && ReadJsonFile(dataDir / "settings.json", local, log)) Merge(local);
}

void Settings::Merge(const nlohmann::json& patch) {
    // Follows JSON Merge Patch: objects merge member by member, lists are replaced whole and null
    // removes a member.
    data_.merge_patch(patch);
}

}  // namespace engine
