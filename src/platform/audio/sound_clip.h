#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// Every clip is kept at the mixer's rate, so mixing never resamples on the audio thread.
inline constexpr int kSoundRate = 44100;

// Decoded sound: samples in -1..1, interleaved when stereo, at kSoundRate.
struct SoundClip {
    int channels = 1;  // 1 or 2
    std::vector<float> samples;

    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    double seconds() const { return static_cast<double>(frames()) / kSoundRate; }
};

// Reads a RIFF/WAVE file held in memory: integer PCM, 8 or 16 bits, mono or stereo, any rate
// from 1 kHz to 192 kHz (converted to kSoundRate). Every size in the file is checked against
// the bytes really there, so a corrupt or truncated file gives a null clip and `error` says
// what is wrong with it; nothing is read outside `bytes`.
std::shared_ptr<const SoundClip> DecodeWave(std::string_view bytes, std::string& error);

// The game's clips by asset path ("sounds/coin.wav"), read from the assets folder on first use
// and kept. A file that cannot be used is remembered too, so a broken clip costs one read and
// not one per coin. Main thread only.
class ClipLibrary {
  public:
    explicit ClipLibrary(std::filesystem::path root);

    // Null with `error` naming the path when the file is missing, outside the assets folder or
    // not a WAVE file this reader takes.
    std::shared_ptr<const SoundClip> Get(const std::string& path, std::string& error);

    const std::filesystem::path& root() const { return root_; }

  private:
    struct Entry {
        std::shared_ptr<const SoundClip> clip;
        std::string error;
    };
    Entry Load(const std::string& path) const;

    std::filesystem::path root_;
    std::unordered_map<std::string, Entry> cache_;
};

}  // namespace engine
