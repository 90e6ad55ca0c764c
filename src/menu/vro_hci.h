#pragma once

#include <string>
#include <vector>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

// The menu scene's controller: its panels, the first-run coins, the profile, the settings, the
// outside links, the loading bar into the gameplay scene, the back key, and the ad gate in front
// of the garage. The garage, mode panel and level list's own steps belong to VRO_MainMenu.
class VRO_HCI : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;

    Object UserPanel;
    Object MainPanel;
    Object LevelPanal;
    Object LoadingPanel;
    Object QuitPanel;
    Object SelectionPanel;
    Object SettingPanel;
    Object DailRewardPanel;
    Object garagebckbtnimg;
    Object RateUsPanel;
    Object quitbtnn;
    Object backbtnn;
    Object playbtnn;
    Object warnigprofile;
    Object cam;
    Object soundon;
    Object comelater;
    Object malebtn;
    Object femalebtn;
    bool isloading = false;
    engine::Ref<engine::Slider> loadingbar;
    std::vector<engine::Ref<engine::Button>> LevelNum;
    TextRef Cashin;
    TextRef UserName;
    TextRef userage;
    engine::Ref<engine::InputField> name;
    engine::Ref<engine::InputField> age;
    std::vector<Object> stars;
    std::vector<Object> selectorcontrolls;
    std::vector<Object> selectorlevels;
    std::vector<Object> lvllockimgs;
    engine::Ref<engine::Scrollbar> levelScrol;
    Object LoadingFPSDecider;
    Object AdsLoadingDelay;

    // Class-wide: the controller of the current menu scene, the level slide the carousel has
    // centred, and the highest unlocked level as read at start-up.
    static engine::Ref<VRO_HCI> inst;
    static int numb;
    static int temp;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Panels.
    void EdituserProfile();
    void SaveProfile();
    void genderfun(int num);
    void OnPlay();
    void Play();
    void LevelBackbtn();
    void settingfun();
    void garageFunction();
    void garagebackfun();
    void rewardfun();
    void allbackbtnfun();
    void colorfun();
    void colorhide();
    void controllerfun(int num);
    void soudfun();
    void laterfun();
    void OnQuit();
    void OnQuitYes();
    void OnQuitNo();
    void onExitAds();
    void rateUs();
    // The main panel's rate-us button opens the dialog.
    void ShowRateUs();
    void CloseRateUsPanel();
    void Rateuslink();
    void moreApps();
    void PrivacyPolicy();
    void mypaly();
    void timezero();
    void timeok();
    void ShowInterstitial();
    void delayad();
    void ShowInterstitial(int first, int second);
    // A button passes the object by its path in this scene ("Canvas/MainPanel/Notice").
    void CloseobjAfter(const std::string& objectPath);
    void CloseobjAfter(Object obj);
    engine::Sequence CloseObjAfter(Object Obj, float Time);

    // The level list.
    void LevelSelection(int num);
    void starsfun(int num);
    void SetValue();
    // Makes the level buttons 0 to `top` pressable (only those the scene has).
    void UnlockLevels(int top);

    engine::Sequence Onload();
    engine::Sequence PlayAfterAd();
    engine::Sequence warningclose();

    // The scroll position of the level list for a "compare" value; none outside 0 to 20.
    static bool ScrollForCompare(int compare, float& scroll);

  private:
    void BackKey();
    void ShowCash();
    void Show(const Object& object, bool shown) const;
};
