/*
 * Changes a car's look by walking its object tree and picking parts by name, and keeps the paint
 * in the progress store. Body and wheels share one painter and one reader, each given a test that
 * says which objects count. Saving reads a colour off the car, formats it as text and stores it
 * under a key made from the car index; loading goes the other way and repaints only the parts
 * whose text parses. The car itself holds the current paint, so there is no other state here to
 * keep in step.
 */
#include "garage/car_appearance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <variant>

#include "core/store_keys.h"
#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"
#include "platform/store/progress_store.h"

namespace {

// The names must match the car prefabs exactly, since IsRim compares whole names.
constexpr float kDoorOpenDegrees = 70.0f;
constexpr std::array<std::string_view, 4> kWheels{"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

// Every object below `root` (not `root` itself), active or not: a hidden part still keeps the
// paint it will show when it comes back.
void ForEachBelow(const engine::GameObject& root,
                  const std::function<void(engine::GameObject&)>& fn) {
    for (engine::Transform* child : root.transform().children()) {
        fn(child->gameObject());
        ForEachBelow(child->gameObject(), fn);
    }
}

bool IsBodyPanel(const engine::GameObject& object) {
    return object.name().starts_with("Body");
}

// The wheel must be the direct parent. A "Rim" one level deeper, or under any other object, is not
// painted.
bool IsRim(const engine::GameObject& object) {
    const engine::Transform* parent = object.transform().parent();
    return object.name() == "Rim" && parent &&
           std::find(kWheels.begin(), kWheels.end(), parent->gameObject().name()) != kWheels.end();
}

// Takes every MeshRenderer of a matching object, not just the first, so a panel made of several
// meshes changes as a whole.
void Paint(engine::GameObject& car, bool (*part)(const engine::GameObject&), glm::vec4 color) {
    ForEachBelow(car, [&](engine::GameObject& object) {
        if (!part(object)) return;
        for (engine::MeshRenderer* renderer : object.GetComponents<engine::MeshRenderer>())
            renderer->color = color;
    });
}

// The walk cannot stop early, so once a colour is found the remaining objects are passed over. A
// matching part without a renderer leaves the result empty and the next one is tried. The result
// is nullopt if no part has a renderer.
std::optional<glm::vec4> PaintOf(const engine::GameObject& car,
                                 bool (*part)(const engine::GameObject&)) {
    std::optional<glm::vec4> found;
    ForEachBelow(car, [&](engine::GameObject& object) {
        if (found || !part(object)) return;
        if (auto* renderer = object.GetComponent<engine::MeshRenderer>()) found = renderer->color;
    });
    return found;
}

// Guards the store keys: an index outside 0 to kLastCar, both included, is logged under the
// caller's name, and the caller then returns without touching the store.
bool ValidCar(int carIndex, const char* what) {
    if (carIndex >= 0 && carIndex <= keys::kLastCar) return true;
    engine::Engine::Current().log().Error(std::string(what) + ": there is no car " +
                                          std::to_string(carIndex) + "; nothing was done");
    return false;
}

// The stored colour under `key`, if there is a well-formed one; a malformed value is reported.
std::optional<glm::vec4> StoredColor(engine::ProgressStore& store, const std::string& key) {
    // A missing value is normal for a car that was never painted, so it returns without a log
    // entry. A value of another type or with bad text is logged.
    const std::optional<engine::StoreValue> value = store.Get(key);
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&*value);
    std::optional<glm::vec4> color = text ? ParseColor(*text) : std::nullopt;
    if (!color)
        engine::Engine::Current().log().Error("Car paint: stored \"" + key +
                                              "\" = " + engine::FormatStoreValue(*value) +
                                              " is not a #RRGGBB colour; the car keeps its look");
    return color;
}

}  // namespace

void PaintBody(engine::GameObject& car, glm::vec4 color) {
    Paint(car, IsBodyPanel, color);
}

void PaintWheels(engine::GameObject& car, glm::vec4 color) {
    Paint(car, IsRim, color);
}

void SetDoorsOpen(engine::GameObject& car, bool open) {
    ForEachBelow(car, [open](engine::GameObject& object) {
        float side = 0.0f;
        // The hinges sit at the doors' front edges: the left door swings out with a positive
        // turn about the pivot's up axis, the right one with a negative turn.
        if (object.name() == "DoorL") side = 1.0f;
        if (object.name() == "DoorR") side = -1.0f;
        // Objects that are not doors keep side at 0 and are left alone. An open left door gets 70
        // degrees, an open right one -70, and a closed door goes back to 0, so repeated calls do
        // not add up.
        if (side != 0.0f)
            object.transform().SetLocalEulerAngles(
                {0.0f, open ? side * kDoorOpenDegrees : 0.0f, 0.0f});
    });
}

void SetLightsOn(engine::GameObject& car, bool on) {
    ForEachBelow(car, [on](engine::GameObject& object) {
        if (object.name() == "LightsOn") object.SetActive(on);
    });
}

std::string BodyColorKey(int carIndex) {
    return "BodyColor" + std::to_string(carIndex);
}

std::string WheelColorKey(int carIndex) {
    return "WheelColor" + std::to_string(carIndex);
}

void SaveColors(const engine::GameObject& car, int carIndex) {
    auto& engine = engine::Engine::Current();
    if (!engine.hasStore() || !ValidCar(carIndex, "SaveColors")) return;
    // Body and wheels are saved separately. If the car has no such part, the value stored earlier
    // stays as it is.
    if (auto body = PaintOf(car, IsBodyPanel))
        engine.store().SetString(BodyColorKey(carIndex), FormatColor(*body));
    if (auto wheels = PaintOf(car, IsRim))
        engine.store().SetString(WheelColorKey(carIndex), FormatColor(*wheels));
}

void LoadColors(engine::GameObject& car, int carIndex) {
    auto& engine = engine::Engine::Current();
    if (!engine.hasStore() || !ValidCar(carIndex, "LoadColors")) return;
    if (auto body = StoredColor(engine.store(), BodyColorKey(carIndex))) PaintBody(car, *body);
    if (auto wheels = StoredColor(engine.store(), WheelColorKey(carIndex)))
        PaintWheels(car, *wheels);
}

// Each channel is clamped to 0 to 1, scaled and rounded: 0.5 gives 127.5, then 128, written as 80.
// NaN counts as 0, because clamp would let it through and its rounding has no defined result.
std::string FormatColor(glm::vec4 color) {
    const auto channel = [](float v) {
        return static_cast<unsigned>(
            std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f));
    };
    // Exactly enough for "#", six digits and the closing zero. The clamp above keeps each channel
    // to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(color.r), channel(color.g),
                  channel(color.b));
    return text;
}

// Accepts upper and lower case digits and sets alpha to 1, since the text has none. "#FF8000"
// gives red 255/255 = 1, green (8 * 16 + 0) / 255, about 0.502, and blue 0.
std::optional<glm::vec4> ParseColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // Channel i takes characters 1 + 2i and 2 + 2i, so green reads positions 3 and 4. The
        // length check above keeps the last index, 6, in range.
        const int high = digit(text[1 + 2 * i]), low = digit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        color[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return color;
}
