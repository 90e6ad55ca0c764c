#pragma once

#include <string>
#include <vector>

#include "garage/vehicle_setting.h"
#include "platform/assets/asset_reference.h"
#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/engine/task.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class ColorPicker;

// The garage controller on the garage camera: the twelve-car showroom with prices, statistic
// bars and buying, the orbit camera, the mode panel and level list steps, and the paint tabs and
// car options.
class VRO_MainMenu : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;
    using ImageRef = engine::Ref<engine::Image>;

    Object vehicleRoot;
    engine::Ref<ColorPicker> colorPicker;
    float cameraRotateSpeed = 5.0f;
    TextRef carNameUI;
    TextRef Cashin;
    ImageRef bodyActiveUI;
    ImageRef wheelActiveUI;
    ImageRef Speed;
    ImageRef Acceleration;
    ImageRef Grip;
    ImageRef Brake;
    std::vector<VehicleSetting> vehicleSetting;
    float x = 0.0f;
    int currentVehicleNumber = 0;
    Object buybtn;
    Object Selectbtn;
    Object priceholder;
    Object lowcashicon;
    Object CarPanel;
    Object Levelpanel;
    Object backbtn;
    Object EnvirementSlctPanel;
    Object envselectBack;
    Object levlback;
    TextRef Price;
    std::vector<engine::AssetReference> CarsReference;
    engine::AssetReference StageRef;
    std::vector<Object> CarsLoaded;
    Object StageObj;
    int DoorsMode = 0;
    int LightsMode = 0;

    // Shown when streaming the garage failed, with a button to try again.
    Object loadNotice;

    static engine::Ref<VRO_MainMenu> inst;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Showroom.
    void NextVehicle();
    void PreviousVehicle();
    void buybtnbtn();
    void selectcarfun();
    void AddCoin(int Coin);
    void carcheck();
    void carselected();
    engine::Sequence hide();
    engine::Task<> LoadAllCars();
    // Try the garage's stream again after it failed (the notice's button).
    void RetryLoad();
    // Steps the showroom straight to car `index` (the car list's slides).
    void ShowVehicle(int index);
    bool carsLoaded() const { return carsLoaded_; }

    // Mode panel and level list.
    void SelectEnvirement(int no);
    void envBack();
    void levelBack();
    void closelevelpanel();
    engine::Sequence SelectEnvirnment_AfterAd();

    // Paint and options. A button passes the tab's indicator image by its path in this scene.
    void ActiveWheelColor(engine::Ref<engine::Image> activeImage);
    void ActiveBodyColor(engine::Ref<engine::Image> activeImage);
    void ActiveWheelColorAt(const std::string& imagePath);
    void ActiveBodyColorAt(const std::string& imagePath);
    void CarDoors();
    void CarLights();

  private:
    void ShowOnly(int index);
    void ShowOwnership(int index);
    void ShowStats(int index, bool fromPrevious);
    void StepVehicle(int step);
    void OrbitCamera();
    void ApplyPickedColor();
    void PaintFromPicker();

    // Showroom buttons wait for the cars; meanwhile the loading overlay tells the player why.
    bool ReadyForShowroom();

    glm::vec4 paintedColor_{-1.0f};  // the pick already on the car
    bool carsLoaded_ = false;
    bool loading_ = false;
};
