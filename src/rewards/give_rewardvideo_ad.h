#pragma once

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

// A reward panel with a watch-video button: opening it adds "Cash" to "TotalCash"; the button
// runs a countdown from 8 that offers a rewarded video twice, and a watched video pays three
// times "Cash" into "TotalCash", once per opening.
class GiveRewardvideoAd : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    Object LoadingPanel;
    Object loadCircle;
    Object internetprob;
    Object loadingVideoText;
    Object videoLoadingFailed;
    engine::Ref<engine::Text> LoadingCounterText;
    engine::Ref<engine::Text> currRewardText;
    engine::Ref<engine::Text> NewRewardText;
    engine::Ref<engine::Text> TotalCash;
    Object LevelReward;
    Object NewReward;
    engine::Ref<engine::Button> RewardButton;
    bool OneTimeReward = true;

    void OnEnable() override;
    // Bound to RewardButton.
    void WatchRevardVideo();
    // The reward callback handed to the ad manager with the video.
    void GiveReward();

  private:
    engine::Sequence videoReward();
    // Whether no rewarded video has been shown since the panel opened.
    static bool StillWaiting();
    void CloseWith(const Object& object);
    void Counter(const char* digits);
    void ShowButton(bool shown);
};
