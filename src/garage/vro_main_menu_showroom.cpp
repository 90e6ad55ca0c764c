// The showroom: stepping through the cars, prices and bars, buying and selecting.
#include <string>

#include "core/coins.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "garage/color_picker.h"
#include "garage/vehicle_table.h"
#include "garage/vro_main_menu.h"
#include "menu/vro_hci.h"
#include "platform/engine/engine.h"

namespace {

void Show(const VRO_MainMenu::Object& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

// A bar that is not assigned is skipped.
void SetFill(const VRO_MainMenu::ImageRef& image, float amount) {
    if (engine::Image* i = image.get()) i->SetFillAmount(amount);
}

// Valid numbers are 0 to 11, the rows of kVehicleTable. The slot list is sized separately, so an
// index valid there still needs this check before a table lookup.
bool IsCarIndex(int index) {
    return index >= 0 && index < kShowroomCars;
}

}  // namespace

// Buttons call this first and return on false, so a press before the load ends changes nothing but
// the overlay.
bool VRO_MainMenu::ReadyForShowroom() {
    if (carsLoaded_) return true;
    if (VRO_HCI* menu = VRO_HCI::inst.get()) Show(menu->LoadingFPSDecider, true);
    return false;
}

// An index outside the slots hides all the cars.
void VRO_MainMenu::ShowOnly(int index) {
    for (size_t i = 0; i < vehicleSetting.size(); ++i)
        Show(vehicleSetting[i].vehicle, static_cast<int>(i) == index);
}

// The caller must have checked the index, as the table is read without a check. Car 0 counts as
// owned without any stored entry.
void VRO_MainMenu::ShowOwnership(int index) {
    const bool owned = index == 0 || Progress().GetInt(keys::OwnedCar(index)) == 1;
    Show(buybtn, !owned);
    Show(Selectbtn, owned);
    Show(priceholder, !owned);
    if (!owned)
        if (engine::Text* text = Price.get())
            text->text = std::to_string(kVehicleTable[static_cast<size_t>(index)].price);
}

// Also relies on a checked index. Stepping back from car 1 to car 0 gives a speed bar of 0.48,
// where other ways of showing car 0 through here give 0.45.
void VRO_MainMenu::ShowStats(int index, bool fromPrevious) {
    const VehicleStats& stats = index == 0 && fromPrevious
                                    ? kFirstCarFromPrevious
                                    : kVehicleTable[static_cast<size_t>(index)];
    SetFill(Speed, stats.speed);
    SetFill(Acceleration, stats.acceleration);
    SetFill(Grip, stats.grip);
    SetFill(Brake, stats.brake);
}

void VRO_MainMenu::carcheck() {
    if (!IsCarIndex(currentVehicleNumber)) return;
    ShowOwnership(currentVehicleNumber);
}

// Goes back to the stored selection, dropping whichever car was being browsed. The index must be
// corrected before the calls below use it.
void VRO_MainMenu::carselected() {
    currentVehicleNumber = Progress().GetInt(keys::MMum);
    if (!IsCarIndex(currentVehicleNumber)) {
        // A stored selection from nowhere shows the free car rather than an empty stage.
        engine::Engine::Current().log().Error("The stored car " +
                                              std::to_string(currentVehicleNumber) +
                                              " does not exist; showing car 0");
        currentVehicleNumber = 0;
    }
    ShowOnly(currentVehicleNumber);
    carcheck();
    ApplyPickedColor();
}

// The shared path of both arrows and ShowVehicle. The car and its name change first, then the
// price, the bars and the paint.
void VRO_MainMenu::StepVehicle(int step) {
    if (!ReadyForShowroom()) return;
    if (wheelActiveUI) {
        wheelActiveUI->gameObject().SetActive(false);
        if (bodyActiveUI) bodyActiveUI->gameObject().SetActive(false);
    }
    const int count = static_cast<int>(vehicleSetting.size());
    // Also keeps the remainder below from dividing by zero.
    if (count == 0) return;
    // In C++ the remainder of a negative number is negative, hence the added count. With 12 cars,
    // car 0 and step -1 give -1, then 11; car 11 and step 1 give 12, then 0.
    currentVehicleNumber = ((currentVehicleNumber + step) % count + count) % count;
    ShowOnly(currentVehicleNumber);
    if (engine::Text* text = carNameUI.get())
        text->text = vehicleSetting[static_cast<size_t>(currentVehicleNumber)].name;
    // A slot beyond the price table still shows its car and name, but has no price or bars to
    // show.
    if (!IsCarIndex(currentVehicleNumber)) return;
    ShowOwnership(currentVehicleNumber);
    ShowStats(currentVehicleNumber, step < 0);
    ApplyPickedColor();
}

void VRO_MainMenu::NextVehicle() {
    StepVehicle(1);
}

void VRO_MainMenu::PreviousVehicle() {
    StepVehicle(-1);
}

// Turns the wanted index into a step: from car 3 to car 7 it passes 4. Asking for the car already
// shown passes 0 and just refreshes the display.
void VRO_MainMenu::ShowVehicle(int index) {
    const int count = static_cast<int>(vehicleSetting.size());
    if (index < 0 || index >= count) {
        engine::Engine::Current().log().Error("There is no car " + std::to_string(index));
        return;
    }
    // The same display as a step, arriving from below so the bars read as stepping forward.
    StepVehicle(index - currentVehicleNumber);
}

// Cash equal to the price is enough, so 1500 buys car 1. Index 0 is left out because the first car
// is free and never recorded as bought.
void VRO_MainMenu::buybtnbtn() {
    if (!ReadyForShowroom()) return;
    const int n = currentVehicleNumber;
    const int cash = Progress().GetInt(keys::cash);
    if (n >= 1 && n < kShowroomCars && cash >= kVehicleTable[static_cast<size_t>(n)].price) {
        // The new balance and the ownership are stored before the buttons change, so the display
        // follows what has been recorded.
        Progress().SetInt(keys::cash, AddCoins(cash, -kVehicleTable[static_cast<size_t>(n)].price));
        Progress().SetInt(keys::OwnedCar(n), 1);
        Show(buybtn, false);
        Show(priceholder, false);
        Show(Selectbtn, true);
        if (engine::Text* text = Cashin.get())
            text->text = std::to_string(Progress().GetInt(keys::cash));
        return;
    }
    Show(lowcashicon, true);
    StartSequence(hide());
}

// A sequence, so the game runs on during the wait; the reference is resolved only when the wait is
// over.
engine::Sequence VRO_MainMenu::hide() {
    co_await engine::WaitSeconds(1.5);
    Show(lowcashicon, false);
}

// The number stored here is what Start and carselected read on the next visit. Ownership is
// settled beforehand by ShowOwnership, which shows this button only for owned cars.
void VRO_MainMenu::selectcarfun() {
    if (!ReadyForShowroom()) return;
    Show(CarPanel, false);
    Show(EnvirementSlctPanel, true);
    Show(envselectBack, true);
    Progress().SetInt(keys::MMum, currentVehicleNumber);
    if (auto* picker = gameObject().GetComponent<ColorPicker>()) picker->SetEnabled(false);
}

// The label is read back from the store, so it shows the balance as kept.
void VRO_MainMenu::AddCoin(int Coin) {
    Progress().SetInt(keys::cash, AddCoins(Progress().GetInt(keys::cash), Coin));
    if (engine::Text* text = Cashin.get())
        text->text = std::to_string(Progress().GetInt(keys::cash));
}
