/*
 * Picks one streaming object by the stored mode, hides the others, shortens the chosen one's piece
 * list and only then activates it. A stored mode out of range is logged and moved to the nearest
 * valid one. An empty list or an empty chosen entry is logged and nothing is activated.
 */
#include "streaming/environment_for_mode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/quality_levels.h"
#include "streaming/load_env_asset_ref.h"

STUNTDRIVE_REGISTER_COMPONENT(EnvironmentForMode, [](engine::TypeInfo<EnvironmentForMode>& t) {
    t.Field("environments", &EnvironmentForMode::environments);
});

void EnvironmentForMode::Awake() {
    engine::Engine& e = engine::Engine::Current();
    if (environments.empty()) {
        e.log().Error("EnvironmentForMode: no environments are listed; nothing is streamed");
        return;
    }
    const int stored = Progress().GetInt(keys::Env, 0);
    const int last = static_cast<int>(environments.size()) - 1;
    // The empty-list return above keeps last at 0 or more, as clamp needs. With three
    // environments, a stored 5 becomes 2 and -1 becomes 0.
    const int mode = std::clamp(stored, 0, last);
    if (mode != stored)
        e.log().Error("EnvironmentForMode: stored mode " + std::to_string(stored) +
                      " is not one of 0 to " + std::to_string(last) + "; mode " +
                      std::to_string(mode) + " is streamed");
    for (int i = 0; i <= last; ++i)
        if (engine::GameObject* o = environments[static_cast<size_t>(i)].get(); o && i != mode)
            o->SetActive(false);
    engine::GameObject* chosen = environments[static_cast<size_t>(mode)].get();
    if (!chosen) {
        e.log().Error("EnvironmentForMode: mode " + std::to_string(mode) + " has no environment");
        return;
    }
    if (LoadEnvAssetRef* stream = chosen->GetComponent<LoadEnvAssetRef>()) {
        const double density = engine::QualityLevelAt(engine::ReadQualityLevels(e.settings()),
                                                      e.device().qualityLevel())
                                   .sceneryDensity;
        auto& pieces = stream->enviorenmnet;
        // Rounding up keeps at least one piece at any density above 0: 10 pieces at 0.25 leave 3.
        // A density above 1 keeps them all.
        const size_t keep =
            std::min(pieces.size(), static_cast<size_t>(std::ceil(density * pieces.size())));
        pieces.resize(keep);
    }
    chosen->SetActive(true);
}
