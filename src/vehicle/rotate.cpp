/*
 * Turns its object a little each frame, by a set rate times the frame time.
 */
#include "vehicle/rotate.h"

#include "platform/assets/registry.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

void rotate::LateUpdate() {
    engine::Transform& t = transform();
    // The step is multiplied on the right, which turns about the object's own axes.
    t.SetLocalRotation(t.localRotation() * engine::QuatFromEuler(axis * engine::Time::deltaTime()));
}

STUNTDRIVE_REGISTER_COMPONENT(rotate,
                              [](engine::TypeInfo<rotate>& t) { t.Field("axis", &rotate::axis); });
