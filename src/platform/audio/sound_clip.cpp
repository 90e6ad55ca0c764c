/*
 * Turns WAVE files into float samples at kSoundRate and caches the outcome by path.
 * ClipLibrary::Get looks in the cache and on a miss calls Load, which checks the path and size,
 * reads the whole file and hands its bytes to DecodeWave. That walks the RIFF chunks, has
 * ReadFormat check the fmt body, then converts the data with SampleAt and Resample. Failures
 * travel back as an empty result with an error text, to which Load adds the clip's path.
 */
#include "platform/audio/sound_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/assets/prefab_parser.h"

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 192000;
// One-shots are short; a file this large is a mistake, not a sound effect.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
// Decoded samples at the mixer's rate. No file of the size above at the mixer's rate or higher
// holds more; a low rate is raised to it, and a large file at 1 kHz would take gigabytes.
constexpr std::uint64_t kMaxDecodedSamples = kMaxFileBytes;

// Little-endian, built byte by byte so host byte order and alignment do not matter. The casts to
// unsigned char keep bytes from 0x80 up from being sign-extended: 44 AC gives 0xAC44, or 44100.
// The caller must ensure that at + 1 lies inside b.
std::uint16_t U16(std::string_view b, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t U32(std::string_view b, size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2))
                                                        << 16;
}

// Chunk ids come straight from the file and may hold any byte; those outside printable ASCII
// become '?' to keep the error text readable.
std::string Printable(std::string_view id) {
    std::string out;
    for (char c : id) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// Once ReadFormat returns one, channels is 1 or 2, bits 8 or 16 and blockAlign 1, 2 or 4, so
// DecodeWave divides by blockAlign and rate without testing for zero.
struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// The "fmt " chunk's body, checked; nullopt with `error` set when this reader cannot play it.
std::optional<Format> ReadFormat(std::string_view body, std::string& error) {
    if (body.size() < 16) {
        error = "fmt chunk is " + std::to_string(body.size()) + " bytes, at least 16 needed";
        return std::nullopt;
    }
    std::uint16_t tag = U16(body, 0);
    if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (body.size() < 40 || U16(body, 16) < 22) {
            error = "extensible fmt chunk is too short to name its sub-format";
            return std::nullopt;
        }
        tag = U16(body, 24);
    }
    if (tag != kFormatPcm) {
        error = "unsupported sample format " + std::to_string(tag) + " (only integer PCM)";
        return std::nullopt;
    }
    Format f;
    f.channels = U16(body, 2);
    // Stays unsigned until the range check below has passed; only then is it sure to fit the int
    // in Format.
    const std::uint32_t rate = U32(body, 4);
    f.blockAlign = U16(body, 12);
    f.bits = U16(body, 14);
    if (f.channels != 1 && f.channels != 2) {
        error = "unsupported channel count " + std::to_string(f.channels) + " (mono or stereo)";
        return std::nullopt;
    }
    if (f.bits != 8 && f.bits != 16) {
        error = "unsupported sample size of " + std::to_string(f.bits) + " bits (8 or 16)";
        return std::nullopt;
    }
    if (rate < kMinRate || rate > kMaxRate) {
        error = "unsupported sample rate " + std::to_string(rate) + " Hz";
        return std::nullopt;
    }
    f.rate = static_cast<int>(rate);
    // 16-bit stereo must state 2 * 16 / 8 = 4 bytes a frame. Samples are later located by their
    // bit size alone, so padded frames would be read out of place.
    if (f.blockAlign != f.channels * f.bits / 8) {
        error = "block align " + std::to_string(f.blockAlign) + " does not match " +
                std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
        return std::nullopt;
    }
    return f;
}

// 8-bit WAVE samples are unsigned with silence at 128, 16-bit ones are signed. Byte 0 and the
// value -32768 both give -1, byte 255 gives 127/128. The index counts samples across both
// channels, not frames.
float SampleAt(std::string_view data, size_t index, int bits) {
    if (bits == 8)
        return (static_cast<float>(static_cast<unsigned char>(data[index])) - 128.0f) / 128.0f;
    return static_cast<float>(static_cast<std::int16_t>(U16(data, index * 2))) / 32768.0f;
}

// Linear interpolation is enough for short effects authored at common rates; done once at load.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate) {
    const size_t inFrames = in.size() / static_cast<size_t>(channels);
    if (fromRate == kSoundRate || inFrames == 0) return in;
    // Adding half the divisor rounds to the nearest frame: 100 frames at 22050 Hz give (4410000 +
    // 11025) / 22050 = 200.
    const auto outFrames = static_cast<size_t>((static_cast<std::uint64_t>(inFrames) * kSoundRate +
                                                static_cast<std::uint64_t>(fromRate) / 2) /
                                               static_cast<std::uint64_t>(fromRate));
    // A tiny clip at a high rate can round to no frames, as one frame at 192000 Hz does (140100 /
    // 192000 = 0), so at least one is kept.
    std::vector<float> out(std::max<size_t>(outFrames, 1) * static_cast<size_t>(channels));
    const double step = static_cast<double>(fromRate) / kSoundRate;
    for (size_t i = 0; i < out.size() / static_cast<size_t>(channels); ++i) {
        const double at = static_cast<double>(i) * step;
        // Both neighbours are clamped to the last input frame, so positions beyond it hold its
        // value instead of reading past the end. From 22050 Hz the step is 0.5, and output frame 3
        // falls at 1.5, midway between input frames 1 and 2.
        const size_t i0 = std::min(static_cast<size_t>(at), inFrames - 1);
        const size_t i1 = std::min(i0 + 1, inFrames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            const float a = in[i0 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            const float b = in[i1 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = a + (b - a) * t;
        }
    }
    return out;
}

}  // namespace

// The walk only collects the fmt and data chunks and conversion waits until it ends, so they may
// come in either order, and chunks with other ids are skipped.
std::shared_ptr<const SoundClip> DecodeWave(std::string_view bytes, std::string& error) {
    error.clear();
    if (bytes.size() < 12) {
        error = "truncated header: " + std::to_string(bytes.size()) +
                " bytes, a RIFF/WAVE header needs 12";
        return nullptr;
    }
    if (bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    const std::uint64_t riffSize = U32(bytes, 4);
    // The stated size leaves out the 8 bytes of id and size but counts the four of "WAVE", hence
    // the minimum of 4. It is held in 64 bits so that adding 8 cannot wrap.
    if (riffSize < 4 || riffSize + 8 > bytes.size()) {
        error = "RIFF size " + std::to_string(riffSize) + " does not fit the file of " +
                std::to_string(bytes.size()) + " bytes";
        return nullptr;
    }
    // Anything after the RIFF chunk is not part of the file's sound.
    const std::string_view riff = bytes.substr(0, static_cast<size_t>(riffSize) + 8);

    std::optional<Format> format;
    std::optional<std::string_view> data;
    // With the last pad byte missing, at ends one past riff.size(); the loop test then stops
    // before the subtraction below could wrap.
    for (size_t at = 12; at < riff.size();) {
        if (riff.size() - at < 8) {
            error = "truncated chunk header at byte " + std::to_string(at);
            return nullptr;
        }
        const std::string_view id = riff.substr(at, 4);
        const std::uint64_t size = U32(riff, at + 4);
        const size_t body = at + 8;
        if (size > riff.size() - body) {
            error = "chunk '" + Printable(id) + "' of " + std::to_string(size) +
                    " bytes runs past the end of the file at byte " + std::to_string(riff.size());
            return nullptr;
        }
        const std::string_view content = riff.substr(body, static_cast<size_t>(size));
        if (id == "fmt ") {
            if (format) {
                error = "more than one fmt chunk";
                return nullptr;
            }
            format = ReadFormat(content, error);
            if (!format) return nullptr;
        } else if (id == "data") {
            if (data) {
                error = "more than one data chunk";
                return nullptr;
            }
            data = content;
        }
        // Chunks are padded to an even length; a missing final pad byte is harmless.
        at = body + static_cast<size_t>(size) + (size & 1);
    }
    if (!format) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!data) {
        error = "no data chunk";
        return nullptr;
    }
    const auto block = static_cast<size_t>(format->blockAlign);
    // From here on the sample count is an exact multiple of the channel count, which the frame
    // arithmetic in Resample relies on.
    if (data->size() % block != 0) {
        error = "data chunk of " + std::to_string(data->size()) +
                " bytes is not a whole number of " + std::to_string(block) + "-byte frames";
        return nullptr;
    }
    if (data->empty()) {
        error = "the data chunk holds no samples";
        return nullptr;
    }

    // Repeats the rounding in Resample before any sample memory is taken. 400000 mono frames at
    // 1000 Hz would become 17640000 samples, over the limit of 16777216, and are refused.
    const std::uint64_t frames = data->size() / block;
    const auto rate = static_cast<std::uint64_t>(format->rate);
    const std::uint64_t decoded = (frames * kSoundRate + rate / 2) / rate *
                                  static_cast<std::uint64_t>(format->channels);
    if (decoded > kMaxDecodedSamples) {
        error = "decodes to " + std::to_string(decoded) + " samples at " +
                std::to_string(kSoundRate) + " Hz, more than the " +
                std::to_string(kMaxDecodedSamples) + " a clip may hold";
        return nullptr;
    }

    const size_t count = data->size() / static_cast<size_t>(format->bits / 8);
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = SampleAt(*data, i, format->bits);
    auto clip = std::make_shared<SoundClip>();
    clip->channels = format->channels;
    clip->samples = Resample(samples, format->channels, format->rate);
    return clip;
}

// ------------------------------------------------------------------------------- library

ClipLibrary::ClipLibrary(std::filesystem::path root) : root_(std::move(root)) {}

// Entries are never refreshed, so a file changed on disk after its first request is not read
// again. The error is overwritten on each call and comes back empty for a good clip.
std::shared_ptr<const SoundClip> ClipLibrary::Get(const std::string& path, std::string& error) {
    auto it = cache_.find(path);
    if (it == cache_.end()) it = cache_.emplace(path, Load(path)).first;
    error = it->second.error;
    return it->second.clip;
}

ClipLibrary::Entry ClipLibrary::Load(const std::string& path) const {
    Entry entry;
    const auto fail = [&](const std::string& why) {
        entry.error = "sound clip '" + path + "': " + why;
        return entry;
    };
    // Must come before the join: with std::filesystem an absolute path would replace root_
    // altogether, and ".." parts could climb out of it.
    if (!IsSafeAssetPath(path)) return fail("not a path inside the assets folder");
    const std::filesystem::path file = root_ / path;
    std::error_code ec;
    // Passing ec reports a missing file as a failed entry rather than an exception. Asking for the
    // size first avoids reading an oversized file into memory.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail("file not found or unreadable");
    if (size > kMaxFileBytes)
        return fail("file of " + std::to_string(size) + " bytes is too large");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("file not found or unreadable");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail("read error");
    std::string why;
    entry.clip = DecodeWave(bytes, why);
    if (!entry.clip) return fail(why);
    return entry;
}

}  // namespace engine
