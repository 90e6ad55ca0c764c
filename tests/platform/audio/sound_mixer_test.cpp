/*
 * Drives the mixer by hand, with no device: a test plays clips or sets the engine, pulls a number
 * of frames and measures the 16-bit output. One-shots have predictable sample values and are
 * compared directly, while the engine voice is judged by pitch, loudness and largest step. Changes
 * take effect as frames are mixed, so the tests pull frames between a call and its check. The last
 * test mixes on a second thread while the first keeps issuing commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "audio_test_support.h"
#include "platform/audio/sound_mixer.h"

namespace engine::audiotest {
namespace {

// ------------------------------------------------------------------------------- one-shots

TEST(SoundMixer, PlaysAClipAtTheMasterVolume) {
    for (float volume : {1.0f, 0.5f, 0.25f, 0.0f}) {
        SCOPED_TRACE(volume);
        SoundMixer mixer;
        // Set before the first frame is mixed, the volume applies in full from frame 0, with no
        // ramp. At 0.25 the 0.5 clip comes out at 0.125 of full scale, give or take one for
        // rounding.
        mixer.SetMasterVolume(volume);
        ASSERT_TRUE(mixer.Play(ConstantClip(1000, 0.5f)));
        const auto out = MixFrames(mixer, 500);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], Pcm(0.5f * volume), 1) << i;
    }
}

TEST(SoundMixer, VolumeChangesWhilePlayingRampInsteadOfStepping) {
    SoundMixer mixer;
    mixer.Play(ConstantClip(Seconds(1.0), 0.5f));
    // Gets the clip sounding at full volume first, so the change below happens in the middle of
    // playback and has to ramp.
    MixFrames(mixer, 256);
    mixer.SetMasterVolume(0.0f);  // a panel opens
    const auto down = Left(MixFrames(mixer, Seconds(0.02)));
    EXPECT_GT(down.front(), Pcm(0.45f)) << "the first frame after the change still sounds";
    // Half of full scale is about 16384. Spread over 10 ms, or 441 frames, that is some 37 per
    // frame, so 60 leaves room for the ramp but not for a jump.
    EXPECT_LT(MaxStep(down), 60) << "a step from full to nothing is a click";
    EXPECT_EQ(Peak(down, Seconds(0.011)), 0) << "silent within about 10 ms";
    EXPECT_EQ(Peak(Left(MixFrames(mixer, 1000))), 0);

    mixer.SetMasterVolume(1.0f);
    const auto up = Left(MixFrames(mixer, Seconds(0.02)));
    EXPECT_LT(MaxStep(up), 60);
    // The clip runs for 44100 frames and only about 3000 have been mixed, so a quiet end here
    // would mean the ramp fell short, not that the clip ran out.
    EXPECT_EQ(up.back(), Pcm(0.5f));
}

TEST(SoundMixer, VoicesAddUpKeepStereoApartAndClampAtFullScale) {
    SoundMixer mixer;
    auto stereo = std::make_shared<SoundClip>();
    stereo->channels = 2;
    for (int i = 0; i < 100; ++i) stereo->samples.insert(stereo->samples.end(), {0.25f, -0.25f});
    mixer.Play(stereo);
    mixer.Play(ConstantClip(100, 0.5f));
    auto out = MixFrames(mixer, 50);
    // The mono clip goes to both sides: 0.25 + 0.5 on the left, -0.25 + 0.5 on the right.
    EXPECT_NEAR(out[0], Pcm(0.75f), 1);
    EXPECT_NEAR(out[1], Pcm(0.25f), 1);

    // The first two voices still have 50 frames left. Even at gain 1, four more voices of 0.5
    // would bring the left to 2.75 and the right to 2.25, well past full scale on both sides.
    for (int i = 0; i < 4; ++i) mixer.Play(ConstantClip(100, 0.5f), i == 0 ? 1.0f : 2.0f);
    out = MixFrames(mixer, 10);
    EXPECT_EQ(out[0], 32767) << "loud mixes clip rather than wrap round";
    EXPECT_EQ(out[1], 32767);
}

TEST(SoundMixer, VoicesEndWithTheirClipAndFreeTheirSlot) {
    SoundMixer mixer;
    auto clip = ConstantClip(300, 0.5f);
    std::weak_ptr<const SoundClip> watch = clip;
    // Moving the pointer in hands over the only strong reference, so the weak one shows exactly
    // when the mixer lets go.
    ASSERT_TRUE(mixer.Play(std::move(clip)));
    EXPECT_EQ(mixer.playingVoices(), 1);
    auto out = Left(MixFrames(mixer, 200));
    EXPECT_EQ(Peak(out), Pcm(0.5f));
    EXPECT_EQ(mixer.playingVoices(), 1);
    out = Left(MixFrames(mixer, 200));
    // The first 200 frames are gone, so index 99 here is frame 299, the last of 300.
    EXPECT_EQ(out[99], Pcm(0.5f)) << "the clip's last frame";
    EXPECT_EQ(Peak(out, 100), 0) << "nothing after it";
    EXPECT_EQ(mixer.playingVoices(), 0);
    // The audio thread frees nothing; the main thread lets the clip go.
    EXPECT_FALSE(watch.expired());
    mixer.ReleaseFinished();
    EXPECT_TRUE(watch.expired());
}

TEST(SoundMixer, TheVoiceCapDropsNewSoundsUntilAVoiceEnds) {
    SoundMixer mixer(4);
    EXPECT_EQ(mixer.maxVoices(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(mixer.Play(ConstantClip(100, 0.1f))) << i;
    EXPECT_FALSE(mixer.Play(ConstantClip(100, 0.1f)));
    EXPECT_EQ(mixer.playingVoices(), 4);
    // Four voices of 0.1 give 0.4, and a fifth would make it 0.5. The tolerance of 2 absorbs the
    // rounding of the sum.
    EXPECT_NEAR(MixFrames(mixer, 1)[0], Pcm(0.4f), 2) << "four voices, not five";
    // Together with the single frame above, this runs past the 100 frames of each clip, so all
    // four voices end.
    MixFrames(mixer, 200);
    // Finished voices are taken again even before their clips were released.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(mixer.Play(ConstantClip(100, 0.1f))) << i;
    EXPECT_FALSE(mixer.Play(ConstantClip(100, 0.1f)));
    EXPECT_FALSE(mixer.Play(nullptr));
    EXPECT_FALSE(mixer.Play(ConstantClip(0, 0.1f)));
}

// ------------------------------------------------------------------------------- engine voice

// Cycles per second of a signal, counted as rises through a band around zero so that the
// engine's rasp and upper harmonics do not count as cycles of their own.
double CyclesPerSecond(const std::vector<std::int16_t>& s) {
    // The band is a quarter of the peak. With a peak of 8000, a rise counts on passing 2000, and
    // the next one can count only after the signal has dropped below -2000. Wiggles around zero in
    // between are ignored. The signal must not be empty, and silence gives 0.
    const int band = Peak(s) / 4;
    int rises = 0;
    bool low = s.front() < 0;
    for (std::int16_t v : s) {
        if (low && v > band) {
            ++rises;
            low = false;
        } else if (!low && v < -band) {
            low = true;
        }
    }
    return rises * static_cast<double>(SoundMixer::kSampleRate) / static_cast<double>(s.size());
}

double Rms(const std::vector<std::int16_t>& s) {
    // Summed as double because the squares of loud samples would soon overflow an int. The input
    // must not be empty.
    double sum = 0;
    for (std::int16_t v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

// Uses a new mixer for each call so no earlier state carries over. The first 0.4 s is thrown away
// to get past the fade-in and the glide to the target; the second that is returned can then be
// treated as steady.
std::vector<std::int16_t> SteadyEngine(float rpm, float throttle) {
    SoundMixer mixer;
    mixer.SetEngine(rpm, throttle);
    MixFrames(mixer, Seconds(0.4));
    return Left(MixFrames(mixer, Seconds(1.0)));
}

TEST(EngineVoice, PitchFollowsTheRpm) {
    double last = 0;
    for (float rpm : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(rpm);
        const double hz = CyclesPerSecond(SteadyEngine(rpm, 1.0f));
        EXPECT_NEAR(hz, SoundMixer::EngineFrequency(rpm), SoundMixer::EngineFrequency(rpm) * 0.03);
        // Each rpm must sound clearly higher than the one before. For the first, with last at 0,
        // this merely asks for some pitch at all.
        EXPECT_GT(hz, last * 1.3);
        last = hz;
    }
    EXPECT_GE(SoundMixer::EngineFrequency(1.0f), 4 * SoundMixer::EngineFrequency(0.0f));
}

TEST(EngineVoice, LoudnessFollowsTheThrottle) {
    // Both runs use the same rpm, so the throttle alone accounts for the difference.
    const double idle = Rms(SteadyEngine(0.3f, 0.0f));
    const double full = Rms(SteadyEngine(0.3f, 1.0f));
    EXPECT_GT(idle, 300) << "an idling engine is heard";
    EXPECT_GT(full, 2 * idle);
    EXPECT_LT(Peak(SteadyEngine(1.0f, 1.0f)), Pcm(0.5f)) << "it stays under the one-shots";
}

TEST(EngineVoice, StartsRpmChangesAndStopsWithoutClicks) {
    // The largest sample-to-sample step of the loudest, highest steady engine: anything larger
    // would be a click.
    const int steady = MaxStep(SteadyEngine(1.0f, 1.0f));

    SoundMixer mixer;
    EXPECT_FALSE(mixer.engineSounding());
    mixer.SetEngine(0.0f, 0.0f);
    const auto start = Left(MixFrames(mixer, Seconds(0.3)));
    EXPECT_LT(Peak(start, 0, 20), 100) << "it fades in from silence";
    EXPECT_TRUE(mixer.engineSounding());

    mixer.SetEngine(1.0f, 1.0f);  // floored from idle
    const auto rise = Left(MixFrames(mixer, Seconds(0.5)));
    // The extra twentieth allows 5 percent over the steady engine for the change in pitch and
    // loudness.
    EXPECT_LE(MaxStep(rise), steady + steady / 20);
    // Taken from the last 2000 frames, when the engine has had time to reach its new target. The
    // fade-out below is measured against it.
    const int running = Peak(rise, rise.size() - 2000);

    mixer.StopEngine();
    // The target switches off at once, while the voice itself goes on sounding until its fade has
    // been mixed.
    EXPECT_FALSE(mixer.engineTarget().on);
    const auto stop = Left(MixFrames(mixer, Seconds(0.6)));
    EXPECT_GT(Peak(stop, 0, Seconds(0.003)), running / 2) << "cut off instead of faded";
    EXPECT_LE(MaxStep(stop), steady + steady / 20);
    EXPECT_LT(Peak(stop, Seconds(0.1), Seconds(0.11)), running / 10);
    EXPECT_EQ(Peak(stop, Seconds(0.4)), 0);
    EXPECT_FALSE(mixer.engineSounding());

    mixer.SetEngine(0.5f, 0.5f);  // starts again
    EXPECT_GT(Peak(Left(MixFrames(mixer, Seconds(0.2)))), 0);
    EXPECT_TRUE(mixer.engineSounding());
}

TEST(EngineVoice, TargetsAreKeptInRange) {
    SoundMixer mixer;
    mixer.SetEngine(3.0f, -1.0f);
    EXPECT_EQ(mixer.engineTarget().rpmFraction, 1.0f);
    EXPECT_EQ(mixer.engineTarget().throttle, 0.0f);
    // NaN fails every ordered comparison, so a clamp built from comparisons can let it through. It
    // has to come out as 0.
    mixer.SetEngine(std::nanf(""), std::nanf(""));
    EXPECT_EQ(mixer.engineTarget().rpmFraction, 0.0f);
    mixer.SetMasterVolume(std::nanf(""));
    EXPECT_EQ(mixer.masterVolume(), 0.0f);
}

// ------------------------------------------------------------------------------- threads

TEST(SoundMixer, TheAudioThreadMixesWhileTheMainThreadPlays) {
    SoundMixer mixer(8);
    auto clip = ConstantClip(300, 0.01f);
    // Both sides do a fixed amount of work at the same time; the sanitizer builds watch them.
    std::thread audio([&] {
        // The buffer belongs to the audio thread alone; the mixer is the only thing the two
        // threads share, apart from the clip it plays.
        std::vector<std::int16_t> buffer(256 * SoundMixer::kChannels);
        for (int i = 0; i < 300; ++i) mixer.Mix(buffer.data(), 256);
    });
    for (int i = 0; i < 500; ++i) {
        // With eight voices, many of these 500 calls may find no free slot. The result is ignored
        // because a dropped sound is normal here.
        mixer.Play(clip);
        mixer.SetEngine(static_cast<float>(i % 100) / 100.0f, 0.5f);
        mixer.SetMasterVolume(static_cast<float>(i % 3) / 2.0f);
        if (i % 7 == 0) mixer.StopEngine();
        mixer.ReleaseFinished();
    }
    // Joining first makes the frame count final and lets this thread mix below without a second
    // one doing the same.
    audio.join();
    EXPECT_EQ(mixer.framesMixed(), 300u * 256u);
    // Any voice still playing has at most 300 frames left, so this ends them all. ReleaseFinished
    // has to come after it, since voices that end here still hold the clip; the one remaining
    // reference is the local variable.
    MixFrames(mixer, 300);
    EXPECT_EQ(mixer.playingVoices(), 0);
    mixer.ReleaseFinished();
    EXPECT_EQ(clip.use_count(), 1) << "every voice let go of the clip";
}

}  // namespace
}  // namespace engine::audiotest
