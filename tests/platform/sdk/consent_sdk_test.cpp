/*
 * Tests ConsentSdk, which answers requests through callbacks that run on the main thread inside
 * Engine::Frame once a configurable latency has passed. The calls build on each other: an update
 * learns the status and whether a form exists, then a form is loaded, then it is shown, and
 * closing it may change the status. Tests steer the outcome through the "consent" settings,
 * advance frames by hand and read what the callbacks stored. With a data folder, the player's
 * answer is kept in consent.json, and successive engines on the same folder stand for successive
 * runs of the game.
 */
#include "platform/sdk/consent_sdk.h"

#include <gtest/gtest.h>

#include "helpers/temp_dir.h"
#include "platform/config/settings.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

size_t CountErrors(const Log& log) {
    size_t n = 0;
    for (const LogLine& line : log.Lines()) n += line.level == LogLevel::Error;
    return n;
}

// What one callback delivered, and when.
struct Answer {
    bool called = false;
    // Counted besides called, so that an answer delivered twice is noticed.
    int calls = 0;
    // Empty when the request succeeded.
    std::optional<FormError> error;
    std::shared_ptr<ConsentForm> form;
    std::thread::id thread;
    // The engine's frame count at the moment of delivery, not of the request.
    std::uint64_t frame = 0;
};

class ConsentSdkTest : public ::testing::Test {
  protected:
    ConsentSdkTest() : sdk(e.AddService<ConsentSdk>(e)) {
        // Merged after the service was made, so it takes effect only because the SDK reads the
        // latency later than its construction. With 0, an answer arrives within two frames.
        e.settings().Merge({{"consent", {{"latencySeconds", 0.0}}}});
    }

    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) e.Frame(dt);
    }

    // The callback keeps a reference to the Answer, which must stay alive until the answer has
    // come or has been dropped.
    ConsentCallback Into(Answer& a) {
        return [this, &a](std::optional<FormError> error) {
            a.called = true;
            ++a.calls;
            a.error = std::move(error);
            a.thread = std::this_thread::get_id();
            a.frame = e.frameCount();
        };
    }
    ConsentFormCallback FormInto(Answer& a) {
        return [this, &a](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
            a.called = true;
            ++a.calls;
            a.form = std::move(form);
            a.error = std::move(error);
            a.frame = e.frameCount();
        };
    }

    // Runs an update to its answer.
    Answer Update() {
        Answer a;
        sdk.RequestConsentInfoUpdate({}, Into(a));
        // Two frames are enough only at zero latency: the first posts the answer, the second runs
        // it. A test that raises the latency has to run its own frames.
        Frames(2);
        EXPECT_TRUE(a.called);
        return a;
    }
    // Needs an update that found a form beforehand; without one, the load answers with an error
    // and no form.
    std::shared_ptr<ConsentForm> LoadForm() {
        Answer a;
        sdk.LoadConsentForm(FormInto(a));
        Frames(2);
        EXPECT_TRUE(a.called);
        EXPECT_FALSE(a.error);
        return a.form;
    }

    // Declared before sdk, which refers to a service inside it.
    Engine e{{}};
    ConsentSdk& sdk;
};

TEST_F(ConsentSdkTest, AnswersOnTheMainThreadAfterTheLatencyOfRealTime) {
    e.settings().Merge({{"consent", {{"latencySeconds", 0.5}}}});
    e.clocks().SetTimeScale(0.0f);  // a frozen game still hears the SDK
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(sdk.IsConsentFormAvailable());

    Answer a;
    sdk.RequestConsentInfoUpdate({}, Into(a));
    EXPECT_FALSE(a.called) << "never inside the call";
    // Frames of 0.1 s end this loop after the fifth, at about 0.5 s. Even there the answer must
    // still be out, since it is posted in one frame and run in the next.
    while (e.clocks().realtimeSinceStartup() < 0.45) {
        e.Frame(0.1);
        ASSERT_FALSE(a.called) << "at " << e.clocks().realtimeSinceStartup() << " s";
    }
    // The status changes with the answer, not with the request.
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Unknown);
    Frames(2);
    ASSERT_TRUE(a.called);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Required);
    EXPECT_TRUE(sdk.IsConsentFormAvailable());
    // A second of further frames shows that the answer is not repeated.
    Frames(10);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(sdk.pendingCount(), 0u);
}

TEST_F(ConsentSdkTest, ZeroLatencyAnswersOnTheNextFrame) {
    Answer a;
    sdk.RequestConsentInfoUpdate({}, Into(a));
    e.Frame(0.1);
    // The first frame only finds the latency over and posts the answer; the second runs it, hence
    // frame 2 below.
    EXPECT_FALSE(a.called);
    e.Frame(0.1);
    EXPECT_TRUE(a.called);
    EXPECT_EQ(a.frame, 2u);
}

TEST_F(ConsentSdkTest, SettingsDecideWhatAnUpdateReports) {
    struct Case {
        const char* name;
        nlohmann::json consent;
        ConsentStatus status;
        bool formAvailable;
        const char* error;  // the update's error message, or null
        size_t logErrors;   // engine-log errors for broken settings
    };
    // Broken settings cost one log error each and fall back to their defaults, and status words
    // are case-sensitive. A failed update leaves the status Unknown and no form, even though the
    // settings say "obtained".
    const Case cases[] = {
        {"defaults", nlohmann::json::object(), ConsentStatus::Required, true, nullptr, 0},
        {"unknown", {{"status", "unknown"}}, ConsentStatus::Unknown, true, nullptr, 0},
        {"not required",
         {{"status", "notRequired"}, {"formAvailable", false}},
         ConsentStatus::NotRequired,
         false,
         nullptr,
         0},
        {"obtained", {{"status", "obtained"}}, ConsentStatus::Obtained, true, nullptr, 0},
        {"update fails, nothing learnt",
         {{"status", "obtained"}, {"updateError", "No network connection."}},
         ConsentStatus::Unknown,
         false,
         "No network connection.",
         0},
        {"a status of the wrong kind", {{"status", 3}}, ConsentStatus::Required, true, nullptr, 1},
        {"a misspelt status", {{"status", "Obtained"}}, ConsentStatus::Required, true, nullptr, 1},
        {"a negative latency and an error that is no message",
         {{"latencySeconds", -1}, {"updateError", true}},
         ConsentStatus::Required,
         true,
         nullptr,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so neither a learnt status nor logged errors carry over and
        // the error count can be compared directly.
        Engine fresh({});
        ConsentSdk& s = fresh.AddService<ConsentSdk>(fresh);
        nlohmann::json consent = c.consent;
        // Filled in only where the case has none, so that the latency of -1 reaches the SDK.
        if (!consent.contains("latencySeconds")) consent["latencySeconds"] = 0.0;
        fresh.settings().Merge({{"consent", consent}});

        Answer a;
        s.RequestConsentInfoUpdate({}, [&](std::optional<FormError> error) {
            a.called = true;
            a.error = std::move(error);
        });
        // The default latency is half a second; broken latencies fall back to it.
        for (int i = 0; i < 8; ++i) fresh.Frame(0.1);
        ASSERT_TRUE(a.called);
        EXPECT_EQ(s.consentStatus(), c.status) << ToString(s.consentStatus());
        EXPECT_EQ(s.IsConsentFormAvailable(), c.formAvailable);
        if (c.error) {
            ASSERT_TRUE(a.error);
            EXPECT_EQ(a.error->message, c.error);
        } else {
            EXPECT_FALSE(a.error);
        }
        EXPECT_EQ(CountErrors(fresh.log()), c.logErrors);
    }
}

TEST_F(ConsentSdkTest, AgreeingOnAFormObtainsConsentAndLaterUpdatesKeepIt) {
    Update();
    std::shared_ptr<ConsentForm> form = LoadForm();
    ASSERT_TRUE(form);

    Answer shown;
    form->Show(Into(shown));
    // Counted as soon as Show is called, whereas the status waits until the form closes.
    EXPECT_EQ(sdk.formsShown(), 1);
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Required) << "not before the player closes it";
    Frames(2);
    ASSERT_TRUE(shown.called);
    EXPECT_FALSE(shown.error);
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Obtained);

    // The device remembers the answer, whatever the settings say it reports.
    Update();
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Obtained);

    // A form is good for one showing.
    Answer again;
    form->Show(Into(again));
    Frames(2);
    ASSERT_TRUE(again.error);
    // The second showing is refused through the callback like any other answer, and formsShown
    // stays at 1.
    EXPECT_EQ(again.error->code, FormErrorCode::InvalidOperation);
    EXPECT_EQ(sdk.formsShown(), 1);
}

TEST_F(ConsentSdkTest, ThePlayerMayCloseTheFormBeforeChoosing) {
    struct Case {
        const char* choice;
        int closesBeforeChoice;
        std::vector<ConsentStatus> afterEachShow;
    };
    // With two closes before the choice, shows 1 and 2 leave the status Required and show 3
    // obtains consent; show 4 proves that a form can still be loaded and shown afterwards. The
    // "close" player never chooses, so the status never moves.
    const Case cases[] = {
        {"agree",
         2,
         {ConsentStatus::Required, ConsentStatus::Required, ConsentStatus::Obtained,
          ConsentStatus::Obtained}},
        {"close", 0, {ConsentStatus::Required, ConsentStatus::Required, ConsentStatus::Required}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Engine fresh({});
        ConsentSdk& s = fresh.AddService<ConsentSdk>(fresh);
        fresh.settings().Merge({{"consent",
                                 {{"latencySeconds", 0.0},
                                  {"playerChoice", c.choice},
                                  {"closesBeforeChoice", c.closesBeforeChoice}}}});
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) fresh.Frame(0.1);
        };
        s.RequestConsentInfoUpdate({}, nullptr);
        frames(2);
        // Loads a new form on each round, because one form can be shown only once.
        for (size_t i = 0; i < c.afterEachShow.size(); ++i) {
            std::shared_ptr<ConsentForm> form;
            s.LoadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) {
                form = std::move(f);
            });
            frames(2);
            ASSERT_TRUE(form);
            bool dismissed = false;
            form->Show([&](std::optional<FormError> error) {
                EXPECT_FALSE(error);
                dismissed = true;
            });
            frames(2);
            EXPECT_TRUE(dismissed);
            EXPECT_EQ(s.consentStatus(), c.afterEachShow[i]) << "after show " << i + 1;
        }
        EXPECT_EQ(s.formsShown(), static_cast<int>(c.afterEachShow.size()));
    }
}

// A device's consent SDK on a data folder: each run is a fresh engine on the same folder.
class RememberedConsentTest : public ::testing::Test {
  protected:
    struct Run {
        explicit Run(const std::filesystem::path& dir)
            : e(Engine::Options{dir, {}, 0, false}), sdk(e.AddService<ConsentSdk>(e)) {
            // The choice "wait" leaves a shown form open until AnswerForm is called.
            e.settings().Merge({{"consent", {{"latencySeconds", 0.0}, {"playerChoice", "wait"}}}});
        }
        void Frames(int n) {
            for (int i = 0; i < n; ++i) e.Frame(0.1);
        }
        // An update, and the form shown if one is needed; returns whether it waits.
        bool UpdateAndShow(int* dismissals) {
            sdk.RequestConsentInfoUpdate({}, nullptr);
            Frames(2);
            // Consent already given or not needed: no form is loaded and the dismissal count stays
            // as it was.
            if (sdk.consentStatus() != ConsentStatus::Required) return false;
            std::shared_ptr<ConsentForm> form;
            sdk.LoadConsentForm(
                [&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
            Frames(2);
            // The local form pointer goes away when this method returns, yet a later AnswerForm
            // must still reach this callback. The int behind dismissals has to outlive the run.
            form->Show([dismissals](std::optional<FormError> error) {
                EXPECT_FALSE(error);
                ++*dismissals;
            });
            // One frame more than an answer needs, so a form that closed by itself would show up
            // in the count.
            Frames(3);
            return sdk.formWaiting();
        }
        Engine e;
        ConsentSdk& sdk;
    };
    test_helpers::TempDir dir;
};

TEST_F(RememberedConsentTest, AFormWaitsForThePlayerWhoseAnswerOutlivesTheRun) {
    struct Case {
        ConsentChoice choice;
        ConsentStatus after;
        bool personalised;
        bool askedAgainNextRun;
    };
    // Refusing also counts as Obtained, so the status alone does not tell whether ads may be
    // personalised. Closing decides nothing, which is why the next run asks again.
    for (const Case c : {Case{ConsentChoice::Consent, ConsentStatus::Obtained, true, false},
                         Case{ConsentChoice::DoNotConsent, ConsentStatus::Obtained, false, false},
                         Case{ConsentChoice::Close, ConsentStatus::Required, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        // Each case begins like a device that was never asked; removing a file that isn't there is
        // no error.
        std::filesystem::remove(dir.path() / "consent.json");
        int dismissals = 0;
        {
            // Lives in its own block, so that the first engine is gone before the second one opens
            // the same folder.
            Run first(dir.path());
            ASSERT_TRUE(first.UpdateAndShow(&dismissals));
            EXPECT_EQ(dismissals, 0) << "the form stays until the player answers";
            // An unanswered form must not count as agreement.
            EXPECT_FALSE(first.sdk.canRequestPersonalizedAds());
            EXPECT_TRUE(first.sdk.AnswerForm(c.choice));
            EXPECT_FALSE(first.sdk.formWaiting());
            EXPECT_EQ(dismissals, 0) << "never inside the call";
            first.Frames(2);
            EXPECT_EQ(dismissals, 1);
            EXPECT_EQ(first.sdk.consentStatus(), c.after);
            EXPECT_EQ(first.sdk.canRequestPersonalizedAds(), c.personalised);
            EXPECT_FALSE(first.sdk.AnswerForm(c.choice)) << "nothing is waiting any more";
        }
        Run second(dir.path());
        // Returns true only when the form is open again, as it is after Close; a remembered answer
        // skips it.
        EXPECT_EQ(second.UpdateAndShow(&dismissals), c.askedAgainNextRun);
        EXPECT_EQ(second.sdk.consentStatus(),
                  c.askedAgainNextRun ? ConsentStatus::Required : ConsentStatus::Obtained);
        EXPECT_EQ(second.sdk.canRequestPersonalizedAds(), c.personalised);
        // Forgetting the answer asks again, in this run and the next.
        second.sdk.Reset();
        // Reset must take away the file as well as the status in memory, or the next run would
        // read the old answer back.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "consent.json"));
    }
}

TEST_F(RememberedConsentTest, ADamagedAnswerIsReportedAndThePlayerAskedAgain) {
    // JSON cut off in the middle, valid JSON that is not an object, an unknown status word, and an
    // empty file.
    for (const char* content : {"{\"status\": \"obtained\"", "[]",
                                "{\"status\": \"maybe\", "
                                "\"personalised\": true}",
                                ""}) {
        SCOPED_TRACE(content);
        { std::ofstream(dir.path() / "consent.json") << content; }
        Run run(dir.path());
        // No frame has run yet, so the file is read while the service is being added, and each
        // kind of damage gives exactly one error.
        EXPECT_EQ(CountErrors(run.e.log()), 1u);
        int dismissals = 0;
        EXPECT_TRUE(run.UpdateAndShow(&dismissals));
        EXPECT_TRUE(run.sdk.AnswerForm(ConsentChoice::Consent));
        run.Frames(2);
        EXPECT_EQ(run.sdk.consentStatus(), ConsentStatus::Obtained);
    }
    Run after(dir.path());  // the last answer replaced the damaged file
    EXPECT_EQ(CountErrors(after.e.log()), 0u);
}

TEST_F(ConsentSdkTest, FormsFailToLoadOrShowAsConfigured) {
    // Nothing to load before an update has found a form.
    Answer early;
    // A call that comes too early is still answered through the callback, with InvalidOperation
    // and no form.
    sdk.LoadConsentForm(FormInto(early));
    Frames(2);
    ASSERT_TRUE(early.error);
    EXPECT_EQ(early.error->code, FormErrorCode::InvalidOperation);
    EXPECT_FALSE(early.form);

    Update();
    e.settings().Merge({{"consent", {{"loadError", "Form unavailable."}}}});
    Answer failed;
    sdk.LoadConsentForm(FormInto(failed));
    Frames(2);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->message, "Form unavailable.");
    EXPECT_FALSE(failed.form);

    // The null switches the load error off again, so that the form loads and only showing it
    // fails.
    e.settings().Merge({{"consent", {{"loadError", nullptr}, {"showError", "Cannot show."}}}});
    std::shared_ptr<ConsentForm> form = LoadForm();
    ASSERT_TRUE(form);
    Answer shown;
    form->Show(Into(shown));
    Frames(2);
    ASSERT_TRUE(shown.error);
    EXPECT_EQ(shown.error->message, "Cannot show.");
    // A form that could not be shown changes neither the status nor the count of forms shown.
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Required);
    EXPECT_EQ(sdk.formsShown(), 0);
}

TEST_F(ConsentSdkTest, KeepsTheRequestAndLeavesOutMalformedTestDevices) {
    ConsentRequestParameters request;
    request.debugSettings.debugGeography = DebugGeography::EEA;
    // The first id has 32 hexadecimal digits in mixed case and is kept. "1234" is too short, and
    // the third has the right length but ends in Z; each of those costs one error.
    request.debugSettings.testDeviceHashedIds = {"0123456789abcdefABCDEF0123456789", "1234",
                                                 "0123456789abcdefABCDEF012345678Z"};
    request.tagForUnderAgeOfConsent = true;
    sdk.RequestConsentInfoUpdate(request, nullptr);
    // No frame has run, so the request is stored during the call itself. The null callback shows
    // that a caller may ask without wanting an answer.
    ASSERT_TRUE(sdk.lastRequest());
    EXPECT_EQ(sdk.lastRequest()->debugSettings.debugGeography, DebugGeography::EEA);
    EXPECT_EQ(sdk.lastRequest()->debugSettings.testDeviceHashedIds,
              std::vector<std::string>{"0123456789abcdefABCDEF0123456789"});
    EXPECT_TRUE(sdk.lastRequest()->tagForUnderAgeOfConsent);
    EXPECT_EQ(CountErrors(e.log()), 2u);
    EXPECT_TRUE(e.log().Contains(
        LogLevel::Error,
        "consent: test-device id '1234' is not 32 hexadecimal digits and is left out"));
}

TEST_F(ConsentSdkTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    sdk.RequestConsentInfoUpdate(
        {}, [](std::optional<FormError>) { throw std::runtime_error("boom"); });
    Frames(2);
    EXPECT_TRUE(e.log().Contains(LogLevel::Error,
                                 "consent: consent-information update callback failed: boom"));
    // The update's result stands although its callback threw.
    EXPECT_EQ(sdk.consentStatus(), ConsentStatus::Required);
}

TEST(ConsentSdkShutdown, DropsWhatIsPendingAndFormsOutliveTheSdkSafely) {
    std::shared_ptr<ConsentForm> form;
    bool late = false;
    {
        Engine e({});
        ConsentSdk& sdk = e.AddService<ConsentSdk>(e);
        e.settings().Merge({{"consent", {{"latencySeconds", 0.0}}}});
        sdk.RequestConsentInfoUpdate({}, nullptr);
        for (int i = 0; i < 2; ++i) e.Frame(0.1);
        sdk.LoadConsentForm(
            [&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = std::move(f); });
        for (int i = 0; i < 2; ++i) e.Frame(0.1);
        ASSERT_TRUE(form);

        // Asked while the engine still runs, so that an answer is under way when the SDK shuts
        // down.
        sdk.RequestConsentInfoUpdate({}, [&](std::optional<FormError>) { late = true; });
        e.Frame(0.1);  // the answer is posted to the dispatcher, not yet run
        sdk.Shutdown();
        // Gives the dispatcher its chance to run the posted answer, which must have been cancelled
        // by Shutdown.
        e.Frame(0.1);
        EXPECT_FALSE(late);
        EXPECT_EQ(sdk.pendingCount(), 0u);
    }
    // The engine and the SDK are both destroyed by now. Show must do without them and leave the
    // callback uncalled.
    form->Show([&](std::optional<FormError>) { late = true; });  // nothing left to answer
    EXPECT_FALSE(late);
}

TEST(ConsentStatusNames, AreTheEnumeratorNamesAndTheSdkNumbers) {
    EXPECT_STREQ(ToString(ConsentStatus::Unknown), "Unknown");
    EXPECT_STREQ(ToString(ConsentStatus::NotRequired), "NotRequired");
    EXPECT_STREQ(ToString(ConsentStatus::Required), "Required");
    EXPECT_STREQ(ToString(ConsentStatus::Obtained), "Obtained");
    // The numeric values are pinned too, so reordering the enumerators or inserting one between
    // them fails here.
    EXPECT_EQ(static_cast<int>(ConsentStatus::Unknown), 0);
    EXPECT_EQ(static_cast<int>(ConsentStatus::NotRequired), 1);
    EXPECT_EQ(static_cast<int>(ConsentStatus::Required), 2);
    EXPECT_EQ(static_cast<int>(ConsentStatus::Obtained), 3);
}

}  // namespace
}  // namespace engine
