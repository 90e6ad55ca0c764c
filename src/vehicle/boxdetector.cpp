/*
 * Swaps the intact pieces for particles when a collider tagged Player enters, slows game time and
 * leaves the ending to close(), which restores the scale and then deactivates the whole object.
 */
#include "vehicle/boxdetector.h"

#include "platform/assets/registry.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "vehicle/prop_sound.h"

void boxdetector::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    for (const Object& piece : boxpieces)
        if (engine::GameObject* o = piece.get()) o->SetActive(false);
    if (!CollectSound.empty()) PlayPropSoundOnce(CollectSound);
    if (engine::GameObject* o = particles.get()) o->SetActive(true);
    engine::Time::SetTimeScale(0.4f);
    StartSequence(close());
}

engine::Sequence boxdetector::close() {
    // At a scale of 0.4 these 1.2 real seconds pass as about 0.48 s of game time.
    co_await engine::WaitRealtime(1.2);
    engine::Time::SetTimeScale(1.0f);
    gameObject().SetActive(false);
}

STUNTDRIVE_REGISTER_COMPONENT(boxdetector, [](engine::TypeInfo<boxdetector>& t) {
    t.Field("boxpieces", &boxdetector::boxpieces)
        .Field("particles", &boxdetector::particles)
        .Field("CollectSound", &boxdetector::CollectSound);
});
