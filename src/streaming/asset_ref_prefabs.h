#pragma once

#include "platform/assets/asset_reference.h"
#include "platform/base/ref.h"
#include "platform/engine/component.h"

// The scene's named asset references for environments, levels and army cars, set in the
// editor. One per scene; `instance` is the one registered last.
class AssetRefPrefabs : public engine::Component {
  public:
    engine::AssetReference Env1, Env2, Env3, Env4, Env5, Env6;
    engine::AssetReference Lvl1, Lvl2, Lvl3, Lvl4, Lvl5, Lvl6, Lvl7, Lvl8, Lvl9, Lvl10, Lvl11,
        Lvl12, Lvl13, Lvl14, Lvl15;
    engine::AssetReference ArmyCar1, ArmyCar2, ArmyCar3, ArmyCar4, ArmyCar5, ArmyCar6;

    static engine::Ref<AssetRefPrefabs> instance;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
};
