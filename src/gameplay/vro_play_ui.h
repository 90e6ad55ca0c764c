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
    // Spelled as aliases because a comma in a type would split a FIELD entry below.
    using SkyboxSet = std::array<engine::AssetReference, 3>;
    using ControlSelectors = std::array<Object, 3>;

// The scene files under assets/scenes/ and the scripts reach these fields by name, so each field
// is written down once, here: FIELD(type, name, initial value). This list declares the members
// just below, and the registration in vro_play_ui.cpp expands it again into the data names, in
// this order. A new field goes into the list and nowhere else.
#define VRO_PLAY_UI_FIELDS(FIELD)                                       \
    FIELD(Object, RcPanel, {})                                          \
    FIELD(Object, PausePanel, {})                                       \
    FIELD(Object, FailPanel, {})                                        \
    FIELD(Object, CompletePanel, {})                                    \
    FIELD(Object, rccam, {})                                            \
    FIELD(Object, PurchasedText, {})                                    \
    FIELD(Object, LowCashText, {})                                      \
    FIELD(Object, Loadingpanel, {})                                     \
    FIELD(Object, RCCCanves, {})                                        \
    FIELD(Object, RevivePanel, {})                                      \
    FIELD(Object, PlayPanel, {})                                        \
    FIELD(Object, DesertUnlockPanel, {})                                \
    FIELD(Object, CityUnlockPanel, {})                                  \
    FIELD(Object, CurrentLevelObject, {})                               \
    FIELD(std::vector<engine::AssetReference>, level, {})               \
    FIELD(std::vector<engine::AssetReference>, RefMegaRampCarModle, {}) \
    FIELD(std::vector<engine::AssetReference>, RefOtherCarModle, {})    \
    FIELD(std::vector<Object>, stars, {})                               \
    FIELD(int, ModleNum, 0)                                             \
    FIELD(engine::AssetReference, RefMegaramplvl, {})                   \
    FIELD(engine::AssetReference, RefDeadlyLeavel, {})                  \
    FIELD(engine::AssetReference, RefImpossibleLevel, {})               \
    FIELD(engine::AssetReference, Refjimmalavel, {})                    \
    FIELD(Object, CurrentModeStartingPoint, {})                         \
    FIELD(Object, CurrentCar, {})                                       \
    FIELD(engine::Ref<engine::Animator>, uianim, {})                    \
    FIELD(bool, tfunction, false)                                       \
    FIELD(bool, otb, false)                                             \
    FIELD(Object, bullereffect, {})                                     \
    FIELD(Object, deadlystartpos, {})                                   \
    FIELD(Object, jimmapos, {})                                         \
    FIELD(Object, Imposibletrackspos, {})                               \
    FIELD(Object, megarampStartPosition, {})                            \
    FIELD(int, failXCount, 0)                                           \
    FIELD(TextRef, Cashin, {})                                          \
    FIELD(TextRef, levelReward, {})                                     \
    FIELD(TextRef, NewReward, {})                                       \
    FIELD(TextRef, revivetext, {})                                      \
    FIELD(Object, RewardButton, {})                                     \
    FIELD(Object, internetprob, {})                                     \
    FIELD(Object, internetprobRevive, {})                               \
    FIELD(Object, loadCircle, {})                                       \
    FIELD(Object, WatchViseoForRevive, {})                              \
    FIELD(Object, LoadingforRevive, {})                                 \
    FIELD(Object, AdsLoadingPanel, {})                                  \
    FIELD(int, CASHNUM, 0)                                              \
    FIELD(bool, Revive, false)                                          \
    FIELD(SkyboxSet, Skybox, {}) /* sky of environments 0, 1, 2 */      \
    FIELD(int, backcount, 0)                                            \
    FIELD(ControlSelectors, controlerSlector, {})                       \
    FIELD(Object, watchVideoOBj, {})                                    \
    FIELD(Object, failtextForCar, {})

#define VRO_PLAY_UI_DECLARE_FIELD(type, name, init) type name = init;
    VRO_PLAY_UI_FIELDS(VRO_PLAY_UI_DECLARE_FIELD)
#undef VRO_PLAY_UI_DECLARE_FIELD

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
