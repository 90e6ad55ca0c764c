#pragma once

#include <vector>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// Each mode streams its own environment around the level: the gameplay scene holds one
// streaming controller per mode, all inactive, and this switches on the one of the stored mode
// ("Env"), with as many of its pieces as the graphics quality level's scenery density keeps
// (the pieces are listed nearest first, so a sparse world loses the distant ones).
class EnvironmentForMode : public engine::Component {
  public:
    // One object per mode, each carrying a LoadEnvAssetRef.
    std::vector<engine::Ref<engine::GameObject>> environments;

    void Awake() override;
};
