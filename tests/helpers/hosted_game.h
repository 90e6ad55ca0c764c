#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/admob_ads_manager.h"
#include "core/store_keys.h"
#include "gameplay/vro_play_ui.h"
#include "platform/engine/scene.h"
#include "platform/host/game_host.h"
#include "platform/store/progress_store.h"

// The whole game on the real data, started as the binary starts it, on a data folder of the
// test's own; Play() stores the menu's choice and loads the gameplay scene.
class HostedGameTest : public ::testing::Test {
  protected:
    // Removed: the first scene's ad manager is taken away before the first frame, for the
    // flows as a build without ads runs them (every ad step skipped, every ad break at once).
    enum class AdManager { Kept, Removed };

    explicit HostedGameTest(std::uint32_t seed = 1, AdManager ads = AdManager::Kept)
        : seed_(seed), ads_(ads) {}

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("stuntdrive-game-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        host_ = std::make_unique<engine::GameHost>(engine::GameHost::Options{dir_, {}, seed_, {}});
        ASSERT_TRUE(host_->Start());
        if (ads_ == AdManager::Removed) {
            for (engine::Scene* scene : e().loadedScenes())
                if (engine::GameObject* manager = scene->Find("AdsManager")) e().Destroy(*manager);
            e().FlushDestroys();
            ASSERT_FALSE(AdmobAdsManager::Instance);
        }
    }
    void TearDown() override {
        host_.reset();
        std::filesystem::remove_all(dir_);
    }

    engine::GameHost& host() { return *host_; }
    engine::Engine& e() { return host_->engine(); }
    engine::ProgressStore& store() { return e().store(); }

    void Run(double seconds, double dt = 1.0 / 60) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) e().Frame(dt);
    }

    // A car index below 0 keeps the stored one. Returns once the car is in (or after
    // maxFrames when it never comes).
    VRO_PlayUI& Play(int level, int car = -1, int maxFrames = 120) {
        store().SetInt(keys::level_number, level);
        if (car >= 0) store().SetInt(keys::MMum, car);
        e().RequestSceneLoad("VRO_GamePlay");
        e().Frame(1.0 / 60);  // the scene loads at the end of this frame
        e().Frame(1.0 / 60);  // and its controller starts in this one
        for (int i = 0; i < maxFrames && !VRO_PlayUI::LevelInstantiated; ++i) e().Frame(1.0 / 60);
        EXPECT_TRUE(VRO_PlayUI::inst);
        return *VRO_PlayUI::inst;
    }

  private:
    std::uint32_t seed_;
    AdManager ads_;
    std::filesystem::path dir_;
    std::unique_ptr<engine::GameHost> host_;
};
