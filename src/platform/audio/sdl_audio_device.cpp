#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include "platform/audio/sound_mixer.h"
#include "platform/base/log.h"

namespace engine {

namespace {

void Pull(void* mixer, Uint8* stream, int bytes) {
    constexpr int kFrameBytes = SoundMixer::kChannels * static_cast<int>(sizeof(std::int16_t));
    static_cast<SoundMixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                         bytes / kFrameBytes);
}

// ALSA writes its own diagnostics to standard error: on a machine without a sound card, a
// dozen lines while SDL looks for a device, before the game's one line saying the sound is off.
// SDL loads ALSA at run time, so it is reached the same way here, and where it is missing there
// is nothing to quiet. The library stays loaded, so the handler holds whenever SDL uses it.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaMessage);
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(SoundMixer& mixer, Log& log) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C and SIGTERM are the game's own
    QuietAlsa();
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
