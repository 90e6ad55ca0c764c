/*
 * Builds analytics event names and sends them. The level names share one builder, which gets its
 * numbers either from the caller or, in CurrentLevelEvent, from the progress store. Making a name
 * sends nothing: the caller passes it to LogAnalyticsEvent, which decides whether it goes out.
 */
#include "core/analytics_events.h"

#include "core/kx_ad_ids.h"
#include "core/store_keys.h"
#include "platform/engine/engine.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/store/progress_store.h"

namespace {

// Wide enough that a stored level of INT_MAX still names level INT_MAX + 1 instead of overflowing.
std::string Build(std::string_view prefix, long long n, int m) {
    std::string name(prefix);
    name += std::to_string(n);
    name += "_Mode_";
    name += std::to_string(m);
    return name;
}

}  // namespace

std::string LevelEvent(std::string_view prefix, int n, int m) {
    return Build(prefix, n, m);
}

std::string CurrentLevelEvent(std::string_view prefix) {
    int level = 0;
    int mode = 0;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (engine && engine->hasStore()) {
        level = engine->store().GetInt(keys::level_number);
        mode = engine->store().GetInt(keys::Env);
    }
    // A stored level of 11 in mode 0 gives "12_Mode_0" after the prefix. The cast comes before the
    // addition, so 2147483647 becomes 2147483648.
    return Build(prefix, static_cast<long long>(level) + 1, mode);
}

// The index is not shifted: choosing index 0 gives "Selected_Level_0", while CurrentLevelEvent
// would call a stored 0 level 1.
std::string SelectedLevel(int k, int m) {
    return LevelEvent("Selected_Level_", k, m);
}

std::string SelectedMode(int m) {
    return "Selected_Mode_" + std::to_string(m);
}

void LogAnalyticsEvent(const std::string& name) {
    if (!KX_AdIDs::Check_Analytics) return;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return;
    if (auto* sdk = engine->service<engine::AnalyticsSdk>()) sdk->LogEvent(name);
}
