// Level set-up and the small controls of the running gameplay scene.
#include <string>

#include "ads/admob_ads_manager.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "gameplay/level_kinds.h"
#include "gameplay/scene_objects.h"
#include "gameplay/vro_play_ui.h"
#include "garage/car_appearance.h"
#include "platform/audio/audio_listener.h"
#include "platform/driving/vehicle_controller.h"
#include "platform/driving/vehicle_controls.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/physics/rigidbody.h"
#include "streaming/asset_ref_loader.h"
#include "vehicle/vro_player_car.h"

using engine::GameObject;

// Starts a run of the gameplay scene and handles its small controls. Start resets the run's state
// and calls LevelSelection, which streams the level content in one task and the stage and car in
// another. The second task sets LevelInstantiated when it ends, so from then on LevelSelection
// puts the existing car back at its start instead of loading. The choices of level, car, control
// scheme and sky come from the progress store, and the handlers write changes to scheme and sky
// back to it.
void VRO_PlayUI::Start() {
    LevelInstantiated = false;
    Revive = false;
    otb = true;
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetVolume(1.0f);
    // This must be read before LevelSelection, which uses it to index the list of car assets.
    ModleNum = Progress().GetInt(keys::MMum);
    failXCount = 0;
    LevelSelection();
    if (engine::Text* text = Cashin.get())
        text->text = std::to_string(Progress().GetInt(keys::cash));
    SetControls(Progress().GetInt(keys::control, 0));
    EnvirementSet();
    backcount = 0;
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideMediumBanner();
        ads->ShowSmallBanner();
        ads->LoadInterstitial();
        if (!ads->IsSmallBannerReady()) ads->LoadSmallBanner();
        if (!ads->IsMediumBannerReady()) ads->LoadMediumBanner();
        // The method is named by a string, so renaming LoadRewardVideo means changing this text
        // too.
        Invoke("LoadRewardVideo", 6.0f);
    }
}

// The first pass loads and later ones reset. Until LoadStartingPointAndCar has finished,
// LevelInstantiated is still false and another call takes the loading path again.
void VRO_PlayUI::LevelSelection() {
    Show(watchVideoOBj, false);
    if (GameObject* car = CurrentCar.get()) {
        if (auto* playerCar = car->GetComponent<VRO_player_Car>()) {
            playerCar->onetimecheckFail = true;
            playerCar->onetimecheckReviwe = true;
        }
    }
    const int i = Progress().GetInt(keys::level_number);
    if (!LevelInstantiated) {
        // A bad number ends the set-up before anything streams: with 10 entries in level, both -1
        // and 10 are refused.
        if (i < 0 || i >= static_cast<int>(level.size())) {
            engine::Engine::Current().log().Error("VRO_PlayUI: level " + std::to_string(i) +
                                                  " has no level content; nothing is loaded");
            return;
        }
        LoadLevel(level[static_cast<size_t>(i)]);  // runs on by itself; nobody awaits it
    }
    // A level that is not playable gets its level content but neither stage nor car.
    if (!IsPlayableLevel(i)) return;

    const LevelKind kind = KindOfLevel(i);
    // These defaults are the MegaRamp stage and start with the general car list. MegaRamp swaps
    // only the car list; the other three kinds swap only stage and start.
    const engine::AssetReference* stage = &RefMegaramplvl;
    Object start = megarampStartPosition;
    const std::vector<engine::AssetReference>* variants = &RefOtherCarModle;
    switch (kind) {
        case LevelKind::MegaRamp:
            variants = &RefMegaRampCarModle;
            break;
        case LevelKind::Jimma:
            stage = &Refjimmalavel;
            start = jimmapos;
            break;
        case LevelKind::Impossible:
            stage = &RefImpossibleLevel;
            start = Imposibletrackspos;
            break;
        case LevelKind::Deadly:
            stage = &RefDeadlyLeavel;
            start = deadlystartpos;
            break;
    }
    if (!LevelInstantiated) {
        // The range depends on the list chosen above, so the check has to wait until the kind is
        // known. LoadLevel is already running by then.
        if (ModleNum < 0 || ModleNum >= static_cast<int>(variants->size())) {
            engine::Engine::Current().log().Error("VRO_PlayUI: car " + std::to_string(ModleNum) +
                                                  " has no car asset; no stage or car is loaded");
            return;
        }
        LoadStartingPointAndCar(*stage, (*variants)[static_cast<size_t>(ModleNum)], start);
    } else if (GameObject* car = CurrentCar.get()) {
        if (GameObject* at = start.get())
            car->transform().SetPositionAndRotation(at->transform().position(),
                                                    at->transform().rotation());
        // Physics gets the body back only after the move, so the car sets off from the start pose.
        if (auto* body = car->GetComponent<engine::Rigidbody>()) body->SetKinematic(false);
    }
    if (kind == LevelKind::Deadly) showStars();
}

// The asset is taken by value because a coroutine outlives the caller's statement: the copy in its
// frame stays valid across the co_await.
engine::Task<> VRO_PlayUI::LoadLevel(engine::AssetReference asset) {
    AssetRefLoader::Results<GameObject> list;
    co_await AssetRefLoader::CreateAssetAddToList<GameObject>(asset, list);
    // Calling front() on an empty list is undefined, so emptiness is tested first. If nothing
    // came, CurrentLevelObject keeps its old value.
    GameObject* created = list.empty() ? nullptr : list.front().get();
    if (!created) co_return;
    engine::Engine::Current().log().Debug(created->name());
    CurrentLevelObject = list.front();
    created->SetActive(true);
}

// Stage and car are awaited one after the other, so the stage is already in place when the car's
// body is handed to physics.
engine::Task<> VRO_PlayUI::LoadStartingPointAndCar(engine::AssetReference stage,
                                                   engine::AssetReference car, Object position) {
    AssetRefLoader::Results<GameObject> stages;
    co_await AssetRefLoader::CreateAssetAddToList<GameObject>(stage, stages);
    CurrentModeStartingPoint = stages.empty() ? Object{} : stages.front();
    Show(CurrentModeStartingPoint, true);

    AssetRefLoader::Results<GameObject> cars;
    co_await AssetRefLoader::CreateAssetAddToList<GameObject>(car, cars);
    CurrentCar = cars.empty() ? Object{} : cars.front();
    Show(CurrentCar, true);

    if (GameObject* c = CurrentCar.get()) {
        if (GameObject* at = position.get())
            c->transform().SetPositionAndRotation(at->transform().position(),
                                                  at->transform().rotation());
        if (auto* body = c->GetComponent<engine::Rigidbody>()) body->SetKinematic(false);
        // The car drives in the colours the player gave it in the garage.
        LoadColors(*c, ModleNum);
    }
    // The retuning looks the car up through CurrentCar, so it has to follow the car's arrival.
    RetuneCarForLevel();
    LevelInstantiated = true;
}

// Only the stored level numbers 6 and 7 change the car; on the others it keeps the values it came
// with.
void VRO_PlayUI::RetuneCarForLevel() {
    const int i = Progress().GetInt(keys::level_number);
    GameObject* car = CurrentCar.get();
    if ((i != 6 && i != 7) || !car) return;
    if (auto* vehicle = car->GetComponent<engine::VehicleController>()) {
        vehicle->maxEngineRPM = 10000.0f;
        vehicle->maxSpeed = 200.0f;
        vehicle->engineTorque = 6000.0f;
    }
    if (auto* body = car->GetComponent<engine::Rigidbody>()) body->SetMass(3000.0f);
}

void VRO_PlayUI::showStars() {
    // The double bound shows at most three stars: a list of five shows the first three, a list of
    // two shows both.
    for (size_t i = 0; i < 3 && i < stars.size(); ++i) Show(stars[i], true);
}

void VRO_PlayUI::SetControls(int num) {
    // The highlight list also sets the number of valid schemes: with four highlights, 0 to 3 pass
    // and 4 is refused before anything is changed or stored.
    if (num < 0 || num >= static_cast<int>(controlerSlector.size())) {
        // A stored scheme the game never writes (a damaged store): keep the current one.
        engine::Engine::Current().log().Error("VRO_PlayUI: there is no control scheme " +
                                              std::to_string(num));
        return;
    }
    if (GameObject* canvas = RCCCanves.get())
        if (auto* controls = canvas->GetComponent<engine::VehicleControls>())
            controls->SelectScheme(num);
    // Clearing every highlight first leaves just the chosen one lit, whichever was lit before.
    for (const Object& highlight : controlerSlector) Show(highlight, false);
    Show(controlerSlector[static_cast<size_t>(num)], true);
    Progress().SetInt(keys::control, num);
}

void VRO_PlayUI::EnvirementSet() {
    const int env = Progress().GetInt(keys::Env);
    if (env < 0 || env > 2) return;  // any other value keeps the scene's own sky
    gameObject().scene().SetSkybox(Skybox[static_cast<size_t>(env)].path);
}

// The number is stored first because EnvirementSet reads it from the store. One outside 0 to 2 is
// stored too, but leaves the sky unchanged.
void VRO_PlayUI::SelectEnvirementnow(int no) {
    Progress().SetInt(keys::Env, no);
    EnvirementSet();
}

void VRO_PlayUI::toglee() {
    tfunction = !tfunction;
    if (engine::Animator* animator = uianim.get()) animator->SetBool("Open", tfunction);
}

void VRO_PlayUI::pointerDownnos() {
    Show(bullereffect, true);
}

// Besides turning the camera, this ends the effect that pointerDownnos showed, even when there is
// no car.
void VRO_PlayUI::cameraReverse() {
    if (GameObject* car = CurrentCar.get())
        if (auto* vehicle = car->GetComponent<engine::VehicleController>())
            vehicle->cameraReverse = true;
    Show(bullereffect, false);
}

void VRO_PlayUI::textoff() {
    Show(PurchasedText, false);
    Show(LowCashText, false);
}

// The scale is tiny but not zero, so scaled time still creeps on: a wait of one scaled second
// would last 10,000 real ones.
void VRO_PlayUI::settingPanelOn() {
    engine::Time::SetTimeScale(0.0001f);
    engine::AudioListener::SetVolume(0.0f);
}

// Both values return to a fixed 1, not to what they were before the panel opened.
void VRO_PlayUI::settingPanelOff() {
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetVolume(1.0f);
}

// The manager is looked up again because this runs six seconds after Start checked it.
void VRO_PlayUI::LoadRewardVideo() {
    if (AdmobAdsManager* ads = AdManager()) ads->LoadRewardedVideo();
}

// The back key does nothing while a revive, loading, play or unlock panel is up. On the pause,
// fail and complete panels, with backcount at 0, the first press only raises it to 1 and the next
// one calls OnHome. With none of these panels showing, the key pauses the game.
void VRO_PlayUI::Update() {
    if (!engine::Input::GetBackKeyDown()) return;
    if (Shown(RevivePanel) || Shown(Loadingpanel) || Shown(PlayPanel) || Shown(DesertUnlockPanel) ||
        Shown(CityUnlockPanel))
        return;
    if (Shown(PausePanel) || Shown(FailPanel) || Shown(CompletePanel)) {
        if (backcount > 0)
            OnHome();
        else
            ++backcount;
        return;
    }
    OnPause();
}
