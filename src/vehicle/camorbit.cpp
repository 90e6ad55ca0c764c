/*
 * Reads the target's position once, faces it, then turns around the vertical axis through that
 * point every frame. A target that moves later is not followed; without one, point keeps its data
 * value.
 */
#include "vehicle/camorbit.h"

#include "platform/assets/registry.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

void camorbit::Start() {
    if (engine::GameObject* t = target.get()) point = t->transform().position();
    transform().LookAt(point);
}

void camorbit::Update() {
    transform().RotateAround(point, engine::kUp, 20.0f * speedMod * engine::Time::deltaTime());
}

STUNTDRIVE_REGISTER_COMPONENT(camorbit, [](engine::TypeInfo<camorbit>& t) {
    t.Field("target", &camorbit::target)
        .Field("speedMod", &camorbit::speedMod)
        .Field("point", &camorbit::point);
});
