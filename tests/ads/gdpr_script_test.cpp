/*
 * Puts a GDPRScript on an object in an otherwise empty scene and checks what it leaves behind: log
 * lines, the stored consent value and the requests the consent SDK received. The fixture builds an
 * engine with its own store, and the "consent" settings decide how the SDK answers. A test merges
 * those settings first, then creates the script, then runs frames so the answers can arrive.
 * Expected logs are put together from small named pieces in the order the consent steps run.
 */
#include "ads/gdpr_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/store_keys.h"
#include "helpers/temp_dir.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/store/progress_store.h"

namespace {

using engine::LogLevel;

struct Line {
    LogLevel level;
    std::string text;
    // Compares level as well as text, so the right words logged at the wrong level still fail a
    // test.
    bool operator==(const Line&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Line.
// Failures then show readable log lines instead of raw bytes.
void PrintTo(const Line& l, std::ostream* os) {
    *os << engine::ToString(l.level) << " \"" << l.text << "\"";
}

Line Info(std::string text) {
    return {LogLevel::Info, std::move(text)};
}
Line Error(std::string text) {
    return {LogLevel::Error, std::move(text)};
}

// The lines of one pass that loads a form and finds `status` afterwards.
std::vector<Line> LoadedWith(const std::vector<Line>& afterwards) {
    std::vector<Line> lines{Info("OnLoading call ConsentForm"), Info("OnLoadConsentForm run")};
    lines.insert(lines.end(), afterwards.begin(), afterwards.end());
    return lines;
}
// The left side is taken by value, so chains such as kUpdated + LoadedWith(kShown) extend a copy
// and leave the shared constants alone.
std::vector<Line> operator+(std::vector<Line> a, const std::vector<Line>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Line> kUpdated{Info("Call ConsentInfoUpdate"), Info("OnConsentInfoUpdated run")};
const std::vector<Line> kShown{Info("OnShowForm run")};
const std::vector<Line> kObtained{Info(" Consent Obtained ///")};

// An engine with a progress store and the consent SDK answering on the next frame.
class GDPRScriptTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeEngine(true); }

    void MakeEngine(bool withSdk) {
        // The old engine goes before its successor is built. From here until they are set again
        // below, sdk and scene point into a destroyed engine.
        e.reset();
        // A data folder per engine, so each starts with an empty store.
        const auto data = dir.path() / std::to_string(engines++);
        std::filesystem::create_directories(data);
        e = std::make_unique<engine::Engine>(engine::Engine::Options{
            .dataDir = data, .assetsDir = {}, .seed = 0, .openStore = true});
        // Null without the SDK, so tests that read sdk need an engine made with true.
        sdk = withSdk ? &e->AddService<engine::ConsentSdk>(*e) : nullptr;
        e->settings().Merge(
            {{"consent",
              {{"latencySeconds", 0.0}, {"testDeviceId", "00112233445566778899AABBCCDDEEFF"}}}});
        scene = &e->CreateEmptyScene("Start");
    }

    GDPRScript& Create() {
        // Taken before the component is added, because the script already logs while it is being
        // created. Lines from engine start-up stay below this index.
        firstLine = e->log().Lines().size();
        return scene->CreateObject("GDPR").AddComponent<GDPRScript>();
    }

    void Frames(int n) {
        // Sixty frames make one simulated second.
        for (int i = 0; i < n; ++i) e->Frame(1.0 / 60);
    }

    // The engine log since the script was created.
    std::vector<Line> Lines() const {
        std::vector<Line> out;
        const auto all = e->log().Lines();
        for (size_t i = firstLine; i < all.size(); ++i) out.push_back({all[i].level, all[i].text});
        return out;
    }

    // Declared before the engine, so it is destroyed after it and the folder outlives the open
    // store.
    test_helpers::TempDir dir;
    std::unique_ptr<engine::Engine> e;
    engine::ConsentSdk* sdk = nullptr;
    engine::Scene* scene = nullptr;
    size_t firstLine = 0;
    // Names the data folders: SetUp takes "0", and the nine cases of the table test take "1" to
    // "9".
    int engines = 0;
};

TEST_F(GDPRScriptTest, RunsTheConsentStepsWhenCreated) {
    struct Case {
        const char* name;
        nlohmann::json consent;
        std::vector<Line> lines;
        bool stored;  // "GDPRConsentAd" = 1 written
        int formsShown;
    };
    // Two dismissals mean three forms shown: two update lines, three passes of three lines, then
    // three lines for the pass that finds consent, 14 in all.
    const Case cases[] = {
        {"obtained", {{"status", "obtained"}}, kUpdated + LoadedWith(kObtained), true, 0},
        {"not required leaves the store alone",
         {{"status", "notRequired"}},
         kUpdated + LoadedWith({}),
         false,
         0},
        {"unknown leaves the store alone",
         {{"status", "unknown"}},
         kUpdated + LoadedWith({}),
         false,
         0},
        {"required: shown once, the player agrees",
         {{"status", "required"}},
         kUpdated + LoadedWith(kShown) + LoadedWith(kObtained),
         true,
         1},
        {"required: shown again after each dismissal until the status changes",
         {{"status", "required"}, {"closesBeforeChoice", 2}},
         kUpdated + LoadedWith(kShown) + LoadedWith(kShown) + LoadedWith(kShown) +
             LoadedWith(kObtained),
         true,
         3},
        {"no form available", {{"formAvailable", false}}, kUpdated, false, 0},
        {"update fails",
         {{"updateError", "No network connection."}},
         {Info("Call ConsentInfoUpdate"), Info("Error On OnConsentInfoUpdated"),
          Info("No network connection."), Error("No network connection.")},
         false,
         0},
        {"load fails",
         {{"loadError", "Form unavailable."}},
         kUpdated + std::vector<Line>{Info("OnLoading call ConsentForm"),
                                      Info("Error On OnLoadConsentForm"),
                                      Error("Form unavailable.")},
         false,
         0},
        {"show fails",
         {{"showError", "Cannot show."}},
         kUpdated + LoadedWith({Info("Error On OnShowForm"), Error("Cannot show.")}),
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEngine(true);
        e->settings().Merge({{"consent", c.consent}});
        GDPRScript& script = Create();
        Frames(60);
        EXPECT_EQ(Lines(), c.lines);
        // The default of -1 tells a key that was not written from a stored 0.
        EXPECT_EQ(e->store().GetInt(keys::GDPRConsentAd, -1), c.stored ? 1 : -1);
        EXPECT_EQ(sdk->formsShown(), c.formsShown);
        EXPECT_EQ(sdk->pendingCount(), 0u) << "the sequence has ended";
        // The script holds a form exactly when loading succeeded. Index 3 follows the two update
        // lines and "OnLoading call ConsentForm"; the size check covers the case without a form,
        // which logs just two lines.
        EXPECT_EQ(static_cast<bool>(script._consentForm),
                  c.lines.size() > 3 && c.lines[3] == Info("OnLoadConsentForm run"));
    }
}

TEST_F(GDPRScriptTest, AsksAsIfInTheEeaOnTheConfiguredTestDevice) {
    Create();
    // No frame has run yet: the request goes out during creation. The assertion guards the
    // dereference that follows.
    ASSERT_TRUE(sdk->lastRequest());
    const engine::ConsentRequestParameters& request = *sdk->lastRequest();
    EXPECT_EQ(request.debugSettings.debugGeography, engine::DebugGeography::EEA);
    EXPECT_EQ(request.debugSettings.testDeviceHashedIds,
              std::vector<std::string>{"00112233445566778899AABBCCDDEEFF"});
    EXPECT_FALSE(request.tagForUnderAgeOfConsent);
}

TEST_F(GDPRScriptTest, WithoutTheSdkItSaysSoOnceAndStops) {
    MakeEngine(false);
    Create();
    Frames(10);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_FALSE(e->store().HasKey(keys::GDPRConsentAd));
}

TEST_F(GDPRScriptTest, AnswersAfterTheScriptIsGoneReachNothing) {
    // Half a second is 30 frames, so the object is destroyed while the answer is still on its way.
    // The 120 frames then run well past its arrival.
    e->settings().Merge({{"consent", {{"latencySeconds", 0.5}}}});
    GDPRScript& script = Create();
    e->Destroy(script.gameObject());
    Frames(120);
    EXPECT_EQ(Lines(), std::vector<Line>{Info("Call ConsentInfoUpdate")});
    EXPECT_EQ(sdk->pendingCount(), 0u);
}

}  // namespace
