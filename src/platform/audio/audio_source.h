#pragma once

#include <string>

#include "platform/engine/component.h"

namespace engine {

// A clip that sounds when its object comes on: with `playOnEnable` it plays once each time the
// component becomes enabled and active (a "WinSound" object shown at the finish plays then).
class AudioSource : public Component {
  public:
    std::string clip;  // asset path, e.g. "sounds/win.wav"; empty: silent
    bool playOnEnable = true;

    void OnEnable() override;
    void Play();
};

}  // namespace engine
