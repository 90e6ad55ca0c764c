#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>

#include "platform/audio/sound_mixer.h"
#include "platform/engine/log.h"

namespace engine {

namespace {

void Pull(void* mixer, Uint8* stream, int bytes) {
    constexpr int kFrameBytes = SoundMixer::kChannels * static_cast<int>(sizeof(std::int16_t));
    static_cast<SoundMixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                         bytes / kFrameBytes);
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(SoundMixer& mixer, Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Info(std::string("Sound is off: SDL audio cannot start (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = SoundMixer::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = SoundMixer::kChannels;
    want.samples = 1024;  // 23 ms: short enough for a coin to sound with its pick-up
    want.callback = Pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        log.Info(std::string("Sound is off: no audio device can be opened (") + SDL_GetError() +
                 ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(device));
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace engine
