/*
 * Stores the level and, where given, the car and mode before requesting the gameplay scene; a
 * choice left empty keeps its stored value.
 */
#include "gameplay/level_start.h"

#include "core/scene_names.h"
#include "core/store_keys.h"
#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"

void StartLevel(engine::Engine& engine, int level, std::optional<int> car,
                std::optional<int> mode) {
    engine.store().SetInt(keys::level_number, level);
    if (car) engine.store().SetInt(keys::MMum, *car);
    if (mode) engine.store().SetInt(keys::Env, *mode);
    engine.RequestSceneLoad(scenes::kGamePlay);
}
