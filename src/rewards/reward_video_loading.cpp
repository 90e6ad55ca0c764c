/*
 * Each opening resets the bar and picks a wait: 0.5 seconds when a video is ready or the network
 * is unreachable, otherwise the full 8, even with no ad manager. Update fills the bar in unscaled
 * time, then either shows the video or closes with a message through Finish. Both ends set check,
 * which keeps Update idle until the next OnEnable. A watched video comes back through the callback
 * into GiveReward.
 */
#include "rewards/reward_video_loading.h"

#include <string>

#include "ads/admob_ads_manager.h"
#include "core/coins.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/reflection/class_state.h"

engine::Ref<Reward_Video_Loading> Reward_Video_Loading::ins;
bool Reward_Video_Loading::ShowMRECAfterVideo = false;
// Not a field scripts reach, but class-wide all the same.
static const bool kInsRestored =
    engine::RememberStartValue("Reward_Video_Loading.ins", &Reward_Video_Loading::ins);

STUNTDRIVE_REGISTER_COMPONENT(Reward_Video_Loading, [](engine::TypeInfo<Reward_Video_Loading>& t) {
    using R = Reward_Video_Loading;
    t.Field("Bar", &R::Bar)
        .Field("Loading_Time", &R::Loading_Time)
        .Field("check", &R::check)
        .Field("Reward_2X", &R::Reward_2X)
        .Field("MessagePanel", &R::MessagePanel)
        .Field("Notification", &R::Notification)
        .Static("ShowMRECAfterVideo", &R::ShowMRECAfterVideo)
        .Operation("GiveReward", &R::GiveReward);
});

namespace {

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->text = value;
}

}  // namespace

// The bounds belong to the lower tier: a balance of 1000 pays 400, 1001 pays 1000, 4000 still pays
// 1000 and 4001 pays 2000.
int Reward_Video_Loading::RewardFor(int totalCoins) {
    if (totalCoins <= 1000) return 400;
    if (totalCoins <= 4000) return 1000;
    return 2000;
}

void Reward_Video_Loading::OnEnable() {
    ins = engine::Ref<Reward_Video_Loading>(this);
    check = false;
    Loading_Time = 8.0f;
    // A bar left full by an earlier opening would end the wait on the first Update.
    if (engine::Image* bar = Bar.get()) bar->SetFillAmount(0.0f);
    engine::Time::SetTimeScale(1.0f);
    AdmobAdsManager* ads = AdManager();
    if (!ads) return;
    if (ads->IsRewardedAdReady()) {
        Loading_Time = 0.5f;
        SetText(Notification, kVideoReadyText);
    } else if (engine::Engine::Current().device().NetworkReachable()) {
        ads->LoadRewardedVideo();
    } else {
        Loading_Time = 0.5f;
        SetText(Notification, kOfflineText);
    }
}

void Reward_Video_Loading::Update() {
    if (check) return;
    engine::Image* bar = Bar.get();
    // Without a bar there is nothing to fill, so the outcome is decided on the first Update.
    float fill = bar ? bar->fillAmount() : 1.0f;
    if (fill < 1.0f) {
        // A load that completes meanwhile shortens Loading_Time, so the rest fills faster.
        fill += engine::Time::unscaledDeltaTime() / Loading_Time;
        bar->SetFillAmount(fill);
        fill = bar->fillAmount();
    }
    if (fill < 1.0f) return;
    AdmobAdsManager* ads = AdManager();
    if (ads && ads->IsRewardedAdReady()) {
        // The callback holds a handle, not a raw this: the overlay may be destroyed before it
        // runs, and then no reward is paid.
        const engine::Ref<Reward_Video_Loading> self(this);
        ads->ShowRewardedVideo([self] {
            if (Reward_Video_Loading* overlay = self.get()) overlay->GiveReward();
        });
        gameObject().SetActive(false);
        check = true;
        return;
    }
    Finish(ads ? kTimeOutText : kOfflineText);
}

void Reward_Video_Loading::Finish(const char* text) {
    SetText(Notification, text);
    if (engine::GameObject* panel = MessagePanel.get()) panel->SetActive(true);
    gameObject().SetActive(false);
    check = true;
}

void Reward_Video_Loading::GiveReward() {
    engine::Engine::Current().log().Info("Reward is given");
    if (!Reward_2X) return;
    engine::ProgressStore& store = Progress();
    const int before = store.GetInt(keys::TotalCoins);
    // The tier is taken from the balance before payment, so 900 earns 400. With ShowMRECAfterVideo
    // set the amount is 0, yet the message still opens and names it.
    const int amount = ShowMRECAfterVideo ? 0 : RewardFor(before);
    store.SetInt(keys::TotalCoins, AddCoins(before, amount));
    SetText(Notification, "CONGRATULATIONS YOUR REWARDED COINS '" + std::to_string(amount) +
                              "' HAS BEEN ADDED INTO Total Coins ");
    if (engine::GameObject* panel = MessagePanel.get()) panel->SetActive(true);
}
