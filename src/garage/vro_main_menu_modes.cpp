// The mode panel and the level list's back steps.
#include <string>

#include "ads/admob_ads_manager.h"
#include "core/analytics_events.h"
#include "core/kx_ad_ids.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "garage/vro_main_menu.h"
#include "menu/interstitial_gate.h"
#include "menu/vro_hci.h"

namespace {

// The waits of the gate between the mode panel and the level list, in scaled time; at its end
// the medium rectangle is hidden twice.
constexpr MenuGateWaits kModeGate{3.5f, 1.0f, 1.0f, 5.0f, 0.5f, 2};

void Show(const VRO_MainMenu::Object& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

void VRO_MainMenu::SelectEnvirement(int no) {
    if (VRO_HCI* menu = VRO_HCI::inst.get()) Show(menu->AdsLoadingDelay, true);
    Progress().SetInt(keys::Env, no);
    if (KX_AdIDs::Check_Analytics) LogAnalyticsEvent(SelectedMode(no));
    if (AdmobAdsManager* ads = AdManager()) {
        if (!ads->IsSmallBannerReady()) ads->LoadSmallBanner();
        if (!ads->IsMediumBannerReady()) ads->LoadMediumBanner();
    }
    StartSequence(SelectEnvirnment_AfterAd());
}

engine::Sequence VRO_MainMenu::SelectEnvirnment_AfterAd() {
    co_await MenuInterstitialGate(kModeGate);
    Show(Levelpanel, true);
    Show(levlback, true);
    Show(envselectBack, false);
    Show(EnvirementSlctPanel, false);
    if (VRO_HCI* menu = VRO_HCI::inst.get()) Show(menu->AdsLoadingDelay, false);
}

void VRO_MainMenu::envBack() {
    Show(envselectBack, false);
    Show(EnvirementSlctPanel, false);
    Show(Levelpanel, false);
    Show(levlback, false);
    Show(CarPanel, true);
    Show(backbtn, true);
}

void VRO_MainMenu::levelBack() {
    Show(envselectBack, true);
    Show(EnvirementSlctPanel, true);
    Show(Levelpanel, false);
    Show(levlback, false);
}

void VRO_MainMenu::closelevelpanel() {
    Show(Levelpanel, false);
}
