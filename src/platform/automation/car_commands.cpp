/*
 * Feeds script input to the driving axes and places the player's car on a rolling approach to a
 * target. Both functions report an unknown name or a missing object through their return value.
 * The teleport works out a level direction from the target, backs off along it, looks for ground
 * below, then sets pose and velocity together.
 */
#include "platform/automation/car_commands.h"

#include <cmath>

#include "platform/assets/registry.h"
#include "platform/automation/path_resolver.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

namespace {

constexpr float kApproachDistance = 12.0f;  // metres before the target
constexpr float kApproachSpeed = 15.0f;     // m/s, so the car rolls in at about 54 km/h

// Takes the first match in scene and object order and skips inactive objects; wantBody also passes
// over a tagged object that has no Rigidbody.
GameObject* FindByTag(Engine& engine, const std::string& tag, bool wantBody) {
    for (Scene* scene : engine.loadedScenes())
        for (const auto& o : scene->objects())
            if (o->activeInHierarchy() && o->tag() == tag &&
                (!wantBody || o->GetComponent<Rigidbody>()))
                return o.get();
    return nullptr;
}

}  // namespace

bool SetScriptDriveInput(Engine& engine, const std::string& input, float value) {
    DriveAxis axis;
    if (input == "gas")
        axis = DriveAxis::Gas;
    else if (input == "brake")
        axis = DriveAxis::Brake;
    else if (input == "steer")
        axis = DriveAxis::Steer;
    else if (input == "handbrake")
        axis = DriveAxis::Handbrake;
    else
        return false;
    engine.input().SetAxis(axis, value);
    return true;
}

std::string TeleportPlayerCar(Engine& engine, const std::string& target) {
    GameObject* car = FindByTag(engine, "Player", true);
    if (!car) return "no car tagged \"Player\" with a Rigidbody is in the scene";

    GameObject* goal = nullptr;
    // A registered type name wins over a tag of the same spelling. If that type has no live
    // instance the call fails, without trying the tag.
    if (const TypeDescriptor* type = TypeRegistry::Global().Find(target)) {
        if (Component* c = FindLiveInstance(engine, *type)) goal = &c->gameObject();
    } else {
        goal = FindByTag(engine, target, false);
    }
    if (!goal) return "nothing tagged or of the type \"" + target + "\" is in the scene";

    Vec3 direction = goal->transform().forward();
    direction.y = 0.0f;
    // A target facing straight up or down has no level direction left, and normalising a zero
    // vector would give NaN.
    if (glm::length(direction) < 1e-3f) direction = kForward;
    direction = glm::normalize(direction);
    // With the target at z = 50 facing (0, 0, 1), the car lands at z = 38 and covers the 12 m in
    // about 0.8 s.
    Vec3 place = goal->transform().position() - direction * kApproachDistance;

    // Set it down on whatever road lies there, a little above it.
    auto* body = car->GetComponent<Rigidbody>();
    if (PhysicsWorld* world = engine.service<PhysicsWorld>()) {
        RaycastHit hit;
        // The ray starts 15 m above the place and is 40 m long, so it finds ground down to 25 m
        // below. Without a hit the car keeps the target's height.
        if (world->Raycast(place + Vec3(0.0f, 15.0f, 0.0f), -kUp, 40.0f, hit, false, body))
            place.y = hit.point.y + 0.8f;
    }
    car->transform().SetPositionAndRotation(place, LookRotation(direction));
    if (body) {
        body->SetVelocity(direction * kApproachSpeed);
        // Spin left over from earlier driving would turn the car off its new heading.
        body->SetAngularVelocity(Vec3(0.0f));
        body->WakeUp();
    }
    return {};
}

}  // namespace engine
