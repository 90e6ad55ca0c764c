#pragma once

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

// The waiting overlay the ad manager opens for a rewarded video outside a level: its bar fills
// while a video loads (up to Loading_Time seconds of real time), then the video plays and, for
// an overlay that pays, coins go into "TotalCoins" by a three-tier table.
class Reward_Video_Loading : public engine::Component {
  public:
    engine::Ref<engine::Image> Bar;
    float Loading_Time = 8.0f;
    bool check = false;
    bool Reward_2X = false;
    engine::Ref<engine::GameObject> MessagePanel;  // optional
    engine::Ref<engine::Text> Notification;        // optional

    // The overlay most recently opened; the ad manager shortens its wait when a video loads.
    static engine::Ref<Reward_Video_Loading> ins;
    // The medium rectangle is to come back when the message closes; such a showing pays 0.
    static bool ShowMRECAfterVideo;

    static constexpr const char* kVideoReadyText =
        "CONGRATULATIONS YOUR REWARDED COINS HAS BEEN ADDED \n ";
    static constexpr const char* kOfflineText =
        "INTERNET CONNECTION FAILED \n PLEASE CHECK YOUR INTERNET CONNECTION";
    static constexpr const char* kTimeOutText = "Reward Video Not AVAILABLE  \n PLEASE TRY AGAIN ";

    void OnEnable() override;
    void Update() override;
    // The reward callback handed to the ad manager with the video.
    void GiveReward();

    // What a watched video pays on top of a "TotalCoins" balance of `totalCoins`.
    static int RewardFor(int totalCoins);

  private:
    void Finish(const char* text);
};
