/*
 * Streams the garage's stage and cars, turns the camera around them and publishes the controller's
 * fields and operations by name. Start goes through RetryLoad, whose two flags let one LoadAllCars
 * run at a time and none after a success. A successful load hands each car to its showroom slot
 * and calls carselected; a failed one brings back the main panel with a notice that leads to
 * RetryLoad again. From then on Update moves the camera and applies the picked paint each frame.
 */
#include "garage/vro_main_menu.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/progress.h"
#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "garage/color_picker.h"
#include "menu/vro_hci.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/graphics/mesh_components.h"
#include "streaming/asset_ref_loader.h"

engine::Ref<VRO_MainMenu> VRO_MainMenu::inst;

namespace {

// Clamping t keeps a slow frame from overshooting: at a rate of 10 and a dt of 0.2, t would be 2,
// but it is held to 1 and the result is b.
float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

void ShowMenuObject(const VRO_HCI::Object& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

void VRO_MainMenu::Awake() {
    // The menu controller's start-up and back key reach the garage through this; it must be
    // set before any Start of the scene runs.
    inst = engine::Ref<VRO_MainMenu>(this);
}

void VRO_MainMenu::Start() {
    inst = engine::Ref<VRO_MainMenu>(this);
    if (engine::Text* text = Cashin.get())
        text->text = std::to_string(Progress().GetInt(keys::cash));
    currentVehicleNumber = Progress().GetInt(keys::MMum);
    // Unless isnextClick is set, the level list closes after half a second. The same flag decides
    // at the end of loading whether the main panel stays hidden.
    if (!VRO_PlayUI::isnextClick) Invoke("closelevelpanel", 0.5f);
    RetryLoad();
}

void VRO_MainMenu::RetryLoad() {
    if (loading_ || carsLoaded_) return;
    // The flag goes up before the coroutine starts, so a second press during the load returns at
    // the guard above.
    loading_ = true;
    ShowMenuObject(loadNotice, false);
    // Nobody awaits this task, so an exception leaving it would reach no caller here; LoadAllCars
    // therefore handles its load failures itself.
    engine::Task<> load = LoadAllCars();
    (void)load;
}

engine::Task<> VRO_MainMenu::LoadAllCars() {
    VRO_HCI* menu = VRO_HCI::inst.get();
    if (menu) {
        ShowMenuObject(menu->LoadingFPSDecider, true);
        ShowMenuObject(menu->MainPanel, false);
    }
    try {
        // A visit that failed halfway starts again from nothing, so no car is there twice.
        for (const Object& car : CarsLoaded)
            if (car) engine::Engine::Current().Destroy(*car.get());
        // The loader adds to this list, so it must start out empty: 3 cars left over plus 12 new
        // ones would make 15 and fail the count check below.
        CarsLoaded.clear();
        if (StageObj) engine::Engine::Current().Destroy(*StageObj.get());
        AssetRefLoader::Results<engine::GameObject> stage;
        co_await AssetRefLoader::CreateAssetAddToList<engine::GameObject>(*this, StageRef, stage);
        StageObj = stage.empty() ? Object() : stage.front();
        co_await AssetRefLoader::CreateAssetsAddToList<engine::GameObject>(*this, CarsReference,
                                                                           CarsLoaded);
        // The loop further down indexes vehicleSetting by car, so the counts must agree: 12 slots
        // and 11 cars count as a failure, and so does a missing stage.
        if (CarsLoaded.size() != vehicleSetting.size() || !StageObj)
            throw std::runtime_error("the garage has " + std::to_string(vehicleSetting.size()) +
                                     " slots but " + std::to_string(CarsLoaded.size()) +
                                     " cars came");
    } catch (const std::exception& e) {
        // Lowering this lets the retry pass its guard. Cars that did arrive stay in CarsLoaded
        // until the next attempt destroys them.
        loading_ = false;
        engine::Engine::Current().log().Error(std::string("The garage could not be loaded: ") +
                                              e.what());
        // A dead screen helps nobody: back to the main panel, with a word and a retry.
        menu = VRO_HCI::inst.get();
        if (menu) ShowMenuObject(menu->MainPanel, true);
        ShowMenuObject(loadNotice, true);
        co_return;
    }
    engine::Transform* root = vehicleRoot ? &vehicleRoot->transform() : nullptr;
    // Car i goes to slot i, so the order of the cars must match that of vehicleSetting. An empty
    // entry leaves its slot as it was.
    for (size_t i = 0; i < CarsLoaded.size(); ++i) {
        if (engine::GameObject* car = CarsLoaded[i].get()) {
            if (root) car->transform().SetParent(root, false);
            vehicleSetting[i].vehicle = CarsLoaded[i];
        }
    }
    // This is set before carselected runs, so code reached from there already sees the cars as
    // loaded.
    carsLoaded_ = true;
    loading_ = false;
    carselected();
    // The menu is looked up afresh because it may have gone while the coroutine was suspended.
    menu = VRO_HCI::inst.get();
    if (menu) ShowMenuObject(menu->MainPanel, !VRO_PlayUI::isnextClick);
}

// OrbitCamera leaves the picker's clickDown false on every path, so the paint step after it cannot
// rely on that flag.
void VRO_MainMenu::Update() {
    OrbitCamera();
    PaintFromPicker();
}

// The value x is the turn for one frame and eases towards a target, so the camera glides between
// idling and dragging. With a cameraRotateSpeed of 5, the idle target is 0.1 and the strongest
// drag gives 10 either way.
void VRO_MainMenu::OrbitCamera() {
    const float dt = engine::Time::deltaTime();
    auto* camera = gameObject().GetComponent<engine::Camera>();
    const bool picking = colorPicker && colorPicker->clickDown;
    if (!engine::Input::GetMouseButton(0) || picking) {
        x = Lerp(x, cameraRotateSpeed * 0.02f, 10.0f * dt);
        if (camera) camera->fieldOfView = Lerp(camera->fieldOfView, 60.0f, dt);
        // The flag holds for one frame only: the picker has to raise it again while the pointer
        // paints, and once it stops, a held button drags the camera again.
        if (colorPicker) colorPicker->clickDown = false;
    } else {
        // A fast swipe is capped, so an axis value of 7 turns the camera no faster than 2.
        const float drag = std::clamp(engine::Input::GetAxis("Mouse X"), -2.0f, 2.0f);
        x = Lerp(x, drag * cameraRotateSpeed, 5.0f * dt);
        if (camera) {
            // Dragging zooms in towards 50 and idling eases back to 60. Starting at 60 with a dt
            // of 0.02, one dragged frame gives 59.8.
            camera->fieldOfView = std::clamp(camera->fieldOfView, 50.0f, 60.0f);
            camera->fieldOfView = Lerp(camera->fieldOfView, 50.0f, dt);
        }
    }
    if (vehicleRoot) transform().RotateAround(vehicleRoot->transform().position(), engine::kUp, -x);
}

// These strings are the names by which members are reached from outside the code, so they must
// stay the same when a member is renamed. ActiveWheelColor and ActiveBodyColor are bound to the
// variants that take an image path, not to the methods of the same name. The private loading flags
// are left out.
STUNTDRIVE_REGISTER_COMPONENT(VRO_MainMenu, [](engine::TypeInfo<VRO_MainMenu>& t) {
    using P = VRO_MainMenu;
    t.Field("vehicleRoot", &P::vehicleRoot)
        .Field("colorPicker", &P::colorPicker)
        .Field("cameraRotateSpeed", &P::cameraRotateSpeed)
        .Field("carNameUI", &P::carNameUI)
        .Field("Cashin", &P::Cashin)
        .Field("bodyActiveUI", &P::bodyActiveUI)
        .Field("wheelActiveUI", &P::wheelActiveUI)
        .Field("Speed", &P::Speed)
        .Field("Acceleration", &P::Acceleration)
        .Field("Grip", &P::Grip)
        .Field("Brake", &P::Brake)
        .Field("vehicleSetting", &P::vehicleSetting)
        .Field("x", &P::x)
        .Field("currentVehicleNumber", &P::currentVehicleNumber)
        .Field("buybtn", &P::buybtn)
        .Field("Selectbtn", &P::Selectbtn)
        .Field("priceholder", &P::priceholder)
        .Field("lowcashicon", &P::lowcashicon)
        .Field("CarPanel", &P::CarPanel)
        .Field("Levelpanel", &P::Levelpanel)
        .Field("backbtn", &P::backbtn)
        .Field("EnvirementSlctPanel", &P::EnvirementSlctPanel)
        .Field("envselectBack", &P::envselectBack)
        .Field("levlback", &P::levlback)
        .Field("Price", &P::Price)
        .Field("CarsReference", &P::CarsReference)
        .Field("StageRef", &P::StageRef)
        .Field("CarsLoaded", &P::CarsLoaded)
        .Field("StageObj", &P::StageObj)
        .Field("DoorsMode", &P::DoorsMode)
        .Field("LightsMode", &P::LightsMode)
        .Field("loadNotice", &P::loadNotice)
        .Static("inst", &P::inst)
        .Operation("NextVehicle", &P::NextVehicle)
        .Operation("PreviousVehicle", &P::PreviousVehicle)
        .Operation("buybtnbtn", &P::buybtnbtn)
        .Operation("selectcarfun", &P::selectcarfun)
        .Operation("AddCoin", &P::AddCoin)
        .Operation("carcheck", &P::carcheck)
        .Operation("carselected", &P::carselected)
        .Operation("RetryLoad", &P::RetryLoad)
        .Operation("SelectEnvirement", &P::SelectEnvirement)
        .Operation("envBack", &P::envBack)
        .Operation("levelBack", &P::levelBack)
        .Operation("closelevelpanel", &P::closelevelpanel)
        .Operation("ActiveWheelColor", &P::ActiveWheelColorAt)
        .Operation("ActiveBodyColor", &P::ActiveBodyColorAt)
        .Operation("CarDoors", &P::CarDoors)
        .Operation("CarLights", &P::CarLights)
        .Operation("ShowVehicle", &P::ShowVehicle);
});
