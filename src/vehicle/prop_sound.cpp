/*
 * Plays a prop's clip through the engine's one-shot audio call.
 */
#include "vehicle/prop_sound.h"

#include "platform/audio/audio.h"

void PlayPropSoundOnce(const std::string& clip) {
    engine::Audio::PlayOneShot(clip);
}
