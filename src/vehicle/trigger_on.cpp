/*
 * Swaps two lists of objects when the player's collider enters the volume. Start puts both lists
 * into their state before the swap, and an accepted entry reverses them and disables the object's
 * box collider, if it has one.
 */
#include "vehicle/trigger_on.h"

#include "platform/assets/registry.h"
#include "platform/physics/collider.h"
#include "vehicle/prop_sound.h"

namespace {
// References that no longer resolve are skipped.
void ShowAll(const std::vector<triggerOn::Object>& objects, bool shown) {
    for (const triggerOn::Object& ref : objects)
        if (engine::GameObject* o = ref.get()) o->SetActive(shown);
}
}  // namespace

void triggerOn::Start() {
    ShowAll(ObjsOn, false);
    // ObjsOff is handled last here and on entry, so an object in both lists is shown first and
    // hidden afterwards.
    ShowAll(ObjsOff, true);
}

void triggerOn::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (sound) PlayPropSoundOnce(CollectSound);
    // The switch fires once: without its volume nothing enters again.
    if (auto* box = gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    ShowAll(ObjsOn, true);
    ShowAll(ObjsOff, false);
}

STUNTDRIVE_REGISTER_COMPONENT(triggerOn, [](engine::TypeInfo<triggerOn>& t) {
    t.Field("ObjsOn", &triggerOn::ObjsOn)
        .Field("ObjsOff", &triggerOn::ObjsOff)
        .Field("CollectSound", &triggerOn::CollectSound)
        .Field("sound", &triggerOn::sound);
});
