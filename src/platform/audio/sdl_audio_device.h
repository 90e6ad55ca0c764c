#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/sound_service.h"

namespace engine {

class Log;
class SoundMixer;

// The default SDL output device, pulling 16-bit stereo at the mixer's rate from a SoundMixer on
// SDL's audio thread (SDL converts if the hardware wants another format). Closing it waits for
// a pull in progress to end.
class SdlAudioDevice final : public AudioOutput {
  public:
    // Opens and starts the device. Null when there is none (no sound card, no driver): one
    // engine-log line says so and the game runs silent.
    static std::unique_ptr<SdlAudioDevice> Open(SoundMixer& mixer, Log& log);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::string driverName() const;

  private:
    explicit SdlAudioDevice(std::uint32_t device) : device_(device) {}
    std::uint32_t device_;
};

}  // namespace engine
