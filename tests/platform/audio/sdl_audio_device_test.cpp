// The SDL output on SDL's dummy driver, which pulls like a sound card with no sound card there.
// Each test sets the driver before SDL's audio starts.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio_test_support.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/audio/sound_service.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace engine::audiotest {
namespace {

// Waits for SDL's audio thread to get somewhere; fails instead of hanging if it never does.
template <class Done>
bool Eventually(Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(SdlAudioDevice, OpensTheDefaultDeviceAndPullsTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine{{}};
    auto& sound = engine.AddService<SoundService>(engine);
    sound.AttachOutput(SdlAudioDevice::Open(sound.mixer(), engine.log()));
    ASSERT_TRUE(sound.hasOutput())
        << (engine.log().Lines().empty() ? "" : engine.log().Lines()[0].text);
    EXPECT_TRUE(engine.log().Lines().empty());

    const std::uint64_t before = sound.mixer().framesMixed();
    sound.mixer().Play(ConstantClip(4096, 0.25f));
    Audio::SetEngine(0.5f, 0.5f);
    ASSERT_TRUE(Eventually([&] { return sound.mixer().playingVoices() == 0; }))
        << "the device never pulled the clip through";
    EXPECT_GE(sound.mixer().framesMixed() - before, 4096u);
    EXPECT_TRUE(sound.mixer().engineSounding());
    // The engine going away closes the device while it may be pulling.
}

TEST(SdlAudioDevice, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundMixer mixer;
    Log log;
    EXPECT_EQ(SdlAudioDevice::Open(mixer, log), nullptr);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].text.rfind("Sound is off: ", 0), 0u) << lines[0].text;
    EXPECT_EQ(mixer.framesMixed(), 0u);

    // And a later attempt with a driver that works still opens: nothing was left half started.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(SdlAudioDevice::Open(mixer, log), nullptr);
}

}  // namespace
}  // namespace engine::audiotest
