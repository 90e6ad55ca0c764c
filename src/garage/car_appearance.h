#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

// How a showroom car looks: its paint, its doors and its lights. The car prefabs follow one
// convention: body panels are objects named "Body..." anywhere under the car, wheel rims are
// objects named "Rim" under "WheelFL", "WheelFR", "WheelRL" and "WheelRR", the doors turn on
// the pivots "DoorL" and "DoorR", and the object "LightsOn" holds the lit lamps. A car that
// lacks a part is simply left without it.

// Every MeshRenderer on the car's body panels takes the colour.
void PaintBody(engine::GameObject& car, glm::vec4 color);
// Every MeshRenderer on the car's four rims takes the colour.
void PaintWheels(engine::GameObject& car, glm::vec4 color);
// Open doors swing out 70 degrees about their pivot's up axis, each to its own side.
void SetDoorsOpen(engine::GameObject& car, bool open);
void SetLightsOn(engine::GameObject& car, bool on);

// The colours a player gave each car, kept in the progress store as "#RRGGBB" under
// "BodyColor<n>" and "WheelColor<n>" for car index n from 0 to 11.
std::string BodyColorKey(int carIndex);
std::string WheelColorKey(int carIndex);
// Remembers the car's present body and wheel paint (of its first body panel and first rim).
void SaveColors(const engine::GameObject& car, int carIndex);
// Repaints the car with what was remembered for it. A part with nothing stored keeps its look,
// and so does one whose stored value is not a colour (one engine-log error for it).
void LoadColors(engine::GameObject& car, int carIndex);

// "#RRGGBB" of a colour (alpha left out), and back; nullopt for anything but that form.
std::string FormatColor(glm::vec4 color);
std::optional<glm::vec4> ParseColor(std::string_view text);
