/*
 * Runs the end of a level that finishes in a parking bay. When the player's car enters the trigger
 * it is stopped, the cameras are swapped and the finish reward is paid; Ddelay then waits and
 * raises tslider. From there Update is driven by the flags tslider, sslider and bslider: Count
 * moves one slider per frame and leaves its whole value in dumpingvalue, and EndStage pays that
 * value and raises the next flag. The last stage starts completed(), which advances the stored
 * level and opens the closing panel. Payments go to the stored total through AddCashIn, while
 * cashnmber gathers the figure for the text on screen.
 */
#include "vehicle/vro_parkingbar_scrip.h"

#include <cmath>
#include <string>

#include "core/coins.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "gameplay/level_steps.h"
#include "gameplay/scene_objects.h"
#include "gameplay/vro_play_ui.h"
#include "platform/assets/registry.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace {

// cashnmber defaults to the same 300 in the header, so the figure shown at the end already holds
// this reward; change the two together.
constexpr int kFinishReward = 300;

// Later levels pay more for reaching the bay.
int LevelBonus(int level) {
    // Level 4 or lower gets nothing extra, so arriving there pays 300; level 8 pays 300 + 200 and
    // level 9 pays 300 + 700.
    if (level >= 5 && level <= 8) return 200;
    if (level >= 9) return 700;
    return 0;
}

void AddCashIn(int amount) {
    Progress().SetInt(keys::cashin, AddCoins(Progress().GetInt(keys::cashin), amount));
}

}  // namespace

void VRO_ParkingbarScrip::Start() {
    // The draws replace whatever the three registered fields held before, so targets set in level
    // data do not last past this point.
    Timer = engine::Random::Range(20, 101);
    stunter = engine::Random::Range(30, 150);
    bonuser = engine::Random::Range(10, 50);
    // Level data cannot point at the gameplay scene; the live controller lends its objects.
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) {
        if (!rcpanel) rcpanel = ui->RcPanel;
        if (!rccam) rccam = ui->rccam;
    }
}

void VRO_ParkingbarScrip::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // A kinematic body no longer answers to forces, so the car stays in the bay during the count.
    if (engine::Rigidbody* body = other.attachedRigidbody()) body->SetKinematic(true);
    if (engine::Animator* a = anim.get()) a->SetBool("cal", false);
    Show(rccam, false);
    Show(finalCam, true);
    Show(shashka, true);
    Show(winsound, true);
    Show(rcpanel, false);
    {
        engine::ProgressStore::Batch rewards(Progress());  // one commit for the two payments
        AddCashIn(kFinishReward);
        AddCashIn(LevelBonus(Progress().GetInt(keys::level_number)));
    }
    StartSequence(Ddelay());
}

void VRO_ParkingbarScrip::OnTriggerExit(engine::Collider&) {
    if (engine::Animator* a = anim.get()) a->SetBool("Paint", true);
    if (engine::Slider* bar = PBar.get()) bar->SetValue(0.0f);
    Show(ParkingBar, false);
}

engine::Sequence VRO_ParkingbarScrip::Ddelay() {
    co_await engine::WaitSeconds(8.0);
    Show(PointsPanel, true);
    // Update has left the sliders alone until now; the flag is raised after the panel is shown, so
    // the count is visible from its first step.
    tslider = true;
}

void VRO_ParkingbarScrip::Update() {
    // Only the first running stage is served, so the three count one after the other.
    if (tslider) {
        if (Count(TimeSlider.get(), Timer, 40.0f, TTimeText.get())) EndStage(Stage::Time);
    } else if (sslider) {
        if (Count(StuntsSlider.get(), stunter, 50.0f, SStuntsText.get())) EndStage(Stage::Stunts);
    } else if (bslider) {
        if (Count(BonusSlider.get(), bonuser, 40.0f, BBonusText.get())) EndStage(Stage::Bonus);
    }
}

bool VRO_ParkingbarScrip::Count(engine::Slider* slider, int target, float rate,
                                engine::Text* text) {
    if (!slider) {
        // Without its slider a stage could never end; it pays its target instead.
        dumpingvalue = target;
        return true;
    }
    // Testing before moving ends the stage one call after the target is reached, so the last
    // number is already on screen and is the one paid. With target 61, rate 40 and frames of 0.05
    // s the slider goes 60, 62, and the next call returns true with 62 in dumpingvalue, provided
    // the slider's range admits it.
    if (slider->value() >= static_cast<float>(target)) return true;
    slider->SetValue(slider->value() + rate * engine::Time::deltaTime());
    dumpingvalue = static_cast<int>(std::trunc(slider->value()));
    if (text) text->text = "+" + std::to_string(dumpingvalue);
    return false;
}

// Must follow Count in the same frame, because the next stage overwrites dumpingvalue. Swapping
// the flags lets each stage be paid once.
void VRO_ParkingbarScrip::EndStage(Stage stage) {
    switch (stage) {
        case Stage::Time:
            tslider = false;
            sslider = true;
            AddCashIn(dumpingvalue);
            cashnmber = AddCoins(cashnmber, dumpingvalue);
            break;
        case Stage::Stunts:
            sslider = false;
            bslider = true;
            AddCashIn(dumpingvalue);
            cashnmber = AddCoins(cashnmber, dumpingvalue);
            break;
        case Stage::Bonus:
            bslider = false;
            cashnmber = AddCoins(cashnmber, dumpingvalue);
            if (engine::Text* text = cashEarned.get()) text->text = " " + std::to_string(cashnmber);
            AddCashIn(dumpingvalue);
            // No flag is raised here, so Update falls idle.
            StartSequence(completed());
            break;
    }
}

engine::Sequence VRO_ParkingbarScrip::completed() {
    co_await engine::WaitSeconds(3.0);
    Show(PointsPanel, false);
    Show(CompletePanel, true);
    if (unlockL) {
        engine::ProgressStore::Batch unlock(Progress());  // the level and its unlock together
        const int next = NextLevel(Progress().GetInt(keys::level_number));
        Progress().SetInt(keys::level_number, next);
        // compare is only ever raised: with 9 stored, a next level of 4 leaves it at 9, while
        // level_number still becomes 4.
        if (Progress().GetInt(keys::compare) < next) Progress().SetInt(keys::compare, next);
    }
    // A further run of completed() would open the panel again without moving the level on.
    unlockL = false;
    engine::AudioListener::SetVolume(0.0f);
    Show(CompletePanel, true);
}

STUNTDRIVE_REGISTER_COMPONENT(VRO_ParkingbarScrip, [](engine::TypeInfo<VRO_ParkingbarScrip>& t) {
    using P = VRO_ParkingbarScrip;
    t.Field("ParkingBar", &P::ParkingBar)
        .Field("CompletePanel", &P::CompletePanel)
        .Field("rcpanel", &P::rcpanel)
        .Field("PointsPanel", &P::PointsPanel)
        .Field("PBar", &P::PBar)
        .Field("TimeSlider", &P::TimeSlider)
        .Field("BonusSlider", &P::BonusSlider)
        .Field("StuntsSlider", &P::StuntsSlider)
        .Field("unlockL", &P::unlockL)
        .Field("bslider", &P::bslider)
        .Field("tslider", &P::tslider)
        .Field("sslider", &P::sslider)
        .Field("anim", &P::anim)
        .Field("rccam", &P::rccam)
        .Field("finalCam", &P::finalCam)
        .Field("shashka", &P::shashka)
        .Field("BBonusText", &P::BBonusText)
        .Field("SStuntsText", &P::SStuntsText)
        .Field("TTimeText", &P::TTimeText)
        .Field("cashEarned", &P::cashEarned)
        .Field("Timer", &P::Timer)
        .Field("bonuser", &P::bonuser)
        .Field("stunter", &P::stunter)
        .Field("dumpingvalue", &P::dumpingvalue)
        .Field("cashnmber", &P::cashnmber)
        .Field("winsound", &P::winsound);
});
