#include "platform/audio/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// The master volume crosses its whole range in 10 ms: quick enough to follow a panel, slow
// enough not to click.
constexpr float kMasterStep = 1.0f / (0.010f * kSoundRate);
// Engine voice: a four-stroke four fires twice a turn; these are its pitches at idle and at the
// limiter, lifted into the range small speakers still play.
constexpr float kIdleHz = 40.0f;
constexpr float kLimiterHz = 240.0f;
constexpr float kEngineGain = 0.25f;  // under the one-shots, which carry the game's events
constexpr float kIdleLoudness = 0.35f;
constexpr float kNoiseShare = 0.12f;
// Under this the faded engine voice is inaudible (far below one 16-bit step) and stops.
constexpr float kSilent = 1e-5f;

float Smoothing(float seconds) {
    return 1.0f - std::exp(-1.0f / (seconds * kSoundRate));
}
const float kPitchGlide = Smoothing(0.08f);
const float kLevelGlide = Smoothing(0.03f);

float Unit(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN too ends at 0
}

float EngineLevel(float throttle) {
    return kEngineGain * (kIdleLoudness + (1.0f - kIdleLoudness) * throttle);
}

}  // namespace

SoundMixer::SoundMixer(int maxVoices) : voices_(static_cast<size_t>(std::max(maxVoices, 1))) {
    retired_.reserve(voices_.size());
}

float SoundMixer::EngineFrequency(float rpmFraction) {
    return kIdleHz + (kLimiterHz - kIdleHz) * Unit(rpmFraction);
}

bool SoundMixer::Play(std::shared_ptr<const SoundClip> clip, float gain) {
    if (!clip || clip->frames() == 0 || (clip->channels != 1 && clip->channels != 2)) return false;
    std::shared_ptr<const SoundClip> released;  // freed after the lock is let go
    {
        std::lock_guard lock(mutex_);
        auto slot = std::find_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return v.state != VoiceState::Playing; });
        if (slot == voices_.end()) return false;
        released = std::exchange(slot->clip, std::move(clip));
        slot->position = 0;
        slot->gain = std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f;
        slot->state = VoiceState::Playing;
    }
    return true;
}

void SoundMixer::ReleaseFinished() {
    {
        std::lock_guard lock(mutex_);
        for (Voice& v : voices_)
            if (v.state == VoiceState::Finished) {
                v.state = VoiceState::Free;
                retired_.push_back(std::move(v.clip));
            }
    }
    retired_.clear();  // the clips are freed here, after the lock is let go
}

void SoundMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    masterTarget_ = Unit(volume);
}

void SoundMixer::SetEngine(float rpmFraction, float throttle) {
    std::lock_guard lock(mutex_);
    engine_.target = {true, Unit(rpmFraction), Unit(throttle)};
}

void SoundMixer::StopEngine() {
    std::lock_guard lock(mutex_);
    engine_.target.on = false;
}

int SoundMixer::playingVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) {
        return v.state == VoiceState::Playing;
    }));
}

SoundMixer::EngineTarget SoundMixer::engineTarget() const {
    std::lock_guard lock(mutex_);
    return engine_.target;
}

bool SoundMixer::engineSounding() const {
    std::lock_guard lock(mutex_);
    return engine_.sounding;
}

float SoundMixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return masterTarget_;
}

bool SoundMixer::AnythingSounding() const {
    if (engine_.sounding || engine_.target.on) return true;
    return std::any_of(voices_.begin(), voices_.end(),
                       [](const Voice& v) { return v.state == VoiceState::Playing; });
}

void SoundMixer::Mix(std::int16_t* out, int frames) {
    if (!out || frames <= 0) return;
    std::lock_guard lock(mutex_);
    // After a silent buffer a volume change cannot be heard, so there is nothing to ramp: a
    // sound starting now starts at the volume already set.
    if (!soundedLastBuffer_) masterGain_ = masterTarget_;
    for (int done = 0; done < frames;) {
        const int n = std::min(kChunk, frames - done);
        float* buffer = scratch_.data();
        std::fill_n(buffer, n * kChannels, 0.0f);
        MixVoices(buffer, n);
        MixEngine(buffer, n);
        std::int16_t* dst = out + static_cast<std::ptrdiff_t>(done) * kChannels;
        for (int i = 0; i < n; ++i) {
            if (masterGain_ < masterTarget_)
                masterGain_ = std::min(masterGain_ + kMasterStep, masterTarget_);
            else if (masterGain_ > masterTarget_)
                masterGain_ = std::max(masterGain_ - kMasterStep, masterTarget_);
            for (int c = 0; c < kChannels; ++c) {
                const float v = std::clamp(buffer[i * kChannels + c] * masterGain_, -1.0f, 1.0f);
                dst[i * kChannels + c] = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
            }
        }
        done += n;
    }
    soundedLastBuffer_ = AnythingSounding();
    framesMixed_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

void SoundMixer::MixVoices(float* buffer, int frames) {
    for (Voice& v : voices_) {
        if (v.state != VoiceState::Playing) continue;
        const SoundClip& clip = *v.clip;
        const size_t total = clip.frames();
        const size_t n = std::min(static_cast<size_t>(frames), total - v.position);
        const float* src = clip.samples.data() + v.position * static_cast<size_t>(clip.channels);
        if (clip.channels == 1) {
            for (size_t i = 0; i < n; ++i) {
                const float s = src[i] * v.gain;
                buffer[i * kChannels] += s;
                buffer[i * kChannels + 1] += s;
            }
        } else {
            for (size_t i = 0; i < n * kChannels; ++i) buffer[i] += src[i] * v.gain;
        }
        v.position += n;
        if (v.position >= total) v.state = VoiceState::Finished;
    }
}

void SoundMixer::MixEngine(float* buffer, int frames) {
    EngineVoice& e = engine_;
    if (!e.sounding && !e.target.on) return;
    const float targetHz = EngineFrequency(e.target.rpmFraction);
    const float targetLevel = e.target.on ? EngineLevel(e.target.throttle) : 0.0f;
    if (!e.sounding) {
        // Starting from silence: at its pitch at once, rising in loudness from nothing.
        e.sounding = true;
        e.frequency = targetHz;
        e.level = 0.0f;
        e.phase = 0.0;
    }
    for (int i = 0; i < frames; ++i) {
        e.frequency += (targetHz - e.frequency) * kPitchGlide;
        e.level += (targetLevel - e.level) * kLevelGlide;
        e.phase += static_cast<double>(e.frequency) / kSoundRate;
        if (e.phase >= 1.0) e.phase -= 1.0;
        // A few falling harmonics of the firing frequency, from one sine and cosine.
        const float x = kTwoPi * static_cast<float>(e.phase);
        const float s1 = std::sin(x), c1 = std::cos(x);
        const float s2 = 2.0f * s1 * c1, c2 = 1.0f - 2.0f * s1 * s1;
        const float s3 = s2 * c1 + c2 * s1;
        const float s4 = 2.0f * s2 * c2;
        const float tone = (s1 + 0.5f * s2 + 0.28f * s3 + 0.14f * s4) * (1.0f / 1.45f);
        // And a little combustion rasp: low-passed white noise.
        e.seed ^= e.seed << 13;
        e.seed ^= e.seed >> 17;
        e.seed ^= e.seed << 5;
        const float white = static_cast<float>(e.seed) * (2.0f / 4294967296.0f) - 1.0f;
        e.noise += (white - e.noise) * 0.2f;
        const float s = e.level * (tone + kNoiseShare * e.noise);
        buffer[i * kChannels] += s;
        buffer[i * kChannels + 1] += s;
    }
    if (!e.target.on && e.level < kSilent) {
        e.sounding = false;
        e.level = 0.0f;
    }
}

}  // namespace engine
