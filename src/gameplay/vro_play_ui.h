#pragma once

#include <array>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/engine/task.h"
#include "platform/ui/animator.h"
#include "platform/ui/text.h"

// The controller of the gameplay scene: it owns the scene's panels and references and runs the
// play of one level. Its references are set in the scene data; the runtime fields start at zero.
class VRO_PlayUI : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;

    Object RcPanel;
    Object PausePanel;
    Object FailPanel;
    Object CompletePanel;
    Object rccam;
    Object PurchasedText;
    Object LowCashText;
    Object Loadingpanel;
    Object RCCCanves;
    Object RevivePanel;
    Object PlayPanel;
    Object DesertUnlockPanel;
    Object CityUnlockPanel;
    Object CurrentLevelObject;
    std::vector<engine::AssetReference> level;
    std::vector<engine::AssetReference> RefMegaRampCarModle;
    std::vector<engine::AssetReference> RefOtherCarModle;
    std::vector<Object> stars;
    int ModleNum = 0;
    engine::AssetReference RefMegaramplvl;
    engine::AssetReference RefDeadlyLeavel;
    engine::AssetReference RefImpossibleLevel;
    engine::AssetReference Refjimmalavel;
    Object CurrentModeStartingPoint;
    Object CurrentCar;
    engine::Ref<engine::Animator> uianim;
    bool tfunction = false;
    bool otb = false;
    Object bullereffect;
    Object deadlystartpos;
    Object jimmapos;
    Object Imposibletrackspos;
    Object megarampStartPosition;
    int failXCount = 0;
    TextRef Cashin;
    TextRef levelReward;
    TextRef NewReward;
    TextRef revivetext;
    Object RewardButton;
    Object internetprob;
    Object internetprobRevive;
    Object loadCircle;
    Object WatchViseoForRevive;
    Object LoadingforRevive;
    Object AdsLoadingPanel;
    int CASHNUM = 0;
    bool Revive = false;
    std::array<engine::AssetReference, 3> Skybox;  // sky of environments 0, 1, 2
    int backcount = 0;
    std::array<Object, 3> controlerSlector;
    Object watchVideoOBj;
    Object failtextForCar;

    // Class-wide: they carry state from one scene to the next.
    static engine::Ref<VRO_PlayUI> inst;
    static bool isnextClick;
    static bool LevelInstantiated;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Set-up: loads the level, its stage and the car, or puts the loaded car back at its start.
    void LevelSelection();
    engine::Task<> LoadLevel(engine::AssetReference asset);
    engine::Task<> LoadStartingPointAndCar(engine::AssetReference stage, engine::AssetReference car,
                                           Object position);

    void showStars();
    void SetControls(int num);
    void EnvirementSet();
    void SelectEnvirementnow(int no);
    void toglee();
    void pointerDownnos();
    void cameraReverse();
    void textoff();
    void settingPanelOn();
    void settingPanelOff();
    void LoadRewardVideo();

    // Pausing, failing, completing and leaving.
    void OnResume();
    void OnRestart();
    void OnCompleteRestart();
    void OnNext();
    void failcall();
    void AddCoin(int Coin);
    engine::Sequence Failfunction();
    engine::Sequence nikal();
    engine::Sequence completefun();
    void OnPause();

    // The double-reward and revive offers and the small ad operations.
    void watchVideo();
    void GiveCoins();
    void ReviveCarVideoFun();
    void RevivePlay();
    void adsSuccess();
    void showMediumRect();
    void LateshowInterstitial();
    engine::Sequence videoReward();
    engine::Sequence ReviveCar();
    void OnHome();
    void GoMainMenu();
    engine::Sequence Pause_AfterAd();
    engine::Sequence Mainfun();

    // The interstitial gate every pause, fail and completion passes through.
    struct AdBreakWaits {
        float beforeShow, afterShow, afterReload, afterRetry;
    };
    static engine::Sequence AdBreak(engine::Clock clock, AdBreakWaits waits);

  private:
    void RetuneCarForLevel();
};
