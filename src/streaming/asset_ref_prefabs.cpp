#include "streaming/asset_ref_prefabs.h"

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

engine::Ref<AssetRefPrefabs> AssetRefPrefabs::instance;

void AssetRefPrefabs::Awake() {
    instance = this;
}

// Again at start: a registry created after this one and destroyed since leaves this one as the
// scene's registry.
void AssetRefPrefabs::Start() {
    instance = this;
}

// A hidden registry is done for. What goes is the registered one: this one, unless another
// registry started after it.
void AssetRefPrefabs::OnDisable() {
    if (AssetRefPrefabs* registered = instance.get())
        engine::Engine::Current().Destroy(*registered);
}

STUNTDRIVE_REGISTER_COMPONENT(AssetRefPrefabs, [](engine::TypeInfo<AssetRefPrefabs>& t) {
    using P = AssetRefPrefabs;
    t.Field("Env1", &P::Env1)
        .Field("Env2", &P::Env2)
        .Field("Env3", &P::Env3)
        .Field("Env4", &P::Env4)
        .Field("Env5", &P::Env5)
        .Field("Env6", &P::Env6)
        .Field("Lvl1", &P::Lvl1)
        .Field("Lvl2", &P::Lvl2)
        .Field("Lvl3", &P::Lvl3)
        .Field("Lvl4", &P::Lvl4)
        .Field("Lvl5", &P::Lvl5)
        .Field("Lvl6", &P::Lvl6)
        .Field("Lvl7", &P::Lvl7)
        .Field("Lvl8", &P::Lvl8)
        .Field("Lvl9", &P::Lvl9)
        .Field("Lvl10", &P::Lvl10)
        .Field("Lvl11", &P::Lvl11)
        .Field("Lvl12", &P::Lvl12)
        .Field("Lvl13", &P::Lvl13)
        .Field("Lvl14", &P::Lvl14)
        .Field("Lvl15", &P::Lvl15)
        .Field("ArmyCar1", &P::ArmyCar1)
        .Field("ArmyCar2", &P::ArmyCar2)
        .Field("ArmyCar3", &P::ArmyCar3)
        .Field("ArmyCar4", &P::ArmyCar4)
        .Field("ArmyCar5", &P::ArmyCar5)
        .Field("ArmyCar6", &P::ArmyCar6)
        .Static("instance", &P::instance);
});
