/*
 * Takes the player from the first scene to the menu as a chain of timed calls. Awake enters the
 * chain when consent is already stored; otherwise On_AgreeButton enters it after storing it.
 * StartSplash shows the splash and queues the later steps, and load_gameimage swaps the picture
 * and queues the scene change. Invoke is given the steps as strings that match method names, so
 * renaming a method means changing its string too.
 */
#include "ads/start_imagecontroller.h"

#include "core/outward_links.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/ui/animator.h"
#include "platform/ui/image.h"

int StartImagecontroller::firstcount = 0;

namespace {

// The scene after the start screen in the build list.
constexpr int kMenuBuildIndex = 1;
constexpr float kSplashToGameImage = 2.0f;
constexpr float kGameImageToMenu = 8.0f;
constexpr float kSplashToOpenAd = 1.0f;

}  // namespace

// The flag goes up before consent is looked at, so a second controller in the same process returns
// at once even if the player never agreed on the first. When the stored value is not 1 nothing is
// scheduled.
void StartImagecontroller::Awake() {
    if (firstcount != 0) return;
    firstcount = 1;
    if (Progress().GetInt(keys::GDPRConsentAd) == 1) StartSplash();
}

void StartImagecontroller::On_AgreeButton() {
    // Stored before the splash begins, so that Awake on the next run finds 1 and skips the panel.
    Progress().SetInt(keys::GDPRConsentAd, 1);
    StartSplash();
}

void StartImagecontroller::StartSplash() {
    if (engine::GameObject* panel = PrivacyObj.get()) panel->SetActive(false);
    if (engine::GameObject* splash = startimage.get()) {
        splash->SetActive(true);
        if (auto* animator = splash->GetComponent<engine::Animator>()) {
            animator->SetBool("Burn", true);
            animator->SetTrigger("fadeout");
        }
    }
    // Both calls sit outside the null checks and count from this moment, so the chain goes on to
    // the menu even when no splash object is set.
    Invoke("ShowOppenAddNow", kSplashToOpenAd);
    // Where the splash animation would reach its second picture.
    Invoke("load_gameimage", kSplashToGameImage);
}

void StartImagecontroller::ShowOppenAddNow() {
    // The start screen shows no app-open ad; the call stays where the splash schedules it.
}

void StartImagecontroller::load_gameimage() {
    if (engine::GameObject* splash = startimage.get()) {
        if (auto* image = splash->GetComponent<engine::Image>()) image->sprite = GameImg;
        if (auto* animator = splash->GetComponent<engine::Animator>())
            animator->SetTrigger("fadeout");
    }
    // The 8 s count from the picture change, not from the start of the splash.
    Invoke("gameimagefadein", kGameImageToMenu);
}

void StartImagecontroller::gameimagefadein() {
    engine::SceneManager::LoadScene(kMenuBuildIndex);
}

void StartImagecontroller::companyimagefadein() {
    engine::SceneManager::LoadScene(kMenuBuildIndex);
}

void StartImagecontroller::On_PrivacyButton() {
    OpenOutwardLink("privacyPolicy");
}

void StartImagecontroller::yesButtonClose() {
    engine::Engine::Current().device().Quit();
}

STUNTDRIVE_REGISTER_COMPONENT(StartImagecontroller, [](engine::TypeInfo<StartImagecontroller>& t) {
    using S = StartImagecontroller;
    t.Field("startimage", &S::startimage)
        .Field("PrivacyObj", &S::PrivacyObj)
        .Field("GameImg", &S::GameImg)
        .Static("firstcount", &S::firstcount)
        .Operation("On_AgreeButton", &S::On_AgreeButton)
        .Operation("On_PrivacyButton", &S::On_PrivacyButton)
        .Operation("yesButtonClose", &S::yesButtonClose)
        .Operation("load_gameimage", &S::load_gameimage)
        .Operation("gameimagefadein", &S::gameimagefadein)
        .Operation("companyimagefadein", &S::companyimagefadein)
        .Operation("ShowOppenAddNow", &S::ShowOppenAddNow);
});
