#pragma once

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// The action of the game's link buttons (other games, store pages): online the link opens
// outside the game, offline a connection-failed panel shows for three seconds.
class ad_banner_switch : public engine::Component {
  public:
    engine::Ref<engine::GameObject> InernetConnectionFail;  // optional
    engine::Ref<engine::AudioSource> FailSound;             // optional, sounds as the panel opens
    bool checkonce = true;
    bool isInternetAvailable = false;

    // Bound to a button with its link: the name of a link in the settings ("moreApps") or an
    // http(s) address.
    void read_strings(const std::string& url);
    bool IsInternetConnection();
    void closepanel();
};
