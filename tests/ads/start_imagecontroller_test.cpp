/*
 * Plays the start screen from JSON scene data held in memory, with a real engine, store and button
 * wiring. StartGame sets the stored consent and loads the first scene; tests then press buttons or
 * advance the clock in 50 ms frames and look at the active scene. With consent stored or just
 * given, the second picture comes after two seconds and the menu eight seconds later. The
 * controller's firstcount is class-wide and outlives a scene load, so the fixture clears it around
 * each test.
 */
#include "ads/start_imagecontroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store_keys.h"
#include "helpers/memory_asset_source.h"
#include "helpers/temp_dir.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/data_scene_source.h"
#include "platform/assets/registry.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/store/progress_store.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace {

// The start screen as the game's scene data lays it out, down to what the controller touches.
constexpr const char* kStartScene = R"({"objects": [
  {"name": "StartController", "components": [{"type": "StartImagecontroller",
      "startimage": {"ref": "Canvas/Splash"}, "PrivacyObj": {"ref": "Canvas/PrivacyPanel"},
      "GameImg": "sprites/splash_game.png"}]},
  {"name": "Canvas", "children": [
    {"name": "Splash", "active": false, "components": [
      {"type": "Image", "sprite": "sprites/splash_company.png"},
      {"type": "Animator", "bools": {"Burn": false}, "triggers": {"fadeout": false}}]},
    {"name": "PrivacyPanel", "children": [
      {"name": "AgreeButton", "components": [{"type": "Button", "onClick": [
        {"component": "StartImagecontroller", "operation": "On_AgreeButton",
         "target": {"ref": "StartController"}}]}]},
      {"name": "PrivacyPolicyButton", "components": [{"type": "Button", "onClick": [
        {"component": "StartImagecontroller", "operation": "On_PrivacyButton",
         "target": {"ref": "StartController"}}]}]},
      {"name": "CloseButton", "components": [{"type": "Button", "onClick": [
        {"component": "StartImagecontroller", "operation": "yesButtonClose",
         "target": {"ref": "StartController"}}]}]}]}]}]})";

class StartScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartImagecontroller::firstcount = 0;  // class-wide: every test starts a fresh process
        e = std::make_unique<engine::Engine>(engine::Engine::Options{
            .dataDir = dir.path(), .assetsDir = {}, .seed = 0, .openStore = true});
        auto source = std::make_unique<MemoryAssetSource>();
        // Both scenes go in before the source is moved into the asset system; after that move the
        // local pointer is null.
        source->Add("scenes/StartScreen.json", kStartScene);
        source->Add("scenes/VRO_MainMenu.json", R"({"objects": []})");
        auto& assets = e->AddService<engine::AssetSystem>(*e, std::move(source));
        e->SetSceneSource(std::make_unique<engine::DataSceneSource>(assets.parser(), e->log()));
        // The order gives the build indexes: the start screen is 0, which StartGame loads, and the
        // menu is 1, which the controller opens.
        e->SetBuildScenes({{"StartScreen", "scenes/StartScreen.json"},
                           {"VRO_MainMenu", "scenes/VRO_MainMenu.json"}});
        // Records the address instead of starting a browser, and returns true to report that it
        // opened.
        e->device().SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Ends the engine while the test object is still whole. Its URL callback holds `this` and
        // writes to `opened`, which is declared after the engine and would otherwise be destroyed
        // before it.
        e.reset();
        StartImagecontroller::firstcount = 0;
    }

    // Starts the game at its first scene with "GDPRConsentAd" as given (absent when empty).
    void StartGame(std::optional<int> consent) {
        // Must come before the scene loads, since the controller acts on the stored value as the
        // scene starts.
        if (consent) e->store().SetInt(keys::GDPRConsentAd, *consent);
        ASSERT_TRUE(e->LoadSceneNow(0));
        ASSERT_NE(Controller(), nullptr);
    }

    StartImagecontroller* Controller() const {
        return e->activeScene()->FindComponent<StartImagecontroller>();
    }
    engine::GameObject& Object(const std::string& path) const {
        engine::GameObject* o = e->activeScene()->Find(path);
        // A wrong path fails the test with its name instead of a null dereference. Inactive
        // objects are found too: the first-run test reads the animator of the hidden splash
        // through here.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    engine::Animator& SplashAnimator() const {
        return *Object("Canvas/Splash").GetComponent<engine::Animator>();
    }
    std::string SplashSprite() const {
        return Object("Canvas/Splash").GetComponent<engine::Image>()->sprite;
    }
    bool Press(const std::string& button) const {
        // Goes through the button's onClick list, so a press also checks the component, operation
        // and target named in the scene data.
        return Object("Canvas/PrivacyPanel/" + button).GetComponent<engine::Button>()->Click();
    }
    std::string SceneName() const { return e->activeScene()->name(); }

    // Runs frames of 50 ms until `seconds` of scaled time have passed since the start.
    void RunUntil(double seconds) {
        while (e->clocks().time() < seconds - 1e-6) e->Frame(0.05);
    }
    // Measures from the present clock, so calls add up: RunFor(9.9) and then RunFor(0.2) end about
    // 10.1 s after the first began. The small tolerance in RunUntil keeps rounding in the summed
    // 0.05 steps from costing an extra frame.
    void RunFor(double seconds) { RunUntil(e->clocks().time() + seconds); }

    size_t Errors() const {
        size_t n = 0;
        // The comparison adds 1 for an error line and 0 for others.
        for (const auto& line : e->log().Lines()) n += line.level == engine::LogLevel::Error;
        return n;
    }

    test_helpers::TempDir dir;
    std::unique_ptr<engine::Engine> e;
    std::vector<std::string> opened;
};

TEST_F(StartScreenTest, ConsentGivenEarlierSkipsThePanelAndOpensTheMenuTenSecondsLater) {
    StartGame(1);
    EXPECT_EQ(StartImagecontroller::firstcount, 1);
    EXPECT_FALSE(Object("Canvas/PrivacyPanel").activeSelf());
    EXPECT_TRUE(Object("Canvas/Splash").activeSelf());
    EXPECT_TRUE(SplashAnimator().GetBool("Burn"));
    EXPECT_TRUE(SplashAnimator().GetTrigger("fadeout"));

    // Checks on both sides of the two-second mark, 0.1 s away, which is two frames of slack for
    // rounding.
    RunUntil(1.9);
    EXPECT_EQ(SplashSprite(), "sprites/splash_company.png");
    RunUntil(2.1);  // where the splash animation reaches its second picture
    EXPECT_EQ(SplashSprite(), "sprites/splash_game.png");
    EXPECT_TRUE(Controller()->IsInvoking("gameimagefadein"));

    // Two seconds to the second picture plus eight to the menu puts the change at 10 s.
    RunUntil(9.9);  // 8 s after the second picture, not before
    EXPECT_EQ(SceneName(), "StartScreen");
    RunUntil(10.1);
    EXPECT_EQ(SceneName(), "VRO_MainMenu");
    EXPECT_EQ(e->activeScene()->buildIndex(), 1);
    EXPECT_EQ(Errors(), 0u) << "every delayed call and animator parameter was found";
}

TEST_F(StartScreenTest, FirstRunWaitsOnThePrivacyPanelUntilThePlayerAgrees) {
    StartGame(std::nullopt);
    EXPECT_TRUE(Object("Canvas/PrivacyPanel").activeSelf());
    EXPECT_FALSE(Object("Canvas/Splash").activeSelf());
    EXPECT_FALSE(SplashAnimator().GetBool("Burn"));
    // Three times the length of the whole automatic sequence, so a timer started without consent
    // would have reached the menu by now.
    RunFor(30.0);
    EXPECT_EQ(SceneName(), "StartScreen");
    EXPECT_FALSE(e->store().HasKey(keys::GDPRConsentAd));

    // Agreeing stores 1 and starts the same ten-second sequence. The clock already stands at 30 s,
    // so the waits below are relative.
    ASSERT_TRUE(Press("AgreeButton"));
    EXPECT_EQ(e->store().GetInt(keys::GDPRConsentAd), 1);
    EXPECT_FALSE(Object("Canvas/PrivacyPanel").activeSelf());
    EXPECT_TRUE(Object("Canvas/Splash").activeSelf());
    EXPECT_TRUE(SplashAnimator().GetBool("Burn"));
    EXPECT_TRUE(SplashAnimator().GetTrigger("fadeout"));
    RunFor(9.9);
    EXPECT_EQ(SceneName(), "StartScreen");
    RunFor(0.2);
    EXPECT_EQ(SceneName(), "VRO_MainMenu");
}

TEST_F(StartScreenTest, TheMenuFollowsEightSecondsAfterTheSecondPicture) {
    StartGame(0);  // a stored 0 is a first run too: nothing runs by itself
    RunFor(5.0);
    // Called directly to leave out the two-second delay; the eight seconds count from this call,
    // at 5 s, and not from the scene's start.
    Controller()->load_gameimage();
    EXPECT_EQ(SplashSprite(), "sprites/splash_game.png");
    RunFor(7.9);
    EXPECT_EQ(SceneName(), "StartScreen");
    RunFor(0.2);
    EXPECT_EQ(SceneName(), "VRO_MainMenu");
}

TEST_F(StartScreenTest, EitherFadeInOpensTheSceneAtBuildIndexOne) {
    for (const char* operation : {"gameimagefadein", "companyimagefadein"}) {
        SCOPED_TRACE(operation);
        // The first round leaves the counter raised. Clearing it makes the second load count as a
        // fresh start in the same engine.
        StartImagecontroller::firstcount = 0;
        StartGame(std::nullopt);
        // By name, as the splash animation's events and the scene data call it.
        const auto* type = engine::TypeRegistry::Global().Find("StartImagecontroller");
        ASSERT_NE(type, nullptr);
        ASSERT_NE(type->FindOperation(operation), nullptr);
        type->FindOperation(operation)->Call(*Controller(), nullptr);
        // The scene is checked after one more frame, which gives the requested change time to take
        // place.
        e->Frame(0.05);
        EXPECT_EQ(SceneName(), "VRO_MainMenu");
    }
}

TEST_F(StartScreenTest, TheFirstSceneDoesItsWorkOncePerProcess) {
    StartGame(1);
    RunUntil(10.1);
    ASSERT_EQ(SceneName(), "VRO_MainMenu");

    // Back on the start screen in the same process: the panel stays as the scene shows it and
    // nothing moves on, consent or not.
    ASSERT_TRUE(e->LoadSceneNow(0));
    EXPECT_TRUE(Object("Canvas/PrivacyPanel").activeSelf());
    EXPECT_FALSE(Object("Canvas/Splash").activeSelf());
    // Longer than the ten seconds the sequence takes when it does run.
    RunFor(15.0);
    EXPECT_EQ(SceneName(), "StartScreen");
    EXPECT_FALSE(Controller()->IsInvoking("load_gameimage"));
}

TEST_F(StartScreenTest, PrivacyPolicyOpensTheConfiguredLinkAndNothingElse) {
    struct Case {
        const char* name;
        nlohmann::json link;  // "/links/privacyPolicy", null for absent
        std::vector<std::string> opened;
        size_t errors;
    };
    // The order matters for the second case: null has to undo the link that the first one merged
    // in, or the same page would open again.
    const Case cases[] = {
        {"a web page", "https://example.com/privacy", {"https://example.com/privacy"}, 0},
        {"not set", nullptr, {}, 1},
        {"not a web link", "file:///etc/passwd", {}, 1},
        {"a command in disguise", "https://x.example; rm -rf ~", {}, 1},
    };
    StartGame(std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One engine serves all the cases, so the list is emptied here and errors are counted as a
        // difference from `before`.
        opened.clear();
        e->settings().Merge({{"links", {{"privacyPolicy", c.link}}}});
        const size_t before = Errors();
        ASSERT_TRUE(Press("PrivacyPolicyButton"));
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(Errors() - before, c.errors);
    }
    EXPECT_TRUE(Object("Canvas/PrivacyPanel").activeSelf()) << "the panel still waits";
    EXPECT_FALSE(e->store().HasKey(keys::GDPRConsentAd));
}

TEST_F(StartScreenTest, CloseQuitsTheGame) {
    StartGame(std::nullopt);
    EXPECT_FALSE(e->quitRequested());
    ASSERT_TRUE(Press("CloseButton"));
    // Closing raises a request flag that the engine's owner reads, so the test process itself
    // carries on and can check it.
    EXPECT_TRUE(e->quitRequested());
    EXPECT_FALSE(e->store().HasKey(keys::GDPRConsentAd));
}

}  // namespace
