/*
 * Passes three button presses on to the process-wide ad manager, which a shared helper looks up
 * afresh on each press, so a press without a manager only leaves a log line.
 */
#include "ads/ad_manager_controls.h"

#include "ads/admob_ads_manager.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

STUNTDRIVE_REGISTER_COMPONENT(AdManagerControls, [](engine::TypeInfo<AdManagerControls>& t) {
    t.Operation("ShowRewardVideo2x", &AdManagerControls::ShowRewardVideo2x)
        .Operation("ShowRewardedVideoBtnEvent", &AdManagerControls::ShowRewardedVideoBtnEvent)
        .Operation("CheckGDPRConsentObtained", &AdManagerControls::CheckGDPRConsentObtained);
});

namespace {

// May return null, after logging the operation's name, so callers must test the result before
// using it. Keep the lookup inside each press: a pointer stored in the component could outlive the
// manager it names.
AdmobAdsManager* Manager(const char* operation) {
    AdmobAdsManager* manager = AdmobAdsManager::Instance.get();
    if (!manager)
        engine::Engine::Current().log().Info(std::string(operation) +
                                             ": this run has no ad manager");
    return manager;
}

}  // namespace

void AdManagerControls::ShowRewardVideo2x(bool ShowMediumBannerAfterVideo) {
    if (AdmobAdsManager* m = Manager("ShowRewardVideo2x"))
        m->ShowRewardVideo2x(ShowMediumBannerAfterVideo);
}

void AdManagerControls::ShowRewardedVideoBtnEvent() {
    if (AdmobAdsManager* m = Manager("ShowRewardedVideoBtnEvent")) m->ShowRewardedVideoBtnEvent();
}

void AdManagerControls::CheckGDPRConsentObtained() {
    if (AdmobAdsManager* m = Manager("CheckGDPRConsentObtained")) m->CheckGDPRConsentObtained();
}
