// The sound service, the Audio calls game code makes, and AudioSource, on an engine with the
// mixer and no device: the test pulls the mixer itself.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "audio_test_support.h"
#include "platform/assets/registry.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_service.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace engine::audiotest {
namespace {

// Relative to the folder given to SoundService, which is how game code names clips.
constexpr const char* kTone = "sounds/tone.wav";

// Gives the sound service a real WAVE file in a temporary folder. The process id in the folder's
// name keeps test programs running at the same time apart.
class SoundServiceTest : public ::testing::Test {
  protected:
    SoundServiceTest()
        : root_(std::filesystem::temp_directory_path() /
                ("stuntdrive-sound-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(root_ / "sounds");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the service exists. It holds 400 samples of 8192, a quarter of full scale (8192 / 32768
        // = 0.25).
        std::ofstream(root_ / kTone, std::ios::binary)
            << Wave({}, Pcm16(std::vector<int>(400, 8192)));
        engine_ = std::make_unique<Engine>(Engine::Options{});
        sound_ = &engine_->AddService<SoundService>(*engine_, root_);
        scene_ = &engine_->CreateEmptyScene("sound");
    }
    ~SoundServiceTest() override {
        // Members are destroyed after this body, so without the reset the engine and its sound
        // service would outlive the folder.
        engine_.reset();
        std::filesystem::remove_all(root_);
    }

    SoundMixer& mixer() { return sound_->mixer(); }
    // Plays out whatever was started; the level of its first frame.
    int Drain() {
        // 1000 frames outlast the 400-sample clip, so its voice has ended when this returns.
        // out[0] is the left sample of the first frame.
        const auto out = MixFrames(mixer(), 1000);
        return out[0];
    }
    int ErrorLines() {
        int n = 0;
        for (const LogLine& line : engine_->log().Lines()) n += line.level == LogLevel::Error;
        return n;
    }

    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
    SoundService* sound_ = nullptr;
    Scene* scene_ = nullptr;
};

TEST_F(SoundServiceTest, AudioSourcePlaysItsClipEachTimeItComesOn) {
    GameObject& win = scene_->CreateObject("WinSound");
    win.SetActive(false);
    // Added while the object is inactive, so the clip is set before anything can start it.
    auto& source = win.AddComponent<AudioSource>();
    source.clip = kTone;
    EXPECT_EQ(mixer().playingVoices(), 0) << "an inactive object stays quiet";

    for (int shown = 1; shown <= 3; ++shown) {
        win.SetActive(true);
        EXPECT_EQ(mixer().playingVoices(), 1) << shown;
        EXPECT_EQ(Drain(), Pcm(0.25f)) << "the clip itself, at full volume";
        EXPECT_EQ(mixer().playingVoices(), 0);
        win.SetActive(false);
    }
    win.SetActive(true);
    Drain();
    // The object stays active here; switching just the component must start the clip as well.
    source.SetEnabled(false);
    source.SetEnabled(true);
    EXPECT_EQ(mixer().playingVoices(), 1) << "re-enabling the component plays it too";
    Drain();

    source.playOnEnable = false;
    win.SetActive(false);
    win.SetActive(true);
    EXPECT_EQ(mixer().playingVoices(), 0);
    // Turning playOnEnable off stops the automatic start but not an explicit Play.
    source.Play();
    EXPECT_EQ(mixer().playingVoices(), 1);
}

TEST_F(SoundServiceTest, AudioSourceIsDescribedForDataAndScripts) {
    const TypeDescriptor* type = TypeRegistry::Global().Find("AudioSource");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindField("clip"), nullptr);
    EXPECT_NE(type->FindField("playOnEnable"), nullptr);
    EXPECT_NE(type->FindOperation("Play"), nullptr);
    EXPECT_TRUE(AudioSource{}.playOnEnable);
}

TEST_F(SoundServiceTest, TheAudioCallsReachTheMixer) {
    Audio::PlayOneShot(kTone);
    Audio::PlayOneShot(kTone);
    EXPECT_EQ(mixer().playingVoices(), 2);
    // Two voices at 0.25 add up to 0.5.
    EXPECT_EQ(Drain(), Pcm(2 * 8192 / 32768.0f));
    Audio::PlayOneShot("");
    EXPECT_EQ(mixer().playingVoices(), 0);

    Audio::SetEngine(0.5f, 1.0f);
    EXPECT_TRUE(mixer().engineTarget().on);
    EXPECT_EQ(mixer().engineTarget().rpmFraction, 0.5f);
    Audio::StopEngine();
    EXPECT_FALSE(mixer().engineTarget().on);
}

TEST_F(SoundServiceTest, TheMasterVolumeReachesTheMixerEveryFrame) {
    engine_->SetMasterVolume(0.0f);
    EXPECT_EQ(mixer().masterVolume(), 1.0f) << "handed over in the frame, not by the caller";
    engine_->Frame(1.0 / 60.0);
    EXPECT_EQ(mixer().masterVolume(), 0.0f);
    Audio::PlayOneShot(kTone);
    EXPECT_EQ(Peak(MixFrames(mixer(), 1000)), 0) << "silent under a panel";

    engine_->SetMasterVolume(0.5f);
    engine_->Frame(1.0 / 60.0);
    Audio::PlayOneShot(kTone);
    // The clip's 0.25 at half volume.
    EXPECT_EQ(Drain(), Pcm(0.125f));

    // A service made later starts at the engine's volume.
    Engine other{{}};
    other.SetMasterVolume(0.25f);
    EXPECT_EQ(other.AddService<SoundService>(other, root_).mixer().masterVolume(), 0.25f);
}

TEST_F(SoundServiceTest, AClipThatCannotBePlayedIsLoggedOnceAndStaysSilent) {
    for (int i = 0; i < 3; ++i) {
        Audio::PlayOneShot("sounds/missing.wav");
        Audio::PlayOneShot("../escape.wav");
    }
    EXPECT_EQ(mixer().playingVoices(), 0);
    // Six calls but two different names, so one error for each name.
    EXPECT_EQ(ErrorLines(), 2);
    EXPECT_TRUE(engine_->log().Contains(
        LogLevel::Error, "sound clip 'sounds/missing.wav': file not found or unreadable"));
}

// Stands in for a sound device and reports its own destruction through the flag, which must
// outlive it.
class FakeOutput : public AudioOutput {
  public:
    explicit FakeOutput(bool& closed) : closed_(closed) {}
    ~FakeOutput() override { closed_ = true; }

  private:
    bool& closed_;
};

TEST_F(SoundServiceTest, TheOutputIsClosedWhenTheEngineShutsDown) {
    bool closed = false;
    sound_->AttachOutput(std::make_unique<FakeOutput>(closed));
    EXPECT_TRUE(sound_->hasOutput());
    engine_->Frame(1.0 / 60.0);
    EXPECT_FALSE(closed);
    // Shut down here and not left to the fixture's destructor, which runs after the local flag is
    // gone.
    engine_.reset();
    EXPECT_TRUE(closed);
}

// Game code may call Audio with no sound service, or with no engine at all, and needn't check
// first.
TEST(SoundWithoutService, TheAudioCallsDoNothing) {
    Audio::PlayOneShot("sounds/coin.wav");  // no engine at all
    Audio::SetEngine(1.0f, 1.0f);
    Audio::StopEngine();
    Engine engine{{}};
    Scene& scene = engine.CreateEmptyScene("quiet");
    scene.CreateObject("WinSound").AddComponent<AudioSource>().clip = "sounds/coin.wav";
    Audio::PlayOneShot("sounds/missing.wav");
    Audio::SetEngine(1.0f, 1.0f);
    Audio::StopEngine();
    engine.Frame(1.0 / 60.0);
    // Even the missing clip leaves no error, since without the service no one tries to load it.
    EXPECT_TRUE(engine.log().Lines().empty());
}

}  // namespace
}  // namespace engine::audiotest
