// WAVE files as the sound clips are read: decoded from memory, and the clip checked against what
// the reader promises (mono or stereo, whole frames, samples in -1..1) or refused with a reason.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/audio/sound_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto clip = engine::DecodeWave(fuzz::AsText(data, size), error);
    if (!clip) {
        if (error.empty()) fuzz::Broken("a refused clip without a reason");
        return 0;
    }
    if (!error.empty()) fuzz::Broken("a clip with an error: " + error);
    if (clip->channels != 1 && clip->channels != 2) fuzz::Broken("a clip of odd channels");
    if (clip->samples.empty() || clip->samples.size() % static_cast<size_t>(clip->channels) != 0)
        fuzz::Broken("a clip without whole frames");
    for (float s : clip->samples)
        if (!(std::fabs(s) <= 1.0f)) fuzz::Broken("a sample outside -1..1");
    return 0;
}
