#pragma once

#include <string>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// The first scene's controller. On the very first run the privacy panel waits for the player to
// agree; once agreed (now or on an earlier run) the splash plays and the menu, the scene at
// build index 1, follows 8 s after the splash has switched to its second picture.
//
// The splash's animator has no clips of its own, so the splash start schedules the switch to
// the second picture itself, 2 s in, where the animation would have called it: the menu opens
// 10 s after the splash starts.
//
// `firstcount` is class-wide and only ever goes from 0 to 1: the first scene does its work once
// per process. Created again later in the same process (a test, a scene loaded by hand), the
// controller does nothing at all and the privacy panel stays as the scene shows it; tests reset
// `firstcount` to 0 before they create one.
class StartImagecontroller : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    Object startimage;    // the splash: an Image and an Animator ("Burn", "fadeout")
    Object PrivacyObj;    // the privacy panel: Agree, Privacy Policy and Close
    std::string GameImg;  // the splash's second picture: a sprite path under assets/

    static int firstcount;

    void Awake() override;

    void On_AgreeButton();
    void On_PrivacyButton();
    void yesButtonClose();
    void load_gameimage();
    void gameimagefadein();
    void companyimagefadein();
    void ShowOppenAddNow();

  private:
    void StartSplash();
};
