/*
 * Plays the component's clip through Audio, on enabling or on request, and registers its two
 * fields and Play by name with the type registry.
 */
#include "platform/audio/audio_source.h"

#include "platform/assets/registry.h"
#include "platform/audio/audio.h"

namespace engine {

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::Play() {
    Audio::PlayOneShot(clip);
}

STUNTDRIVE_REGISTER_COMPONENT(AudioSource, [](TypeInfo<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Operation("Play", &AudioSource::Play);
});

}  // namespace engine
