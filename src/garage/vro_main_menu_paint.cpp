// The paint tabs and the door and light options, and the picked colour reaching the shown car.
#include <string>

#include "garage/car_appearance.h"
#include "garage/color_picker.h"
#include "garage/vro_main_menu.h"
#include "platform/engine/engine.h"
#include "platform/ui/image.h"

namespace {

// A missing object and an object without an Image end alike: an error in the log and an empty
// reference, which the tab methods accept.
engine::Ref<engine::Image> ImageAt(engine::Scene& scene, const std::string& path) {
    engine::GameObject* object = scene.Find(path);
    engine::Image* image = object ? object->GetComponent<engine::Image>() : nullptr;
    if (!image) engine::Engine::Current().log().Error("No paint tab image at '" + path + "'");
    return engine::Ref<engine::Image>(image);
}

// Turns 0 into 1 and 1 into 0; a larger value also falls back to 0.
int Flip(int mode) {
    return mode + 1 > 1 ? 0 : mode + 1;
}

}  // namespace

// The visible wheel indicator is what sends a pick to the wheels in PaintFromPicker. An empty
// image still closes the body tab but leaves no wheel tab open, so picks then go to the body.
void VRO_MainMenu::ActiveWheelColor(engine::Ref<engine::Image> activeImage) {
    if (activeImage) activeImage->gameObject().SetActive(true);
    wheelActiveUI = activeImage;
    if (bodyActiveUI) bodyActiveUI->gameObject().SetActive(false);
}

// Hiding the wheel indicator is the step that switches PaintFromPicker back to the body.
void VRO_MainMenu::ActiveBodyColor(engine::Ref<engine::Image> activeImage) {
    if (activeImage) activeImage->gameObject().SetActive(true);
    bodyActiveUI = activeImage;
    if (wheelActiveUI) wheelActiveUI->gameObject().SetActive(false);
}

void VRO_MainMenu::ActiveWheelColorAt(const std::string& imagePath) {
    ActiveWheelColor(ImageAt(gameObject().scene(), imagePath));
}

void VRO_MainMenu::ActiveBodyColorAt(const std::string& imagePath) {
    ActiveBodyColor(ImageAt(gameObject().scene(), imagePath));
}

// Applies to every filled slot, hidden cars included, so the mode holds when the player steps on.
// Slots still empty before the load are skipped.
void VRO_MainMenu::CarDoors() {
    DoorsMode = Flip(DoorsMode);
    for (const VehicleSetting& slot : vehicleSetting)
        if (engine::GameObject* car = slot.vehicle.get()) SetDoorsOpen(*car, DoorsMode == 1);
}

void VRO_MainMenu::CarLights() {
    LightsMode = Flip(LightsMode);
    for (const VehicleSetting& slot : vehicleSetting)
        if (engine::GameObject* car = slot.vehicle.get()) SetLightsOn(*car, LightsMode == 1);
}

// Colours are loaded by car number, while the door and light modes are shared by all cars.
void VRO_MainMenu::ApplyPickedColor() {
    // Each car keeps the colours the player gave it; a new pick repaints the shown car on the
    // tab that is open.
    if (currentVehicleNumber < 0 || currentVehicleNumber >= static_cast<int>(vehicleSetting.size()))
        return;
    engine::GameObject* car =
        vehicleSetting[static_cast<size_t>(currentVehicleNumber)].vehicle.get();
    if (!car) return;
    LoadColors(*car, currentVehicleNumber);
    SetDoorsOpen(*car, DoorsMode == 1);
    SetLightsOn(*car, LightsMode == 1);
}

// Polls the picker and acts only when its colour changes.
void VRO_MainMenu::PaintFromPicker() {
    ColorPicker* picker = colorPicker.get();
    if (!picker || !picker->isActiveAndEnabled() || !carsLoaded_) return;
    if (picker->lastSetColor == paintedColor_) return;
    // The field starts at -1, which marks that no colour has been seen yet. The first one is only
    // noted; the next different one is painted and saved.
    const bool firstLook = paintedColor_.x < 0.0f;
    paintedColor_ = picker->lastSetColor;
    if (firstLook) return;  // the picker's starting colour is no choice of the player's
    if (currentVehicleNumber < 0 || currentVehicleNumber >= static_cast<int>(vehicleSetting.size()))
        return;
    engine::GameObject* car =
        vehicleSetting[static_cast<size_t>(currentVehicleNumber)].vehicle.get();
    if (!car) return;
    // With neither tab open the pick goes to the body.
    const bool wheels = wheelActiveUI && wheelActiveUI->gameObject().activeInHierarchy();
    if (wheels)
        PaintWheels(*car, paintedColor_);
    else
        PaintBody(*car, paintedColor_);
    SaveColors(*car, currentVehicleNumber);
}
