#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_mixer.h"
#include "platform/engine/engine.h"

namespace engine {

// Whatever plays the mixer's output (the SDL device in the window front-end). The sound service
// owns it, so it stops pulling before the mixer goes.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
};

// The running game's sound: the clips, the mixer, and the device that plays it. Only the window
// front-end adds one; without it (headless runs, most tests) the Audio calls do nothing.
class SoundService final : public EngineService {
  public:
    // Clips are read from `clipRoot`; empty: the engine's assets folder, found as the game
    // host finds it when the engine was given none.
    explicit SoundService(Engine& engine, std::filesystem::path clipRoot = {});
    ~SoundService() override;

    SoundMixer& mixer() { return mixer_; }
    ClipLibrary& clips() { return clips_; }

    // Hands over the device pulling from mixer(); null keeps the game silent.
    void AttachOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }
    bool hasOutput() const { return output_ != nullptr; }

    // A clip that cannot be loaded is written to the engine log once and stays silent.
    void PlayOneShot(const std::string& clipPath);

    // The audio thread never touches the engine: the master volume is handed over each frame.
    void BetweenFrames() override;
    void Shutdown() override;

  private:
    Engine& engine_;
    ClipLibrary clips_;
    SoundMixer mixer_;
    std::unordered_set<std::string> reported_;  // clips whose failure is already in the log
    std::unique_ptr<AudioOutput> output_;       // last, so it stops before the mixer is destroyed
};

}  // namespace engine
