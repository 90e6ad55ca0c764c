/*
 * Adds the stored Cash to TotalCash when the panel opens and offers a further payout for a watched
 * video. OnEnable arms the offer through two flags: the stored Showing2XRewarded, which
 * videoReward polls to learn whether it can stop, and OneTimeReward, which limits the payout.
 * WatchRevardVideo starts videoReward, a timed sequence that offers a video, requests a load if
 * none came up, and offers again. The payout itself comes through the callback, GiveReward,
 * independently of where the sequence stands.
 */
#include "rewards/give_rewardvideo_ad.h"

#include <string>

#include "ads/admob_ads_manager.h"
#include "ads/xrq_ad_ids.h"
#include "core/coins.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

STUNTDRIVE_REGISTER_COMPONENT(GiveRewardvideoAd, [](engine::TypeInfo<GiveRewardvideoAd>& t) {
    using G = GiveRewardvideoAd;
    t.Field("LoadingPanel", &G::LoadingPanel)
        .Field("loadCircle", &G::loadCircle)
        .Field("internetprob", &G::internetprob)
        .Field("loadingVideoText", &G::loadingVideoText)
        .Field("videoLoadingFailed", &G::videoLoadingFailed)
        .Field("LoadingCounterText", &G::LoadingCounterText)
        .Field("currRewardText", &G::currRewardText)
        .Field("NewRewardText", &G::NewRewardText)
        .Field("TotalCash", &G::TotalCash)
        .Field("LevelReward", &G::LevelReward)
        .Field("NewReward", &G::NewReward)
        .Field("RewardButton", &G::RewardButton)
        .Field("OneTimeReward", &G::OneTimeReward)
        .Operation("WatchRevardVideo", &G::WatchRevardVideo)
        .Operation("GiveReward", &G::GiveReward);
});

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    // An empty reference is skipped without a log entry, so a panel that lacks some of these parts
    // still runs its whole sequence.
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->text = value;
}

bool Online() {
    return engine::Engine::Current().device().NetworkReachable();
}

}  // namespace

void GiveRewardvideoAd::OnEnable() {
    engine::ProgressStore& store = Progress();
    const int cash = store.GetInt(keys::Cash);
    SetText(currRewardText, std::to_string(cash) + "  Cash");
    const int total = AddCoins(store.GetInt(keys::TotalCash), cash);
    store.SetInt(keys::TotalCash, total);
    SetText(TotalCash, std::to_string(total) + "  TotalCash");
    Show(NewReward, false);
    ShowButton(true);
    Show(loadingVideoText, true);
    // Stays 1 as long as no video has been shown; videoReward takes 0 as its signal to close.
    store.SetInt(keys::Showing2XRewarded, 1);
    OneTimeReward = true;
}

void GiveRewardvideoAd::WatchRevardVideo() {
    StartSequence(videoReward());
}

bool GiveRewardvideoAd::StillWaiting() {
    // GiveReward leaves this flag alone, so a payout does not by itself end the wait in
    // videoReward.
    return Progress().GetInt(keys::Showing2XRewarded) != 0;
}

void GiveRewardvideoAd::ShowButton(bool shown) {
    if (engine::Button* button = RewardButton.get()) button->gameObject().SetActive(shown);
}

void GiveRewardvideoAd::Counter(const char* digits) {
    SetText(LoadingCounterText, digits);
}

void GiveRewardvideoAd::CloseWith(const Object& object) {
    // Ends a run by hiding the given object, the counter and the circle, then bringing back the
    // medium banner if the setting allows it. The failure path passes NewReward, since it has
    // already hidden LoadingPanel itself.
    Show(object, false);
    if (engine::Text* counter = LoadingCounterText.get()) counter->gameObject().SetActive(false);
    Show(loadCircle, false);
    if (AdmobAdsManager* ads = AdManager(); ads && XRQ_AdIDs::IfUseMRecinsidegameplay)
        ads->ShowMediumBanner();
}

engine::Sequence GiveRewardvideoAd::videoReward() {
    using engine::WaitRealtime;
    // The callback can arrive after the panel is gone, so it looks the panel up through a Ref
    // instead of holding a bare pointer.
    const engine::Ref<GiveRewardvideoAd> self(this);
    const auto reward = [self] {
        if (GiveRewardvideoAd* panel = self.get()) panel->GiveReward();
    };
    Show(LoadingPanel, true);
    // With the button hidden, a second press cannot start another sequence beside this one while
    // it loads.
    ShowButton(false);
    // Offline, no ad call is made: the loading view shows for 2 seconds, the connection message
    // for 2 more, and then the button returns. OneTimeReward is untouched, so the player can try
    // again.
    if (!Online()) {
        if (engine::Text* counter = LoadingCounterText.get())
            counter->gameObject().SetActive(false);
        Show(loadCircle, true);
        Show(loadingVideoText, true);
        co_await WaitRealtime(2.0);
        Show(loadCircle, false);
        Show(loadingVideoText, false);
        Show(internetprob, true);
        engine::Engine::Current().log().Info("Error. Check internet connection!");
        co_await WaitRealtime(2.0);
        Show(internetprob, false);
        ShowButton(true);
        Show(LoadingPanel, false);
        co_await WaitRealtime(0.5);
        co_return;
    }
    Show(loadCircle, true);
    if (engine::Text* counter = LoadingCounterText.get()) {
        counter->gameObject().SetActive(true);
        counter->text = "8";
    }
    Show(internetprob, false);
    Show(loadingVideoText, true);
    Show(videoLoadingFailed, false);
    if (AdmobAdsManager* ads = AdManager()) {
        ads->hideMediumBanner();
        ads->hideSmallBanner();
        ads->ShowRewardedVideo(reward);
    }
    co_await WaitRealtime(1.0);

    // The flag still being set one second after the first offer means no video came up, so a load
    // is requested for the second try.
    if (StillWaiting())
        if (AdmobAdsManager* ads = AdManager()) ads->LoadRewardedVideo();
    co_await WaitRealtime(0.5);
    if (!StillWaiting()) {
        CloseWith(LoadingPanel);
        co_await WaitRealtime(0.5);
        co_return;
    }
    // The second try: a countdown while the new load runs, the video offered at the count of 1.
    for (const char* digits : {"7", "6", "5", "4"}) {
        Counter(digits);
        co_await WaitRealtime(1.5);
    }
    // The digits are not seconds: 7 to 3 wait 1.5 each and 2 waits 1.0, so the waits before the
    // second offer add up to 8.5 seconds.
    Counter("3");
    co_await engine::WaitSeconds(1.5);
    Counter("2");
    co_await WaitRealtime(1.0);
    Counter("1");
    if (AdmobAdsManager* ads = AdManager()) ads->ShowRewardedVideo(reward);
    co_await WaitRealtime(1.0);
    Counter("0");
    if (!StillWaiting()) {
        CloseWith(LoadingPanel);
        co_await WaitRealtime(0.5);
        co_return;
    }
    // Both offers failed. The message stays for 2 seconds, then the button comes back so the
    // player can start over.
    Show(videoLoadingFailed, true);
    Show(loadingVideoText, false);
    Show(internetprob, false);
    co_await WaitRealtime(2.0);
    Show(LoadingPanel, false);
    ShowButton(true);
    Show(LevelReward, true);
    CloseWith(NewReward);
    co_await WaitRealtime(0.5);
}

void GiveRewardvideoAd::GiveReward() {
    engine::Log& log = engine::Engine::Current().log();
    log.Info("Coungratulation");
    // Both offers carry the same callback, so it may come twice; the flag lets only the first one
    // pay.
    if (!OneTimeReward) return;
    log.Info("Coungratulation   reward is given");
    OneTimeReward = false;
    engine::ProgressStore& store = Progress();
    // With Cash 200 and TotalCash 1000 before opening, OnEnable makes the total 1200 and the video
    // adds 600, giving 1800.
    const int reward = MultiplyCoins(store.GetInt(keys::Cash), 3);
    const int total = AddCoins(store.GetInt(keys::TotalCash), reward);
    store.SetInt(keys::TotalCash, total);
    SetText(NewRewardText, std::to_string(reward) + "  Cash");
    SetText(TotalCash, std::to_string(total) + "  Total Cash");
    Show(LoadingPanel, false);
    Show(NewReward, true);
    // The offer is used up, so the button goes; OnEnable brings it back when it arms OneTimeReward
    // again.
    ShowButton(false);
}
