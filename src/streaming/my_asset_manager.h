#pragma once

#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/engine/component.h"

// The level references as the editor lists them; nothing streams from here yet.
class MyAssetManager : public engine::Component {
  public:
    std::vector<engine::AssetReference> Levels;
};
