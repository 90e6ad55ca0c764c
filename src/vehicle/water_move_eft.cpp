/*
 * Derives a texture offset from the game clock each frame and stores it for reading.
 */
#include "vehicle/water_move_eft.h"

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

void Water_Move_eft::Start() {
    renderer_ =
        engine::Ref<engine::MeshRenderer>(gameObject().GetComponent<engine::MeshRenderer>());
}

void Water_Move_eft::Update() {
    // Computed from the total time, not summed per frame, so no error builds up: at 5 s both parts
    // are -1.5.
    const float shift = -(0.1f * static_cast<float>(engine::Time::time()) + 1.0f);
    offset = {shift, shift};
}

STUNTDRIVE_REGISTER_COMPONENT(Water_Move_eft, [](engine::TypeInfo<Water_Move_eft>& t) {
    t.Field("offset", &Water_Move_eft::offset);
});
