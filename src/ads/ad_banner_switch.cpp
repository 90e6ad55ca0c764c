/*
 * Opens a button's link when the device reports a network, and otherwise shows a panel that a
 * delayed closepanel hides again. read_strings chooses between the two, and checkonce, which
 * closepanel sets back, marks that a close is already under way.
 */
#include "ads/ad_banner_switch.h"

#include <algorithm>
#include <cctype>

#include "ads/admob_ads_manager.h"
#include "core/outward_links.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

STUNTDRIVE_REGISTER_COMPONENT(ad_banner_switch, [](engine::TypeInfo<ad_banner_switch>& t) {
    using A = ad_banner_switch;
    t.Field("InernetConnectionFail", &A::InernetConnectionFail)
        .Field("FailSound", &A::FailSound)
        .Field("checkonce", &A::checkonce)
        .Field("isInternetAvailable", &A::isInternetAvailable)
        .Operation("read_strings", &A::read_strings)
        .Operation("closepanel", &A::closepanel);
});

namespace {

// A word such as "moreApps" names a link in the settings; anything else is an address.
bool IsLinkName(const std::string& text) {
    // all_of is true for an empty range, hence the separate empty test. "moreApps" passes, while
    // an address such as "https:" fails at its colon. The unsigned char parameter matters because
    // isalnum is undefined for negative values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

}  // namespace

bool ad_banner_switch::IsInternetConnection() {
    isInternetAvailable = engine::Engine::Current().device().NetworkReachable();
    return isInternetAvailable;
}

void ad_banner_switch::read_strings(const std::string& url) {
    if (IsInternetConnection()) {
        // Coming back from the link is no reason for an app-open ad.
        AdmobAdsManager::ForeGroundedAD = true;
        engine::Engine& e = engine::Engine::Current();
        if (IsLinkName(url))
            OpenOutwardLink(url);
        else if (!e.device().OpenURL(url))
            e.log().Error("The link cannot be opened: " + url);
        return;
    }
    engine::GameObject* panel = InernetConnectionFail.get();
    if (!panel) return;
    panel->SetActive(true);
    // A press while the panel is already up ends here, so it neither starts a second timer nor
    // repeats the sound.
    if (!checkonce) return;
    Invoke("closepanel", 3.0f);
    if (engine::AudioSource* sound = FailSound.get()) sound->Play();
    checkonce = false;
}

void ad_banner_switch::closepanel() {
    if (engine::GameObject* panel = InernetConnectionFail.get()) {
        panel->SetActive(false);
        checkonce = true;
    }
}
