#pragma once

#include <string>

namespace engine {

class Engine;

// The driving commands of scenario scripts, on the platform's player car: the object tagged
// "Player" that carries a Rigidbody.

// The input the script names ("gas", "brake", "steer", "handbrake"), set to `value`; false
// for an unknown name.
bool SetScriptDriveInput(Engine& engine, const std::string& input, float value);

// Puts the car a few metres before the first object tagged `target` (or the first object
// carrying a component of the type so named), facing along that object's forward direction and
// already rolling towards it, so that it drives in. Returns an empty string, or why it could
// not.
std::string TeleportPlayerCar(Engine& engine, const std::string& target);

}  // namespace engine
