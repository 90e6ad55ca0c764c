/*
 * Forwards each static call to the SoundService of the current engine, looked up afresh every
 * time, so no pointer is kept between calls.
 */
#include "platform/audio/audio.h"

#include "platform/audio/sound_service.h"

namespace engine {

namespace {
SoundService* Running() {
    // TryCurrent may give null, so callers test a single result.
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->service<SoundService>() : nullptr;
}
}  // namespace

void Audio::PlayOneShot(const std::string& clipPath) {
    if (SoundService* sound = Running()) sound->PlayOneShot(clipPath);
}

void Audio::SetEngine(float rpmFraction, float throttle) {
    if (SoundService* sound = Running()) sound->mixer().SetEngine(rpmFraction, throttle);
}

void Audio::StopEngine() {
    if (SoundService* sound = Running()) sound->mixer().StopEngine();
}

}  // namespace engine
