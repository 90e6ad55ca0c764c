#include "vehicle/coin_colect.h"

#include "gameplay/vro_play_ui.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"
#include "platform/physics/collider.h"
#include "vehicle/prop_sound.h"

void CoinColect::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player") || collected_) return;
    collected_ = true;
    if (sound) PlayPropSoundOnce(CollectSound);
    if (engine::GameObject* effect = HitPartical.get()) effect->SetActive(true);
    // It vanishes at once and cannot be taken again while the effect plays.
    if (auto* box = gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    if (auto* mesh = gameObject().GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) ui->AddCoin(10);
    StartSequence(RemoveAfterEffect());
}

engine::Sequence CoinColect::RemoveAfterEffect() {
    co_await engine::WaitSeconds(2.0);
    // Level content puts each coin under its own holder; a stray coin without one takes
    // only itself away.
    engine::Transform* holder = transform().parent();
    engine::Engine::Current().Destroy(holder ? holder->gameObject() : gameObject());
}

STUNTDRIVE_REGISTER_COMPONENT(CoinColect, [](engine::TypeInfo<CoinColect>& t) {
    t.Field("HitPartical", &CoinColect::HitPartical)
        .Field("CollectSound", &CoinColect::CollectSound)
        .Field("sound", &CoinColect::sound);
});
