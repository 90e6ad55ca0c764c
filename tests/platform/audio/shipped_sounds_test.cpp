// The clips the game ships and the data that names them: every clip named in assets/ decodes,
// the clips are short effects that start and end in silence, and the track pieces play them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "audio_test_support.h"
#include "platform/assets/asset_system.h"
#include "platform/audio/sound_service.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace engine::audiotest {
namespace {

const std::filesystem::path kAssets = STUNTDRIVE_SOURCE_ASSETS;
// A clip path is picked up only under one of these two keys. A component that names its clip under
// another key needs that key added here, or its clip goes unchecked.
const std::set<std::string> kSoundFields{"clip", "CollectSound"};

// Walks the whole JSON tree, so a clip is found however deeply its component is nested. A matched
// value is also passed down to the recursive call, which does nothing with it because a string is
// neither object nor array. The set folds a clip named by several pieces into one entry.
void CollectClipNames(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // An empty string is left out because it names no clip, and looking it up below would
            // fail the test.
            if (kSoundFields.count(it.key()) && it->is_string() && !it->get<std::string>().empty())
                out.insert(it->get<std::string>());
            CollectClipNames(*it, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) CollectClipNames(v, out);
    }
}

TEST(ShippedSounds, EveryClipTheDataNamesIsAShortCleanEffect) {
    std::set<std::string> named;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets))
        if (entry.path().extension() == ".json") {
            std::ifstream in(entry.path());
            // With exceptions turned off, a file that does not parse gives a discarded value,
            // which is neither object nor array and so adds no names.
            CollectClipNames(nlohmann::json::parse(in, nullptr, false), named);
        }
    // These must turn up through the data itself. That also keeps the loop below from passing on
    // an empty set.
    for (const char* clip : {"sounds/coin.wav", "sounds/box_smash.wav", "sounds/win.wav"})
        EXPECT_TRUE(named.count(clip)) << clip << " is named by no prefab";

    ClipLibrary library(kAssets);
    for (const std::string& path : named) {
        SCOPED_TRACE(path);
        std::string error;
        auto clip = library.Get(path, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GT(clip->seconds(), 0.1);
        EXPECT_LE(clip->seconds(), 1.0);
        // Samples are floats with full scale at 1, so the peak has to land between half of full
        // scale and just under it.
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.5f) << "too quiet to hear over the engine";
        EXPECT_LT(peak, 0.99f) << "clipped";
        EXPECT_LT(std::abs(clip->samples.front()), 0.01f) << "starts with a click";
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f) << "ends with a click";
    }
    EXPECT_TRUE(std::filesystem::exists(kAssets / "sounds" / "LICENSE.md"));
}

// The track pieces loaded as a level loads them, with the sound service and no device.
class PieceSounds : public ::testing::Test {
  protected:
    PieceSounds() : engine_(Engine::Options{}) {
        engine_.AddService<PhysicsWorld>(engine_);
        assets_ = &engine_.AddService<AssetSystem>(
            engine_, std::make_unique<FileAssetSource>(kAssets.string()));
        sound_ = &engine_.AddService<SoundService>(engine_, kAssets);
        engine_.CreateEmptyScene("pieces");
        GameObject& car = engine_.activeScene()->CreateObject("Car");
        car.SetTag("Player");
        carCollider_ = &car.AddComponent<BoxCollider>();
    }

    // EXPECT is used because ASSERT cannot return from a function with a result. The caller must
    // therefore check for null itself.
    GameObject* Load(const std::string& piece) {
        std::string error;
        GameObject* root = assets_->InstantiateNow({"prefabs/track/" + piece}, &error);
        EXPECT_NE(root, nullptr) << error;
        return root;
    }
    // What is playing is exactly `clip`, from its start.
    void ExpectPlaying(const std::string& clip) {
        EXPECT_EQ(sound_->mixer().playingVoices(), 1);
        std::string error;
        auto expected = sound_->clips().Get(clip, error);
        ASSERT_NE(expected, nullptr) << error;
        // Frame i is compared with samples[i], which holds for mono clips of at least 2000 frames.
        // The test above asks for one channel and more than 0.1 s, which is over 4410 frames at
        // 44100 Hz.
        const auto out = Left(MixFrames(sound_->mixer(), 2000));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], Pcm(expected->samples[i]), 1) << clip << " frame " << i;
        // With 2000 frames already mixed, another full clip length surely passes its end, so the
        // mixer is idle again for the next case.
        MixFrames(sound_->mixer(), static_cast<int>(expected->frames()));  // to its end
        EXPECT_EQ(sound_->mixer().playingVoices(), 0);
    }

    Engine engine_;
    AssetSystem* assets_ = nullptr;
    SoundService* sound_ = nullptr;
    Collider* carCollider_ = nullptr;
};

TEST_F(PieceSounds, TheCarDrivingIntoACoinOrACratePlaysItsClip) {
    const struct {
        const char* piece;
        const char* trigger;  // the object with the trigger volume; empty: the root
        const char* clip;
    } cases[]{{"coin.json", "Coin", "sounds/coin.wav"}, {"box.json", "", "sounds/box_smash.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        GameObject* root = Load(c.piece);
        ASSERT_NE(root, nullptr);
        // An empty name is tested by its first character and selects the root.
        Transform* t = *c.trigger ? root->transform().Find(c.trigger) : &root->transform();
        ASSERT_NE(t, nullptr);
        // Loading a piece must not start a sound, and the previous case must have played out.
        EXPECT_EQ(sound_->mixer().playingVoices(), 0);
        // The callback goes to each component on the object, so the test need not know which one
        // plays the sound.
        for (const auto& component : t->gameObject().components())
            component->OnTriggerEnter(*carCollider_);
        ExpectPlaying(c.clip);
    }
}

TEST_F(PieceSounds, ShowingTheFinishBaysWinSoundPlaysTheFanfare) {
    GameObject* bay = Load("finish_bay.json");
    ASSERT_NE(bay, nullptr);
    Transform* win = bay->transform().Find("WinSound");
    ASSERT_NE(win, nullptr);
    // The object is stored inactive, and activating it is what starts the clip. If it were saved
    // active, the fanfare would sound on loading.
    EXPECT_FALSE(win->gameObject().activeSelf());
    EXPECT_EQ(sound_->mixer().playingVoices(), 0) << "quiet until the car parks";
    win->gameObject().SetActive(true);
    ExpectPlaying("sounds/win.wav");
}

}  // namespace
}  // namespace engine::audiotest
