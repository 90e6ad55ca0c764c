// Resuming, failing, completing, restarting and the coins picked up on the track.
#include <string>

#include "ads/admob_ads_manager.h"
#include "core/analytics_events.h"
#include "core/coins.h"
#include "core/kx_ad_ids.h"
#include "core/progress.h"
#include "core/scene_names.h"
#include "core/store_keys.h"
#include "gameplay/level_steps.h"
#include "gameplay/scene_objects.h"
#include "gameplay/vro_play_ui.h"
#include "platform/audio/audio_listener.h"
#include "platform/driving/vehicle_camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/random.h"

namespace {

// The ad break of the fail and completion flows counts scaled time, which runs at 1 then.
constexpr VRO_PlayUI::AdBreakWaits kScaledAdBreak{3.5f, 0.7f, 5.0f, 0.5f};

// With analytics off, the event is not even built.
void LogLevelEvent(std::string_view prefix) {
    if (KX_AdIDs::Check_Analytics) LogAnalyticsEvent(CurrentLevelEvent(prefix));
}

void SetChaseCamera(const VRO_PlayUI::Object& camera, bool enabled) {
    if (engine::GameObject* o = camera.get())
        if (auto* chase = o->GetComponent<engine::VehicleCamera>()) chase->SetEnabled(enabled);
}

}  // namespace

// Sets time scale and volume to 1 outright rather than to what they were before the pause.
void VRO_PlayUI::OnResume() {
    Show(RcPanel, true);
    Show(PausePanel, false);
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetVolume(1.0f);
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideMediumBanner();
        ads->ShowSmallBanner();
    }
    LogLevelEvent(analytics::kResumeLevel);
}

// The stored level is left alone, so the same level loads again.
void VRO_PlayUI::OnRestart() {
    engine::SceneManager::LoadScene(scenes::kGamePlay);
}

// Completing level 5 stored 6, so this stores 5 and the same level is played again. After the last
// level, 20 becomes 19.
void VRO_PlayUI::OnCompleteRestart() {
    // Steps back over the advance of the completion just made; never below the first level,
    // so a store that was never advanced cannot be sent to a level that does not exist.
    Progress().SetInt(keys::level_number, PreviousLevel(Progress().GetInt(keys::level_number)));
    engine::SceneManager::LoadScene(scenes::kGamePlay);
}

void VRO_PlayUI::OnNext() {
    // Set before GoMainMenu, so the flag is in place by the time the menu is asked for.
    isnextClick = true;
    GoMainMenu();
    backcount = 0;
    if (AdmobAdsManager* ads = AdManager()) ads->hideMediumBanner();
}

void VRO_PlayUI::AddCoin(int Coin) {
    Progress().SetInt(keys::cash, AddCoins(Progress().GetInt(keys::cash), Coin));
    // The label reads the balance back from the store, so it shows what AddCoins settled on.
    if (engine::Text* text = Cashin.get())
        text->text = std::to_string(Progress().GetInt(keys::cash));
}

// Hits one and two hide stars 0 and 1; the third hides star 2, puts the counter back to zero and
// starts the fail sequence. The range check covers a scene with fewer stars than hits.
// Autopilot::CountHits depends on this wrap at three.
void VRO_PlayUI::failcall() {
    if (failXCount >= 0 && failXCount < static_cast<int>(stars.size()))
        Show(stars[static_cast<size_t>(failXCount)], false);
    ++failXCount;
    if (failXCount < 3) return;
    SetChaseCamera(rccam, false);
    Show(RcPanel, false);
    failXCount = 0;
    StartSequence(nikal());
}

engine::Sequence VRO_PlayUI::nikal() {
    LogLevelEvent(analytics::kFailLevel);
    // The ad break waits in scaled time, so the scale must be 1 before it starts.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetVolume(0.0f);
    Show(AdsLoadingPanel, true);
    co_await AdBreak(engine::Clock::Scaled, kScaledAdBreak);
    Show(AdsLoadingPanel, false);
    // Time may be all but stopped only after the break: at this scale a wait of 3.5 scaled seconds
    // would last 350,000 real ones.
    engine::Time::SetTimeScale(0.00001f);
    Show(FailPanel, true);
    backcount = 0;
}

// Unlike nikal, this leaves the time scale as it finds it, so time must already be running for the
// break to pass, and it mutes the sound only after the break.
engine::Sequence VRO_PlayUI::Failfunction() {
    LogLevelEvent(analytics::kFailLevel);
    Show(AdsLoadingPanel, true);
    co_await AdBreak(engine::Clock::Scaled, kScaledAdBreak);
    Show(AdsLoadingPanel, false);
    engine::Time::SetTimeScale(0.00001f);
    engine::AudioListener::SetVolume(0.0f);
    Show(FailPanel, true);
    backcount = 0;
}

engine::Sequence VRO_PlayUI::completefun() {
    co_await engine::WaitSeconds(4.0);
    backcount = 0;
    CASHNUM = engine::Random::Range(300, 1000);
    if (engine::Text* t = levelReward.get()) t->text = "Reward: " + std::to_string(CASHNUM);
    // With 400 drawn, the labels read 400 and 1200; only the 400 is paid out in this sequence, and
    // CASHNUM keeps it.
    if (engine::Text* t = NewReward.get()) t->text = "New Reward: " + std::to_string(3 * CASHNUM);
    {
        // The completion's writes land together: a kill between them must not leave the next
        // level unlocked without its reward, or the other way round.
        engine::ProgressStore::Batch completion(Progress());
        // Clearing otb at once means a repeated completion pays coins but does not advance the
        // level again.
        if (otb) {
            otb = false;
            const int level = Progress().GetInt(keys::level_number);
            const int unlocked = Progress().GetInt(keys::compare);
            engine::Engine::Current().log().Debug(
                "Level num: " + std::to_string(level) +
                " \n  Unlock Lecels : " + std::to_string(unlocked));
            const int next = NextLevel(level);
            Progress().SetInt(keys::level_number, next);
            // The highest unlocked level only rises: finishing level 3 stores 4 and lifts 3 to 4,
            // while replaying it with 9 unlocked leaves 9.
            if (unlocked < next) Progress().SetInt(keys::compare, next);
        }
        LogLevelEvent(analytics::kSuccessLevel);
        engine::Time::SetTimeScale(1.0f);
        Show(AdsLoadingPanel, true);
        // The reward is stored before the ad break, so quitting during the ad does not lose it.
        Progress().SetInt(keys::cash, AddCoins(Progress().GetInt(keys::cash), CASHNUM));
    }
    const int environments = Progress().GetInt(keys::CheckEnv);
    engine::AudioListener::SetVolume(0.0f);
    co_await AdBreak(engine::Clock::Scaled, kScaledAdBreak);
    Show(AdsLoadingPanel, false);
    engine::Time::SetTimeScale(0.00001f);
    const int level = Progress().GetInt(keys::level_number);
    // The level here is the one already advanced to: finishing level 3 stores 4 and opens the
    // city, finishing level 10 stores 11 and opens the desert. One completion opens one world at
    // most; a store at level 11 with nothing unlocked gets the city first and the desert at the
    // next completion.
    if (environments < 1 && level >= 4) {
        Show(CityUnlockPanel, true);
        Progress().SetInt(keys::CheckEnv, 1);
    } else if (environments <= 1 && level >= 11) {
        Show(DesertUnlockPanel, true);
        Progress().SetInt(keys::CheckEnv, 2);
    } else {
        Show(CompletePanel, true);
    }
}
