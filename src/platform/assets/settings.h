#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/log.h"

namespace engine {

// The game's settings: assets/config/settings.json, with <data-dir>/settings.json merged over
// it (an object member at a time), so a device or a test can change one value and keep the rest.
// Ad-unit ids, links and SDK stand-in behaviour live here, never in code.
class Settings {
  public:
    // A missing override file is normal; a broken one is logged and ignored.
    void Load(const std::filesystem::path& assetsDir, const std::filesystem::path& dataDir,
              Log& log);
    void Merge(const nlohmann::json& patch);

    // A value by JSON pointer ("/analytics/available"); the default when absent or mistyped.
    template <class T>
    T Get(const std::string& pointer, T fallback) const {
        try {
            const nlohmann::json::json_pointer p(pointer);
            if (!data_.contains(p)) return fallback;
            return data_.at(p).get<T>();
        } catch (const std::exception&) {
            return fallback;
        }
    }
    const nlohmann::json& data() const { return data_; }

  private:
    nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace engine
