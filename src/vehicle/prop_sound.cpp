#include "vehicle/prop_sound.h"

void PlayPropSoundOnce(const std::string& clip) {
    (void)clip;  // silent until the game has an audio engine
}
