/*
 * Turns the "quality" block of the settings into a list of drawing levels and an optional pinned
 * level. Bad values are reported to the log, if there is one, and replaced, so callers get a
 * usable result instead of an error. ReadQualityLevels checks each entry through ReadLevel against
 * a built-in level and never returns an empty list, which QualityLevelAt relies on.
 */
#include "platform/engine/quality_levels.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/config/settings.h"

namespace engine {

namespace {

// What the game draws when the settings say nothing: level 0 must keep a software renderer on
// two threads at 60 frames a second, level 3 is the best picture.
const std::vector<QualityLevel>& BuiltInLevels() {
    static const std::vector<QualityLevel> levels = {
        {"Low", 0, 0, 0.75f, 900.0f, 0.35f},
        {"Medium", 512, 0, 1.0f, 1200.0f, 0.6f},
        {"High", 1024, 2, 1.0f, 1600.0f, 0.85f},
        {"Ultra", 2048, 4, 1.0f, 2500.0f, 1.0f},
    };
    return levels;
}

void Report(const Settings& settings, const std::string& what) {
    if (Log* log = settings.log()) log->Error("quality: " + what);
}

std::optional<QualityLevel> ReadLevel(const nlohmann::json& entry, const QualityLevel& fallback,
                                      std::string& why) {
    if (!entry.is_object()) {
        why = "is not an object";
        return std::nullopt;
    }
    // Starts from the fallback, so an entry holding only "drawDistance" changes that one value.
    // Work is done on a copy: a rejected entry leaves nothing half applied.
    QualityLevel level = fallback;
    const auto number = [&](const char* key, double lo, double hi, auto& field) {
        auto it = entry.find(key);
        // A missing key counts as success and keeps the fallback's value; only a present but wrong
        // one fails. Both bounds are allowed.
        if (it == entry.end()) return true;
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo ||
            it->get<double>() > hi) {
            why = std::string("'") + key + "' must be a number from " + std::to_string(lo) +
                  " to " + std::to_string(hi);
            return false;
        }
        field = static_cast<std::decay_t<decltype(field)>>(it->get<double>());
        return true;
    };
    if (auto it = entry.find("name"); it != entry.end()) {
        if (!it->is_string()) {
            why = "'name' must be a string";
            return std::nullopt;
        }
        level.name = it->get<std::string>();
    }
    // Stops at the first failure, so the reason names a single key.
    if (!number("shadowMapSize", 0, 8192, level.shadowMapSize) ||
        !number("msaaSamples", 0, 16, level.msaaSamples) ||
        !number("renderScale", 0.25, 1, level.renderScale) ||
        !number("drawDistance", 10, 100000, level.drawDistance) ||
        !number("sceneryDensity", 0, 1, level.sceneryDensity))
        return std::nullopt;
    return level;
}

}  // namespace

std::vector<QualityLevel> ReadQualityLevels(const Settings& settings) {
    const nlohmann::json& data = settings.data();
    auto block = data.find("quality");
    if (block == data.end() || !block->is_object() || !block->contains("levels"))
        return BuiltInLevels();
    const nlohmann::json& list = (*block)["levels"];
    if (!list.is_array() || list.empty()) {
        Report(settings,
               "setting /quality/levels must be a list of levels; the built-in ones are used");
        return BuiltInLevels();
    }
    std::vector<QualityLevel> levels;
    for (size_t i = 0; i < list.size(); ++i) {
        // Entries beyond the built-in four fall back on the last: index 5 gives min(5, 3) = 3,
        // "Ultra".
        const QualityLevel& fallback = BuiltInLevels()[std::min(i, BuiltInLevels().size() - 1)];
        std::string why;
        if (std::optional<QualityLevel> level = ReadLevel(list[i], fallback, why)) {
            levels.push_back(*level);
        } else {
            Report(settings,
                   "level " + std::to_string(i) + " " + why + "; the built-in level is used");
            // A bad entry is replaced, not dropped, so later levels keep their numbers.
            levels.push_back(fallback);
        }
    }
    return levels;
}

const QualityLevel& QualityLevelAt(const std::vector<QualityLevel>& levels, int level) {
    // Needs a non-empty list. With four levels, 7 gives level 3 and -2 gives level 0. The
    // reference points into the caller's vector.
    return levels[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(levels.size()) - 1))];
}

std::optional<int> ReadPinnedQuality(const Settings& settings, int levelCount) {
    const nlohmann::json& data = settings.data();
    auto block = data.find("quality");
    if (block == data.end() || !block->is_object()) return std::nullopt;
    auto it = block->find("level");
    if (it == block->end() || it->is_null()) return std::nullopt;
    // Compared as long long, so a huge number is refused before the narrowing to int below. With
    // four levels 0 to 3 pass, while 2.0 fails as a non-integer.
    if (!it->is_number_integer() || it->get<long long>() < 0 ||
        it->get<long long>() >= levelCount) {
        Report(settings, "setting /quality/level must be null or a level from 0 to " +
                             std::to_string(levelCount - 1) + ", found " + it->dump() +
                             "; it is ignored");
        return std::nullopt;
    }
    return it->get<int>();
}

}  // namespace engine
