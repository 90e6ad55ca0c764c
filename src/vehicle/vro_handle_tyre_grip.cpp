/*
 * Steadies the car with forces on its rigidbody. Update counts the grounded wheels and keeps the
 * air time once per frame; FixedUpdate reads both and applies either grip and downforce or an
 * extra pull of gravity. Without a vehicle controller no wheel counts as grounded, so the air time
 * only grows.
 */
#include "vehicle/vro_handle_tyre_grip.h"

#include <cmath>

#include "platform/assets/registry.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

void VRO_HandleTyreGrip::Start() {
    xVel = 0.0f;
    zVel = 0.0f;
}

void VRO_HandleTyreGrip::Update() {
    tiresOnGround = 0;
    if (auto* vehicle = gameObject().GetComponent<engine::VehicleController>()) {
        for (bool grounded : vehicle->wheelGrounded) {
            if (!grounded) continue;
            airTime = 0.0f;
            ++tiresOnGround;
        }
    }
    // One grounded wheel is enough to stop the count, as the loop has already set it to zero.
    if (tiresOnGround == 0) airTime += engine::Time::deltaTime();
}

void VRO_HandleTyreGrip::FixedUpdate() {
    auto* body = gameObject().GetComponent<engine::Rigidbody>();
    if (!body) return;
    const engine::Transform& t = transform();
    // The inverse rotation brings the world velocity into the car's frame: x is sideways, z is
    // forward.
    const engine::Vec3 local = glm::inverse(t.rotation()) * body->velocity();
    xVel = local.x;
    zVel = local.z;
    const float h = engine::Time::fixedDeltaTime();
    if (tiresOnGround > 0 || airTime < 0.3f) {
        // The minus sign opposes the slide: with the default grip, xVel 2 and a 0.02 s step, the
        // force is 2 * -140000 * 0.02 = -5600 along the car's right.
        body->AddForce(t.right() * xVel * (-140.0f * tireGrip) * h);
        // Acts along the car's own up axis, so it also presses onto a tilted road; reversing
        // counts like driving forward.
        body->AddForce(t.up() * (-downforce * std::abs(zVel)) * h);
    } else if (airTime > 0.3f) {
        const engine::PhysicsWorld* world =
            engine::Engine::Current().service<engine::PhysicsWorld>();
        // The fixed vector stands in when no physics world is registered.
        const engine::Vec3 gravity = world ? world->gravity() : engine::Vec3(0.0f, -9.81f, 0.0f);
        body->AddForce(gravity * body->mass() * 2.0f);
    }
}

STUNTDRIVE_REGISTER_COMPONENT(VRO_HandleTyreGrip, [](engine::TypeInfo<VRO_HandleTyreGrip>& t) {
    t.Field("airTime", &VRO_HandleTyreGrip::airTime)
        .Field("tiresOnGround", &VRO_HandleTyreGrip::tiresOnGround)
        .Field("xVel", &VRO_HandleTyreGrip::xVel)
        .Field("tireGrip", &VRO_HandleTyreGrip::tireGrip)
        .Field("downforce", &VRO_HandleTyreGrip::downforce)
        .Field("zVel", &VRO_HandleTyreGrip::zVel);
});
