/*
 * Loads the settings, layers the overrides over them and looks values up by JSON pointer. Refuse
 * reports an unusable value once per pointer, until Load or Merge clears the set of reported ones.
 * The mutex guards that set alone, so data_ must not change while another thread reads it.
 */
#include "platform/config/settings.h"

#include <fstream>
#include <sstream>

#include "platform/reflection/data_error.h"
#include "platform/reflection/json_text.h"

namespace engine {

namespace {
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, Log& log) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Streaming an empty buffer sets the fail bit, so an empty file is reported here and not as
    // bad JSON.
    if (!in || !(text << in.rdbuf())) {
        log.Error("Settings file " + path.string() + " cannot be read");
        return false;
    }
    try {
        out = ParseJsonText(text.str());
    } catch (const DataError& e) {
        log.Error("Settings file " + path.string() + " is refused: " + e.what());
        return false;
    } catch (const std::exception& e) {
        log.Error("Settings file " + path.string() + " is not valid JSON: " + e.what());
        return false;
    }
    if (!out.is_object()) {
        log.Error("Settings file " + path.string() + " must hold a JSON object");
        return false;
    }
    return true;
}
}  // namespace

void Settings::Load(const std::filesystem::path& assetsDir, const std::filesystem::path& dataDir,
                    Log& log) {
    log_ = &log;
    nlohmann::json base;
    // Replaces everything held so far; if the file is missing or refused, the earlier data stays.
    if (ReadJsonFile(assetsDir / "config" / "settings.json", base, log)) data_ = std::move(base);
    nlohmann::json local;
    if (!dataDir.empty() && ReadJsonFile(dataDir / "settings.json", local, log)) Merge(local);
    std::lock_guard lock(reportedMutex_);
    reported_.clear();
}

void Settings::Merge(const nlohmann::json& patch) {
    // Objects merge by member, arrays are replaced whole and null deletes: {"a":{"x":5}} over
    // {"a":{"x":1,"y":2}} leaves y at 2.
    data_.merge_patch(patch);
    std::lock_guard lock(reportedMutex_);
    reported_.clear();
}

const nlohmann::json* Settings::Find(const std::string& pointer) const {
    try {
        const nlohmann::json::json_pointer p(pointer);
        // Points into data_, so the result holds only until the next Load or Merge.
        return data_.contains(p) ? &data_.at(p) : nullptr;
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
}

void Settings::Refuse(const std::string& pointer, const nlohmann::json& value,
                      const std::string& expected) const {
    {
        std::lock_guard lock(reportedMutex_);
        // The lock ends with this block, so log sinks run without it.
        if (!reported_.insert(pointer).second) return;
    }
    if (log_)
        log_->Error("Setting " + pointer + " must be " + expected + ", found " + value.dump() +
                    "; its default is used");
}

}  // namespace engine
