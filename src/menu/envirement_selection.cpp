/*
 * Opens the mode buttons at Start from the stored level number or from CheckEnv, which remembers
 * what was opened before.
 */
#include "menu/envirement_selection.h"

#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"

namespace {

void Open(const engine::Ref<engine::Button>& button, const engine::Ref<engine::GameObject>& lock) {
    if (engine::Button* b = button.get()) b->interactable = true;
    if (engine::GameObject* l = lock.get()) l->SetActive(false);
}

}  // namespace

void EnvirementSelection::Start() {
    const int level = Progress().GetInt(keys::level_number);
    const int opened = Progress().GetInt(keys::CheckEnv);
    // Level 4 is the first to pass; a stored CheckEnv of 1 passes at any level.
    if (level <= 3 && opened <= 0) return;
    Open(Env1, Env1Lock);
    Progress().SetInt(keys::CheckEnv, 1);
    // Here opened still holds the value read before the 1 was written, so a stored 2 is kept.
    if (level > 10 || opened > 1) {
        Open(Env2, Env2Lock);
        Progress().SetInt(keys::CheckEnv, 2);
    }
}

STUNTDRIVE_REGISTER_COMPONENT(EnvirementSelection, [](engine::TypeInfo<EnvirementSelection>& t) {
    using P = EnvirementSelection;
    t.Field("Env1", &P::Env1)
        .Field("Env2", &P::Env2)
        .Field("Env3", &P::Env3)
        .Field("Env1Lock", &P::Env1Lock)
        .Field("Env2Lock", &P::Env2Lock)
        .Field("Env3Lock", &P::Env3Lock);
});
