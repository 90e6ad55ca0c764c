/*
 * Runs the waiting overlay frame by frame: enabling it resets the bar and picks the fill time,
 * Update advances the bar, and a full bar offers the ad and deactivates the object. The manager's
 * appopenLoaded is read again at the end, so an ad that arrives meanwhile is still shown.
 */
#include "ads/app_open_loading.h"

#include "ads/admob_ads_manager.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/reflection/class_state.h"

engine::Ref<AppOpen_Loading> AppOpen_Loading::ins;
// Not a field scripts reach, but class-wide all the same.
static const bool kInsRestored =
    engine::RememberStartValue("AppOpen_Loading.ins", &AppOpen_Loading::ins);

STUNTDRIVE_REGISTER_COMPONENT(AppOpen_Loading, [](engine::TypeInfo<AppOpen_Loading>& t) {
    t.Field("Bar", &AppOpen_Loading::Bar)
        .Field("Loading_Time", &AppOpen_Loading::Loading_Time)
        .Field("check", &AppOpen_Loading::check);
});

void AppOpen_Loading::OnEnable() {
    ins = engine::Ref<AppOpen_Loading>(this);
    check = false;
    Loading_Time = 1.0f;
    if (engine::Image* bar = Bar.get()) bar->SetFillAmount(0.0f);
    // The bar runs on real time, but whatever paused the game must not hold the ad back.
    engine::Time::SetTimeScale(1.0f);
    AdmobAdsManager* ads = AdManager();
    if (!ads || ads->appopenLoaded) return;
    if (!engine::Engine::Current().device().NetworkReachable()) Loading_Time = 0.5f;
}

void AppOpen_Loading::Update() {
    if (check) return;
    engine::Image* bar = Bar.get();
    // Without a bar the overlay counts as full and closes on its first Update, which also keeps
    // the null pointer out of the branch below.
    float fill = bar ? bar->fillAmount() : 1.0f;
    if (fill < 1.0f) {
        bar->SetFillAmount(fill + engine::Time::unscaledDeltaTime() / Loading_Time);
        fill = bar->fillAmount();
    }
    if (fill < 1.0f) return;
    if (AdmobAdsManager* ads = AdManager(); ads && ads->appopenLoaded) ads->ShowAppOpenAd();
    gameObject().SetActive(false);
    check = true;
}
