/*
 * Builds WAVE files in memory, piece by piece, and checks what the decoder makes of them: exact
 * float samples for good files, a telling message and no clip for bad ones. Riff, Chunk and
 * FmtBody allow a single size or field to be wrong while the rest stays valid, whereas Wave puts
 * together a whole file from a format and its sample bytes. The last part writes such files to a
 * temporary folder and reads them through ClipLibrary, which remembers both clips and failures by
 * path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "platform/audio/sound_clip.h"

namespace engine::audiotest {
namespace {

// ------------------------------------------------------------------------------- good files

struct GoodCase {
    const char* name;
    std::string bytes;
    int channels;
    // Expected values in file order, with left and right alternating for stereo.
    std::vector<float> samples;
};

TEST(WaveReader, ReadsPcmOfEitherSizeAndChannelCount) {
    WaveFormat stereo;
    stereo.channels = 2;
    WaveFormat eight;
    eight.bits = 8;
    WaveFormat eightStereo = eight;
    eightStereo.channels = 2;
    // WAVE_FORMAT_EXTENSIBLE carrying PCM, as some editors write even for plain 16-bit mono.
    std::string extensible = FmtBody({0xFFFE, 1, 44100, 16});
    // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for the
    // sub-format id. The first two bytes of that id carry the format code, and the 14 filler bytes
    // after them must not matter to the reader.
    PutU16(extensible, 22);
    PutU16(extensible, 16);
    PutU32(extensible, 4);
    PutU16(extensible, 1);  // sub-format: PCM
    extensible += std::string(14, '\x01');
    // Chunks the reader has no use for, one of odd length with its pad byte, and bytes after
    // the RIFF chunk.
    const std::string padded =
        Riff(Chunk("LIST", "abc") + Chunk("fmt ", FmtBody({})) + Chunk("data", Pcm16({-16384}))) +
        "trailing";

    // 16-bit samples are divided by 32768, so -32768 gives exactly -1 and 32767 falls just short
    // of 1. 8-bit samples are unsigned with silence at 128: 0xc0 is 192, and (192 - 128) / 128 is
    // 0.5. The 8-bit strings are given an explicit length because a zero byte would otherwise end
    // them early.
    const std::vector<GoodCase> cases{
        {"mono 16", Wave({}, Pcm16({0, 16384, -32768, 32767})), 1, {0, 0.5f, -1, 32767 / 32768.0f}},
        {"stereo 16",
         Wave(stereo, Pcm16({1000, -1000, 2000, -2000})),
         2,
         {1000 / 32768.0f, -1000 / 32768.0f, 2000 / 32768.0f, -2000 / 32768.0f}},
        {"mono 8", Wave(eight, std::string("\x80\xff\x00\xc0", 4)), 1, {0, 127 / 128.0f, -1, 0.5f}},
        {"stereo 8", Wave(eightStereo, std::string("\x40\xc0", 2)), 2, {-0.5f, 0.5f}},
        {"extensible", Riff(Chunk("fmt ", extensible) + Chunk("data", Pcm16({8192}))), 1, {0.25f}},
        {"other chunks", padded, 1, {-0.5f}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out non-empty to prove that a successful decode clears an old message.
        std::string error = "stale";
        auto clip = Decode(c.bytes, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(clip->channels, c.channels);
        ASSERT_EQ(clip->samples.size(), c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_FLOAT_EQ(clip->samples[i], c.samples[i]) << i;
    }
}

TEST(WaveReader, OtherRatesAreConvertedToTheMixerRate) {
    std::vector<int> ramp;
    // At double the rate, each input step of 300 becomes two steps of 150. Output frame 3, for
    // example, lies midway between inputs 300 and 600 and must be 450.
    for (int i = 0; i < 100; ++i) ramp.push_back(i * 300);
    WaveFormat half;
    half.rate = 22050;
    std::string error;
    auto up = Decode(Wave(half, Pcm16(ramp)), error);
    ASSERT_NE(up, nullptr) << error;
    ASSERT_EQ(up->frames(), 200u);
    EXPECT_NEAR(up->seconds(), 100.0 / 22050, 1e-9);
    // The last two frames are left out: they lie on or after the last input sample, where there is
    // no next one to interpolate towards.
    for (size_t i = 0; i + 2 < up->frames(); ++i)  // every input sample, and midway between
        EXPECT_NEAR(up->samples[i] * 32768.0f, static_cast<float>(i) * 150.0f, 0.01f) << i;

    WaveFormat stereo48k;
    stereo48k.rate = 48000;
    stereo48k.channels = 2;
    std::vector<int> lr;
    // 480 frames at 48000 Hz become 480 * 44100 / 48000 = 441. The two channels hold opposite
    // constants, so any mixing or swapping of them during conversion would show.
    for (int i = 0; i < 480; ++i) lr.insert(lr.end(), {8192, -8192});
    auto down = Decode(Wave(stereo48k, Pcm16(lr)), error);
    ASSERT_NE(down, nullptr) << error;
    EXPECT_EQ(down->frames(), 441u);  // 10 ms either way
    for (size_t i = 0; i < down->frames(); ++i) {
        EXPECT_FLOAT_EQ(down->samples[2 * i], 0.25f);
        EXPECT_FLOAT_EQ(down->samples[2 * i + 1], -0.25f);
    }
}

// ------------------------------------------------------------------------------- bad files

struct BadCase {
    const char* name;
    std::string bytes;
    const char* error;  // a part of the message
};

TEST(WaveReader, BadFilesGiveAClearErrorAndNoClip) {
    const std::string fmt = Chunk("fmt ", FmtBody({}));
    const std::string data = Chunk("data", Pcm16({1, 2, 3, 4}));
    const std::string good = Riff(fmt + data);
    // Pairs four valid samples with a format that has one bad field, so the error can come from
    // nothing else.
    const auto with = [](WaveFormat f) { return Wave(f, Pcm16({1, 2, 3, 4})); };
    WaveFormat floats, deep, three, none, rate0, align, odd;
    floats.format = 3;
    deep.bits = 24;
    three.channels = 3;
    none.channels = 0;
    rate0.rate = 0;
    // One channel of 16 bits makes 2-byte frames, so a block align of 4 contradicts the other
    // fields.
    align.blockAlign = 4;
    // Stereo is valid in itself. It is paired below with three 16-bit samples, 6 bytes, which
    // cannot be split into 4-byte frames.
    odd.channels = 2;
    // The six zero bytes fill the valid bits and the channel mask, which puts the 3 at the start
    // of the sub-format id. The error must name that 3 and not the outer 0xFFFE.
    std::string extensibleFloat = FmtBody({0xFFFE, 1, 44100, 16});
    PutU16(extensibleFloat, 22);
    extensibleFloat += std::string(6, '\0');
    PutU16(extensibleFloat, 3);
    extensibleFloat += std::string(14, '\0');

    // The extra argument of Riff and Chunk replaces the true size in the header. A RIFF size
    // counts the 4-byte WAVE tag plus the chunks, so adding 5 claims one byte more than there is,
    // and 2 does not even cover the tag. The chunk size 0xffffffff would wrap round if it were
    // added to an offset in 32 bits, so it also guards the reader's bounds arithmetic.
    const std::vector<BadCase> cases{
        {"empty", "", "truncated header"},
        {"truncated header", good.substr(0, 7), "truncated header: 7 bytes"},
        {"not RIFF", "RIFX" + good.substr(4), "not a RIFF/WAVE file"},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "not a RIFF/WAVE file"},
        {"RIFF size past the end",
         Riff(fmt + data, static_cast<long>(fmt.size() + data.size()) + 5), "RIFF size"},
        {"RIFF size below its own tag", Riff(fmt + data, 2), "RIFF size 2"},
        {"truncated file", good.substr(0, good.size() - 3), "does not fit the file"},
        {"truncated chunk header", Riff(fmt + data + "dat"), "truncated chunk header"},
        {"data size past the end", Riff(fmt + Chunk("data", Pcm16({1, 2}), 1000)),
         "chunk 'data' of 1000 bytes runs past the end"},
        {"fmt size past the end", Riff(Chunk("fmt ", FmtBody({}), 0x7fffffff)),
         "chunk 'fmt ' of 2147483647 bytes runs past the end"},
        {"largest chunk size", Riff(fmt + Chunk("LIST", "", 0xffffffffL)), "runs past the end"},
        {"fmt too short", Riff(Chunk("fmt ", FmtBody({}).substr(0, 14)) + data),
         "fmt chunk is 14 bytes"},
        {"float samples", with(floats), "unsupported sample format 3"},
        {"extensible float", Riff(Chunk("fmt ", extensibleFloat) + data),
         "unsupported sample format 3"},
        {"extensible too short", Riff(Chunk("fmt ", FmtBody({0xFFFE, 1, 44100, 16})) + data),
         "extensible fmt chunk is too short"},
        {"24-bit", with(deep), "unsupported sample size of 24 bits"},
        {"three channels", with(three), "unsupported channel count 3"},
        {"no channels", with(none), "unsupported channel count 0"},
        {"rate 0", with(rate0), "unsupported sample rate 0 Hz"},
        {"block align", with(align), "block align 4 does not match"},
        {"part of a frame", Wave(odd, Pcm16({1, 2, 3})), "not a whole number of 4-byte frames"},
        {"no data chunk", Riff(fmt), "no data chunk"},
        {"no fmt chunk", Riff(data), "no fmt chunk"},
        {"empty data", Riff(fmt + Chunk("data", "")), "holds no samples"},
        {"two fmt chunks", Riff(fmt + fmt + data), "more than one fmt chunk"},
        {"two data chunks", Riff(fmt + data + data), "more than one data chunk"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Decode(c.bytes, error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(WaveReader, EveryTruncationAndRandomDamageIsReportedNeverReadPast) {
    std::vector<int> samples;
    for (int i = 0; i < 64; ++i) samples.push_back(i * 97 - 3000);
    WaveFormat stereo;
    stereo.channels = 2;
    const std::string good = Riff(Chunk("LIST", "INFOx") + Chunk("fmt ", FmtBody(stereo)) +
                                  Chunk("data", Pcm16(samples)));
    std::string error;
    // Stops one short of the full length, since the whole file is valid. Any shorter prefix no
    // longer holds what its RIFF size promises, or lacks a complete header.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(Decode(good.substr(0, n), error), nullptr) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    // A fixed seed repeats the same damage on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = good;
        // Overwrites one to four bytes: round 0 changes one, round 3 four, round 4 one again.
        // Damage that hits only sample data can still leave a playable file, so both outcomes are
        // accepted below.
        for (int k = 1 + round % 4; k > 0; --k)
            damaged[random() % damaged.size()] = static_cast<char>(random() & 0xff);
        // The same error string serves all rounds, so a success that left the previous message in
        // place would fail the check below.
        auto clip = Decode(damaged, error);
        // Either a clip and no complaint, or a complaint and no clip.
        EXPECT_EQ(clip == nullptr, !error.empty()) << round;
        if (clip) {
            EXPECT_GT(clip->frames(), 0u);
        }
    }
}

// ------------------------------------------------------------------------------- the library

class ClipLibraryTest : public ::testing::Test {
  protected:
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    ClipLibraryTest()
        : root_(std::filesystem::temp_directory_path() /
                ("stuntdrive-clips-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(root_ / "sounds");
    }
    ~ClipLibraryTest() override { std::filesystem::remove_all(root_); }

    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the library looks for it. Binary mode keeps them unchanged.
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(root_ / path, std::ios::binary) << bytes;
    }

    std::filesystem::path root_;
};

TEST_F(ClipLibraryTest, LoadsByAssetPathOnceAndKeepsTheClip) {
    Write("sounds/beep.wav", Wave({}, Pcm16({100, 200, 300})));
    ClipLibrary library(root_);
    std::string error;
    auto first = library.Get("sounds/beep.wav", error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(first->frames(), 3u);
    // With the file gone, the second request can succeed only from memory. Comparing pointers then
    // shows that both callers share one clip.
    std::filesystem::remove(root_ / "sounds/beep.wav");
    EXPECT_EQ(library.Get("sounds/beep.wav", error), first) << "read again instead of kept";
    EXPECT_EQ(error, "");
}

TEST_F(ClipLibraryTest, FailuresNameTheClipAndAreRemembered) {
    // A complete header whose size of 4 covers just the WAVE tag, so the container is sound but
    // has no chunks.
    Write("sounds/broken.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    // One byte more than 16 MiB.
    Write("sounds/huge.wav", std::string((16u << 20) + 1, '\0'));
    ClipLibrary library(root_);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"sounds/missing.wav", "sound clip 'sounds/missing.wav': file not found"},
        {"../outside.wav", "sound clip '../outside.wav': not a path inside the assets folder"},
        {"/etc/passwd", "not a path inside the assets folder"},
        {"sounds/broken.wav", "sound clip 'sounds/broken.wav': no fmt chunk"},
        {"sounds/huge.wav", "too large"},
    };
    // This first request for the broken clip is also what makes the library remember its failure,
    // which the check after the loop depends on.
    for (const auto& [path, expected] : cases) {
        std::string error;
        EXPECT_EQ(library.Get(path, error), nullptr) << path;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
    // Mended on disk, the broken clip stays broken for this run: one read per clip, not per play.
    Write("sounds/broken.wav", Wave({}, Pcm16({1})));
    std::string error;
    EXPECT_EQ(library.Get("sounds/broken.wav", error), nullptr);
    EXPECT_NE(error.find("no fmt chunk"), std::string::npos);
}

}  // namespace
}  // namespace engine::audiotest
