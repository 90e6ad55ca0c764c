/*
 * Checks that a car's revs and gas reach the engine voice of the sound mixer and that the voice
 * stops with the car. Two clocks run apart here: stepping the engine updates the target that
 * EngineSound sends, while the mixer moves on only when a test pulls samples through Loudest(). A
 * fade therefore needs both, first a changed target and then enough mixed audio.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "driving_test_support.h"
#include "platform/audio/sound_service.h"
#include "platform/driving/engine_sound.h"

namespace engine::drivingtest {
namespace {

// A car on the flat with the game's sound service and no device: the test pulls the mixer.
class EngineSoundTest : public DrivingWorld {
  protected:
    EngineSoundTest() { sound_ = &engine_.AddService<SoundService>(engine_); }

    SoundMixer::EngineTarget Target() const { return sound_->mixer().engineTarget(); }
    // Mixes the given stretch of audio and returns its peak, which uses that stretch up. Mix
    // counts frames, one sample per channel, hence the division. Widening to int first keeps the
    // absolute value of -32768 in range.
    int Loudest(double seconds) {
        std::vector<std::int16_t> out(static_cast<size_t>(seconds * SoundMixer::kSampleRate) *
                                      SoundMixer::kChannels);
        sound_->mixer().Mix(out.data(), static_cast<int>(out.size() / SoundMixer::kChannels));
        int peak = 0;
        for (std::int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }

    SoundService* sound_ = nullptr;
};

TEST_F(EngineSoundTest, EveryCarCarriesItsEngineSound) {
    for (const char* variant : {"", "_other"})
        for (int i = 0; i < 12; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, "prefabs/cars/car_%02d%s.json", i, variant);
            GameObject* car = assets_->InstantiateNow({path});
            ASSERT_NE(car, nullptr) << path;
            EXPECT_NE(car->GetComponent<EngineSound>(), nullptr) << path;
            engine_.Destroy(*car);
            engine_.FlushDestroys();
        }
}

TEST_F(EngineSoundTest, TheEngineVoiceFollowsTheCarsRpmAndGas) {
    GameObject* car = SettledCar();
    ASSERT_NE(car, nullptr);
    VehicleController& vc = Controller(car);
    EXPECT_TRUE(Target().on) << "an idling car is heard";
    EXPECT_NEAR(Target().rpmFraction, 0.0f, 0.02f);
    EXPECT_EQ(Target().throttle, 0.0f);
    EXPECT_GT(Loudest(0.2), 0);

    Hold(DriveAxis::Gas, 1.0f);
    Run(3.0);
    EXPECT_EQ(Target().throttle, 1.0f);
    // How far the revs have climbed from idle to the limit, worked out again here from the
    // controller's own figures.
    const float expected = (vc.engineRPM - vc.idleRPM) / (vc.maxEngineRPM - vc.idleRPM);
    EXPECT_GT(expected, 0.2f) << "the car should have picked up revs";
    EXPECT_NEAR(Target().rpmFraction, expected, 1e-4f);
    EXPECT_EQ(car->GetComponent<EngineSound>()->rpmFraction, Target().rpmFraction);

    ReleaseAll();
    Run(0.1);
    EXPECT_EQ(Target().throttle, 0.0f);
}

TEST_F(EngineSoundTest, RpmFractionSpansIdleToTheLimiter) {
    VehicleController vc;
    vc.idleRPM = 1000.0f;
    vc.maxEngineRPM = 6000.0f;
    const struct {
        float rpm, fraction;
    } cases[]{{1000, 0}, {3500, 0.5f}, {6000, 1}, {9000, 1}, {0, 0}};
    // 3500 lies 2500 into a range of 5000, so it gives 0.5. 9000 would give 1.6 and 0 would give
    // -0.2; both are clamped.
    for (const auto& c : cases) {
        vc.engineRPM = c.rpm;
        EXPECT_FLOAT_EQ(EngineSound::RpmFraction(vc), c.fraction) << c.rpm;
    }
    vc.maxEngineRPM = vc.idleRPM;  // a tuning mistake gives silence at idle, not a division by 0
    EXPECT_EQ(EngineSound::RpmFraction(vc), 0.0f);
}

TEST_F(EngineSoundTest, DisablingOrDestroyingTheCarFadesItsEngineOut) {
    GameObject* car = SettledCar();
    ASSERT_NE(car, nullptr);
    auto* engineSound = car->GetComponent<EngineSound>();
    ASSERT_TRUE(Target().on);

    engineSound->SetEnabled(false);
    // Checked before a frame runs: disabling has to clear the target at once, as the component no
    // longer updates afterwards.
    EXPECT_FALSE(Target().on);
    Run(0.5);
    EXPECT_FALSE(Target().on) << "a disabled EngineSound sends nothing";
    // Pulls half a second through the mixer so that the fade can finish.
    Loudest(0.5);
    EXPECT_FALSE(sound_->mixer().engineSounding());

    engineSound->SetEnabled(true);
    Run(kFrame);
    EXPECT_TRUE(Target().on);

    engine_.Destroy(*car);
    Run(kFrame);
    EXPECT_FALSE(Target().on);
    // Uses up the fade, so the next pull measures only what remains after it.
    Loudest(0.5);
    EXPECT_EQ(Loudest(0.1), 0);
}

}  // namespace
}  // namespace engine::drivingtest
