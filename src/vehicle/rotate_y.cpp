/*
 * Keeps its own Euler angles, advances y each frame and writes the whole set back.
 */
#include "vehicle/rotate_y.h"

#include "platform/assets/registry.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

void Rotate::Start() {
    // Replaces any angle the registered field was loaded with.
    angle = transform().eulerAngles();
}

void Rotate::Update() {
    angle.y += 100.0f * engine::Time::deltaTime();
    transform().SetEulerAngles(angle);
}

STUNTDRIVE_REGISTER_COMPONENT(Rotate, [](engine::TypeInfo<Rotate>& t) {
    t.Field("angle", &Rotate::angle);
});
