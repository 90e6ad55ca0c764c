#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/sound_clip.h"

namespace engine {

// Where the game's sound comes together: one-shot voices of decoded clips and one synthesised
// engine voice, mixed into interleaved 16-bit stereo at kSoundRate and scaled by the master
// volume.
//
// Two threads use it: the main thread starts voices and sets the volume and the engine, the
// audio device's thread pulls Mix. One mutex guards the state; the main thread holds it for a
// few assignments and Mix for one buffer. Mix never allocates or frees: voice slots are made
// once, and a finished voice keeps its clip until the main thread lets it go.
//
// Every level change is smoothed so nothing clicks: the master volume ramps over 10 ms, the
// engine glides in pitch and fades in and out.
class SoundMixer {
  public:
    static constexpr int kSampleRate = kSoundRate;
    static constexpr int kChannels = 2;
    static constexpr int kDefaultVoices = 16;

    explicit SoundMixer(int maxVoices = kDefaultVoices);
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // --- main thread ---
    // Starts the clip from its beginning. With every voice busy the new sound is dropped (false):
    // cutting one already playing would click, and a missed coin chime among many is not heard.
    bool Play(std::shared_ptr<const SoundClip> clip, float gain = 1.0f);
    void SetMasterVolume(float volume);  // 0..1
    // The engine voice: rpm from idle (0) to the limiter (1), throttle 0..1. The first call
    // starts it; it then follows every call until StopEngine fades it out.
    void SetEngine(float rpmFraction, float throttle);
    void StopEngine();
    // Lets go of the clips of voices that have finished, off the audio thread.
    void ReleaseFinished();

    // --- the audio thread ---
    void Mix(std::int16_t* out, int frames);

    // --- for tests and tools, any thread ---
    int maxVoices() const { return static_cast<int>(voices_.size()); }
    int playingVoices() const;
    struct EngineTarget {
        bool on = false;
        float rpmFraction = 0.0f;
        float throttle = 0.0f;
    };
    EngineTarget engineTarget() const;
    bool engineSounding() const;  // audible: running, or still fading out after a stop
    float masterVolume() const;
    std::uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

    // The engine voice's fundamental at an rpm fraction, Hz.
    static float EngineFrequency(float rpmFraction);

  private:
    static constexpr int kChunk = 256;  // frames mixed at a time into the float scratch buffer

    enum class VoiceState { Free, Playing, Finished };
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        size_t position = 0;  // next frame
        float gain = 1.0f;
        VoiceState state = VoiceState::Free;
    };
    struct EngineVoice {
        EngineTarget target;
        bool sounding = false;
        float frequency = 0.0f;  // smoothed, Hz
        float level = 0.0f;      // smoothed amplitude
        double phase = 0.0;      // 0..1 of the fundamental's cycle
        float noise = 0.0f;      // low-passed noise
        std::uint32_t seed = 0x9e3779b9u;
    };

    void MixVoices(float* buffer, int frames);
    void MixEngine(float* buffer, int frames);
    bool AnythingSounding() const;

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;  // fixed size
    // Main thread only: finished clips on their way out of ReleaseFinished.
    std::vector<std::shared_ptr<const SoundClip>> retired_;
    EngineVoice engine_;
    float masterTarget_ = 1.0f;
    float masterGain_ = 1.0f;  // what Mix applies, ramping towards masterTarget_
    bool soundedLastBuffer_ = false;
    std::array<float, kChunk * kChannels> scratch_{};
    std::atomic<std::uint64_t> framesMixed_{0};
};

}  // namespace engine
