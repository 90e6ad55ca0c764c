#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_mixer.h"

namespace engine::audiotest {

// A clip holding one value throughout, so any sample of the mix tells the gain it got.
inline std::shared_ptr<SoundClip> ConstantClip(size_t frames, float value, int channels = 1) {
    auto clip = std::make_shared<SoundClip>();
    clip->channels = channels;
    clip->samples.assign(frames * static_cast<size_t>(channels), value);
    return clip;
}

inline std::int16_t Pcm(float v) {
    return static_cast<std::int16_t>(std::lrint(v * 32767.0f));
}

// Interleaved stereo, as the device gets it.
inline std::vector<std::int16_t> MixFrames(SoundMixer& mixer, int frames) {
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * SoundMixer::kChannels, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}
inline int Seconds(double s) {
    return static_cast<int>(std::lround(s * SoundMixer::kSampleRate));
}

// The left channel only (the engine voice and mono clips sound alike on both).
inline std::vector<std::int16_t> Left(const std::vector<std::int16_t>& stereo) {
    std::vector<std::int16_t> out;
    for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

inline int MaxStep(const std::vector<std::int16_t>& s) {
    int step = 0;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}
inline int Peak(const std::vector<std::int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// ------------------------------------------------------------------ WAVE files written by hand

inline void PutU16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
inline void PutU32(std::string& s, std::uint32_t v) {
    PutU16(s, v & 0xffff);
    PutU16(s, v >> 16);
}

// A chunk with its header; `declared` overrides the size written into it.
inline std::string Chunk(const std::string& id, const std::string& body, long declared = -1) {
    std::string s = id;
    PutU32(s,
           static_cast<std::uint32_t>(declared >= 0 ? declared : static_cast<long>(body.size())));
    s += body;
    if (body.size() % 2) s += '\0';
    return s;
}

struct WaveFormat {
    unsigned format = 1;
    unsigned channels = 1;
    std::uint32_t rate = 44100;
    unsigned bits = 16;
    long blockAlign = -1;  // -1: what channels and bits make
};

inline std::string FmtBody(const WaveFormat& f) {
    const unsigned align =
        f.blockAlign >= 0 ? static_cast<unsigned>(f.blockAlign) : f.channels * f.bits / 8;
    std::string s;
    PutU16(s, f.format);
    PutU16(s, f.channels);
    PutU32(s, f.rate);
    PutU32(s, f.rate * align);
    PutU16(s, align);
    PutU16(s, f.bits);
    return s;
}

// "RIFF" <size> "WAVE" and the chunks; `declared` overrides the RIFF size.
inline std::string Riff(const std::string& chunks, long declared = -1) {
    std::string s = "RIFF";
    PutU32(s, static_cast<std::uint32_t>(declared >= 0 ? declared
                                                       : static_cast<long>(chunks.size() + 4)));
    return s + "WAVE" + chunks;
}

inline std::string Pcm16(const std::vector<int>& samples) {
    std::string s;
    for (int v : samples) PutU16(s, static_cast<unsigned>(v) & 0xffff);
    return s;
}

inline std::string Wave(const WaveFormat& f, const std::string& data) {
    return Riff(Chunk("fmt ", FmtBody(f)) + Chunk("data", data));
}

// Decodes from a heap block of exactly the file's size, so the address sanitizer sees any read
// past its end.
inline std::shared_ptr<const SoundClip> Decode(const std::string& bytes, std::string& error) {
    std::unique_ptr<char[]> exact(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return DecodeWave(std::string_view(exact.get(), bytes.size()), error);
}

}  // namespace engine::audiotest
