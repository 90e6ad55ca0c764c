/*
 * Defines the gameplay controller's class-wide state and registers its fields by name. Awake
 * publishes the instance, which is how code outside the class, such as the autopilot, reaches the
 * panels, the car and the hit counter. The statics are not reset when a new controller is built,
 * so their readers must allow for values from an earlier scene.
 */
#include "gameplay/vro_play_ui.h"

#include "platform/assets/registry.h"

// Empty until a controller has woken, so callers test it before use, as Autopilot::Update does.
engine::Ref<VRO_PlayUI> VRO_PlayUI::inst;
// Set by OnNext just before it leaves for the menu, and static so that it survives the change of
// scene.
bool VRO_PlayUI::isnextClick = false;
// The autopilot does not take the car over while this is false.
bool VRO_PlayUI::LevelInstantiated = false;

// The latest controller to wake replaces the one before it.
void VRO_PlayUI::Awake() {
    inst = engine::Ref<VRO_PlayUI>(this);
}

// The strings are the names under which scene data sets the fields, so odd spellings such as
// "WatchViseoForRevive" must match that data exactly; changing one here alone would break the
// link.
STUNTDRIVE_REGISTER_COMPONENT(VRO_PlayUI, [](engine::TypeInfo<VRO_PlayUI>& t) {
    using P = VRO_PlayUI;
    t.Field("RcPanel", &P::RcPanel)
        .Field("PausePanel", &P::PausePanel)
        .Field("FailPanel", &P::FailPanel)
        .Field("CompletePanel", &P::CompletePanel)
        .Field("rccam", &P::rccam)
        .Field("PurchasedText", &P::PurchasedText)
        .Field("LowCashText", &P::LowCashText)
        .Field("Loadingpanel", &P::Loadingpanel)
        .Field("RCCCanves", &P::RCCCanves)
        .Field("RevivePanel", &P::RevivePanel)
        .Field("PlayPanel", &P::PlayPanel)
        .Field("DesertUnlockPanel", &P::DesertUnlockPanel)
        .Field("CityUnlockPanel", &P::CityUnlockPanel)
        .Field("CurrentLevelObject", &P::CurrentLevelObject)
        .Field("level", &P::level)
        .Field("RefMegaRampCarModle", &P::RefMegaRampCarModle)
        .Field("RefOtherCarModle", &P::RefOtherCarModle)
        .Field("stars", &P::stars)
        .Field("ModleNum", &P::ModleNum)
        .Field("RefMegaramplvl", &P::RefMegaramplvl)
        .Field("RefDeadlyLeavel", &P::RefDeadlyLeavel)
        .Field("RefImpossibleLevel", &P::RefImpossibleLevel)
        .Field("Refjimmalavel", &P::Refjimmalavel)
        .Field("CurrentModeStartingPoint", &P::CurrentModeStartingPoint)
        .Field("CurrentCar", &P::CurrentCar)
        .Field("uianim", &P::uianim)
        .Field("tfunction", &P::tfunction)
        .Field("otb", &P::otb)
        .Field("bullereffect", &P::bullereffect)
        .Field("deadlystartpos", &P::deadlystartpos)
        .Field("jimmapos", &P::jimmapos)
        .Field("Imposibletrackspos", &P::Imposibletrackspos)
        .Field("megarampStartPosition", &P::megarampStartPosition)
        .Field("failXCount", &P::failXCount)
        .Field("Cashin", &P::Cashin)
        .Field("levelReward", &P::levelReward)
        .Field("NewReward", &P::NewReward)
        .Field("revivetext", &P::revivetext)
        .Field("RewardButton", &P::RewardButton)
        .Field("internetprob", &P::internetprob)
        .Field("internetprobRevive", &P::internetprobRevive)
        .Field("loadCircle", &P::loadCircle)
        .Field("WatchViseoForRevive", &P::WatchViseoForRevive)
        .Field("LoadingforRevive", &P::LoadingforRevive)
        .Field("AdsLoadingPanel", &P::AdsLoadingPanel)
        .Field("CASHNUM", &P::CASHNUM)
        .Field("Revive", &P::Revive)
        .Field("Skybox", &P::Skybox)
        .Field("backcount", &P::backcount)
        .Field("controlerSlector", &P::controlerSlector)
        .Field("watchVideoOBj", &P::watchVideoOBj)
        .Field("failtextForCar", &P::failtextForCar)
        .Static("inst", &P::inst)
        .Static("isnextClick", &P::isnextClick)
        .Static("LevelInstantiated", &P::LevelInstantiated);
});
