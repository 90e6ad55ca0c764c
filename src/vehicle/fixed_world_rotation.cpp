/*
 * Detaches the object from its parent at start, fixes its world rotation and destroys it once the
 * former root is gone.
 */
#include "vehicle/fixed_world_rotation.h"

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

void FixedWorldRotation::Start() {
    engine::Transform& t = transform();
    if (t.parent()) {
        // The root has to be read before detaching, after which this object would be its own root.
        owner_ = engine::Ref<engine::GameObject>(&gameObject().root());
        hadOwner_ = true;
        t.SetParent(nullptr);
    }
    t.SetRotation(engine::QuatFromEuler(eulerAngles));
}

void FixedWorldRotation::Update() {
    if (hadOwner_ && !owner_) engine::Engine::Current().Destroy(gameObject());
}

STUNTDRIVE_REGISTER_COMPONENT(FixedWorldRotation, [](engine::TypeInfo<FixedWorldRotation>& t) {
    t.Field("eulerAngles", &FixedWorldRotation::eulerAngles);
});
