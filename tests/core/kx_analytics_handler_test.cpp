/*
 * Runs a real engine on a throwaway data folder and checks how analytics gets switched on, stays
 * off, or drops events. The fixture builds the engine, a test adds the SDK service if it wants
 * one, and a handler component then starts on the first frame and receives its dependency answer
 * from another thread. That answer shows up in the handler's fields, the SDK's collection flag,
 * the engine log and the static switch `KX_AdIDs::Check_Analytics`. Because the switch is shared
 * by the whole process, tests must leave it off. The last test needs no engine and reads the same
 * fields through the type registry.
 */
#include "core/kx_analytics_handler.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/analytics_events.h"
#include "core/kx_ad_ids.h"
#include "platform/assets/registry.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/sdk/analytics_sdk.h"

namespace {

namespace fs = std::filesystem;
using engine::DependencyStatus;

// `mkdtemp` overwrites the trailing XXXXXX in the buffer it is given, so the pattern is a mutable
// string and holds the real folder name by the time it is returned.
fs::path MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "stuntdrive-kx-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A file that does not exist gives an empty list, just like an empty file, so callers can check
// for "no events" before anything has been written.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An engine on a fresh data folder with the analytics SDK running, as the game starts it.
// The class-wide switch outlives engines, so every test starts it off again.
class AnalyticsStartup : public ::testing::Test {
  protected:
    AnalyticsStartup()
        : dir_(MakeTempDir()),
          engine_(std::make_unique<engine::Engine>(engine::Engine::Options{
              .dataDir = dir_, .assetsDir = {}, .seed = 0, .openStore = true})) {
        KX_AdIDs::Check_Analytics = false;
    }
    // The engine goes first, while its data folder still exists. The `error_code` overload keeps a
    // failed removal from throwing out of the destructor.
    ~AnalyticsStartup() override {
        engine_.reset();
        KX_AdIDs::Check_Analytics = false;
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    engine::AnalyticsSdk& AddSdk() { return engine_->AddService<engine::AnalyticsSdk>(*engine_); }

    // Puts a handler in a scene and runs the frame that starts it, then waits for its answer.
    KX_AnalyticsHandler& StartHandler() {
        engine::Scene& scene = engine_->CreateEmptyScene("start");
        auto& handler = scene.CreateObject("Analytics").AddComponent<KX_AnalyticsHandler>();
        // Adding the component does not start it; the next frame does. The wait has to come after
        // that frame, since the check is only under way once the handler has started.
        EXPECT_FALSE(handler.started());
        engine_->Frame(1.0 / 60);
        EXPECT_TRUE(handler.started());
        handler.WaitForDependencyCheck();
        return handler;
    }

    bool DebugLogged(const std::string& text) const {
        return engine_->log().Contains(engine::LogLevel::Debug, text);
    }

    // Declared before `engine_` because members are initialised in declaration order and the
    // engine's options read this path.
    fs::path dir_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(AnalyticsStartup, AvailableTurnsTheSwitchAndCollectionOn) {
    engine::AnalyticsSdk& sdk = AddSdk();
    KX_AnalyticsHandler& handler = StartHandler();

    EXPECT_TRUE(KX_AdIDs::Check_Analytics);
    EXPECT_TRUE(handler.initialized);
    EXPECT_EQ(handler.dependencyStatus, static_cast<int>(DependencyStatus::Available));
    EXPECT_TRUE(sdk.collectionEnabled());
    EXPECT_TRUE(DebugLogged("Enabling data collection."));
}

TEST_F(AnalyticsStartup, SwitchComesOnWhileFramesRun) {
    // `StartHandler` is not used here because it blocks until the answer is in, which would hide
    // whether plain frames are enough.
    AddSdk();
    engine::Scene& scene = engine_->CreateEmptyScene("start");
    scene.CreateObject("Analytics").AddComponent<KX_AnalyticsHandler>();
    int frames = 0;
    // The answer comes from another thread. Each frame gives that thread a turn; the bound only
    // keeps a broken check from hanging the run.
    while (!KX_AdIDs::Check_Analytics && frames < 1000000) {
        engine_->Frame(1.0 / 60);
        std::this_thread::yield();
        ++frames;
    }
    EXPECT_TRUE(KX_AdIDs::Check_Analytics) << "after " << frames << " frames";
}

TEST_F(AnalyticsStartup, UnavailableLeavesEverythingOff) {
    struct Case {
        const char* name;
        // Runs after the SDK is added but before the handler starts, so the obstacle is in place
        // when the check is made.
        void (*prepare)(engine::Engine&, const fs::path& dir);
        DependencyStatus expected;
    };
    const Case cases[] = {
        {"switched off in the settings",
         [](engine::Engine& e, const fs::path&) {
             e.settings().Merge({{"analytics", {{"available", false}}}});
         },
         DependencyStatus::UnavailableDisabled},
        {"events file cannot be written",
         [](engine::Engine&, const fs::path& dir) {
             // A directory that already has the events file's name makes opening that file for
             // writing fail, whatever rights the user running the tests has.
             fs::create_directory(dir / "analytics.jsonl");
         },
         DependencyStatus::UnavailablePermission},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new engine and an emptied folder. Otherwise the log and the blocking
        // directory of one case would carry over into the next.
        engine_.reset();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{
            .dataDir = dir_, .assetsDir = {}, .seed = 0, .openStore = true});
        engine::AnalyticsSdk& sdk = AddSdk();
        c.prepare(*engine_, dir_);

        KX_AnalyticsHandler& handler = StartHandler();
        // Further frames after the answer show that nothing turns the switch on late.
        for (int i = 0; i < 5; ++i) engine_->Frame(1.0 / 60);

        EXPECT_FALSE(KX_AdIDs::Check_Analytics);
        EXPECT_FALSE(handler.initialized);
        EXPECT_EQ(handler.dependencyStatus, static_cast<int>(c.expected));
        EXPECT_FALSE(sdk.collectionEnabled());
        EXPECT_TRUE(DebugLogged(std::string("Could not resolve all analytics dependencies: ") +
                                engine::ToString(c.expected)));
        EXPECT_FALSE(DebugLogged("Enabling data collection."));
    }
}

TEST_F(AnalyticsStartup, WithoutTheSdkItSaysSoAndStaysOff) {
    KX_AnalyticsHandler& handler = StartHandler();
    EXPECT_FALSE(KX_AdIDs::Check_Analytics);
    EXPECT_FALSE(handler.initialized);
    // A fresh handler already holds this status, so it alone would not prove that the check ran;
    // the error line in the log does.
    EXPECT_EQ(handler.dependencyStatus, static_cast<int>(DependencyStatus::UnavailableOther));
    EXPECT_TRUE(engine_->log().Contains(
        engine::LogLevel::Error,
        "KX_AnalyticsHandler: no analytics SDK is running; analytics stays off"));
}

TEST_F(AnalyticsStartup, HandlerDestroyedRightAfterStartIsNeverCalledBack) {
    AddSdk();
    engine::Scene& scene = engine_->CreateEmptyScene("start");
    engine::GameObject& object = scene.CreateObject("Analytics");
    object.AddComponent<KX_AnalyticsHandler>();
    engine_->Frame(1.0 / 60);  // Start: the check is on its way
    engine_->Destroy(object);
    engine_->Frame(1.0 / 60);  // gone at the end of this frame; the sanitizer build watches
    // The reference `object` no longer refers to a live object here, so the scene is searched by
    // name instead.
    EXPECT_EQ(scene.Find("Analytics"), nullptr);
    engine_.reset();  // and so is the engine, with nothing left running
}

TEST_F(AnalyticsStartup, EventsWaitForTheSwitch) {
    engine::AnalyticsSdk& sdk = AddSdk();
    sdk.SetAnalyticsCollectionEnabled(true);  // even with the SDK collecting, the game holds back
    // This event is dropped, not queued: once the switch is on, two more calls leave exactly two
    // lines in the file, not three.
    LogAnalyticsEvent("Play");
    EXPECT_TRUE(sdk.events().empty());
    EXPECT_TRUE(ReadLines(sdk.eventsFile()).empty());

    KX_AdIDs::Check_Analytics = true;
    LogAnalyticsEvent("Play");
    LogAnalyticsEvent(SelectedMode(1));
    const std::vector<std::string> lines = ReadLines(sdk.eventsFile());
    // An assertion that stops the test, because the lines below index into the vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "Play");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "Selected_Mode_1");
    EXPECT_TRUE(sdk.HasEvent("Selected_Mode_1"));
}

TEST_F(AnalyticsStartup, EventsWithoutAnSdkAreDropped) {
    KX_AdIDs::Check_Analytics = true;
    // Compares counts instead of expecting an empty log, so lines written while the engine started
    // do not matter.
    const size_t linesBefore = engine_->log().Lines().size();
    LogAnalyticsEvent("Play");  // no SDK service: nothing happens, nothing is logged
    EXPECT_EQ(engine_->log().Lines().size(), linesBefore);
    EXPECT_FALSE(fs::exists(dir_ / "analytics.jsonl"));
}

// There is no fixture here to reset the switch, so the test turns it off itself once it has
// finished with it.
TEST(AnalyticsRegistration, NamesScriptsUse) {
    const auto& registry = engine::TypeRegistry::Global();
    const engine::TypeDescriptor* handler = registry.Find("KX_AnalyticsHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->creatable());
    ASSERT_NE(handler->FindField("dependencyStatus"), nullptr);
    ASSERT_NE(handler->FindField("initialized"), nullptr);

    const engine::TypeDescriptor* ids = registry.Find("KX_AdIDs");
    ASSERT_NE(ids, nullptr);
    const engine::FieldInfo* check = ids->FindField("Check_Analytics");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isStatic());
    KX_AdIDs::Check_Analytics = false;
    // A static field needs no instance, hence the null. Reading it under both values shows that
    // the registry sees the live variable and not a copy taken at registration.
    EXPECT_EQ(check->Get(nullptr).value, false);
    KX_AdIDs::Check_Analytics = true;
    EXPECT_EQ(check->Get(nullptr).value, true);
    KX_AdIDs::Check_Analytics = false;

    // A fresh handler reads as unavailable and not initialised.
    KX_AnalyticsHandler fresh;
    EXPECT_EQ(handler->FindField("dependencyStatus")->Get(&fresh).value,
              static_cast<int>(DependencyStatus::UnavailableOther));
    EXPECT_EQ(handler->FindField("initialized")->Get(&fresh).value, false);
}

}  // namespace
