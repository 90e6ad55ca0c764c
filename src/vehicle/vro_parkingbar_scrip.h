#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/ui/animator.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

// The parking bay some levels end in: it catches the car, switches to the final camera and,
// after a pause, counts three points sliders up one after the other. The points and a finish
// reward go to the finish-bar cash total; then the level is marked complete and the bay's own
// completion panel opens.
class VRO_ParkingbarScrip : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;
    using SliderRef = engine::Ref<engine::Slider>;
    using TextRef = engine::Ref<engine::Text>;

    Object ParkingBar;
    Object CompletePanel;
    Object rcpanel;  // empty: the gameplay controller's RcPanel
    Object PointsPanel;
    SliderRef PBar;
    SliderRef TimeSlider;
    SliderRef BonusSlider;
    SliderRef StuntsSlider;
    bool unlockL = true;
    bool bslider = false;
    bool tslider = false;
    bool sslider = false;
    engine::Ref<engine::Animator> anim;
    Object rccam;  // empty: the gameplay controller's rccam
    Object finalCam;
    Object shashka;
    TextRef BBonusText;
    TextRef SStuntsText;
    TextRef TTimeText;
    TextRef cashEarned;
    int Timer = 0;
    int bonuser = 0;
    int stunter = 0;
    int dumpingvalue = 0;
    int cashnmber = 300;
    Object winsound;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::Sequence Ddelay();
    engine::Sequence completed();

  private:
    enum class Stage { Time, Stunts, Bonus };
    // Counts the stage's slider towards its target; true on the frame the target is reached.
    bool Count(engine::Slider* slider, int target, float rate, engine::Text* text);
    void EndStage(Stage stage);
};
