/*
 * Reads and writes the master volume through the current engine, keeping no copy here.
 */
#include "platform/audio/audio_listener.h"

#include "platform/engine/engine.h"

namespace engine {

float AudioListener::volume() {
    return Engine::Current().masterVolume();
}
void AudioListener::SetVolume(float volume) {
    Engine::Current().SetMasterVolume(volume);
}

}  // namespace engine
