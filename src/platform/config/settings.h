#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "platform/base/engine_service.h"
#include "platform/base/log.h"
#include "platform/reflection/json_number.h"

namespace engine {

namespace detail {
// A setting as T when it is a value of T's kind that T holds; nothing otherwise.
template <class T>
std::optional<T> SettingAs(const nlohmann::json& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean()) return v.get<bool>();
        return std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        return JsonInteger<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return JsonReal<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) return v.get<std::string>();
        return std::nullopt;
    } else {
        try {
            return v.get<T>();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }
}

template <class T>
std::string SettingKind() {
    if constexpr (std::is_same_v<T, bool>)
        return "true or false";
    else if constexpr (std::is_integral_v<T>)
        return IntegerRangeText<T>();
    else if constexpr (std::is_floating_point_v<T>)
        return RealRangeText<T>();
    else if constexpr (std::is_same_v<T, std::string>)
        return "a string";
    else
        return "a value of another kind";
}
}  // namespace detail

// The game's settings: assets/config/settings.json, with <data-dir>/settings.json merged over
// it (an object member at a time), so a device or a test can change one value and keep the rest.
// Ad-unit ids, links and SDK stand-in behaviour live here, never in code.
//
// An engine service with no part in the frame: the engine makes it first and lets it go last,
// so every other service and component can read it for as long as it lives.
class Settings : public EngineService {
  public:
    // A missing override file is normal; a broken one is logged and ignored.
    void Load(const std::filesystem::path& assetsDir, const std::filesystem::path& dataDir,
              Log& log);
    void Merge(const nlohmann::json& patch);
    // Where refused values are reported; Load sets it too.
    void SetLog(Log& log) { log_ = &log; }
    // The engine's log, for readers of the settings that report what they refuse.
    Log* log() const { return log_; }

    // A value by JSON pointer ("/analytics/available"); the fallback when absent. A mistyped
    // or out-of-range value reads as the fallback too, and is reported once in the engine log.
    template <class T>
    T Get(const std::string& pointer, T fallback) const {
        const nlohmann::json* value = Find(pointer);
        if (!value) return fallback;
        if (std::optional<T> read = detail::SettingAs<T>(*value)) return *std::move(read);
        Refuse(pointer, *value, detail::SettingKind<T>());
        return fallback;
    }
    const nlohmann::json& data() const { return data_; }

  private:
    const nlohmann::json* Find(const std::string& pointer) const;
    void Refuse(const std::string& pointer, const nlohmann::json& value,
                const std::string& expected) const;

    nlohmann::json data_ = nlohmann::json::object();
    Log* log_ = nullptr;  // the engine's
    mutable std::mutex reportedMutex_;
    mutable std::set<std::string> reported_;  // pointers refused since the data last changed
};

}  // namespace engine
