/*
 * Drives a MobileAdsSdk inside an Engine and checks what it answers, when, and on which thread.
 * Settings are merged into the engine before the SDK is added as a service. Time then moves only
 * by calls to Frame, so a latency of 0.3 s is three frames of 0.1 s, with no sleeping. The fixture
 * holds one engine, its SDK and the banner views it loaded; tests that need other settings or a
 * shorter-lived engine build their own. Answers are collected through captured references, so a
 * test must run enough frames for a callback to arrive before it reads the result. The last test
 * adds a second thread that calls the SDK while the frames run.
 */
#include "platform/sdk/mobile_ads_sdk.h"
#include "platform/config/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {
namespace {

// 23 characters long, which the masking test relies on: 19 stars and then the last four
// characters, 9cf1.
constexpr const char* kApplication = "app-7d31-0598-2644-9cf1";
// Unit() indexes this by the numeric value of AdFormat, so the entries must stay in the order of
// the enum, and a format added there needs an entry here or the index runs past the end. The units
// all differ, which lets a test pass the unit of one format to a load of another.
constexpr const char* kUnits[] = {"units/banner/0001", "units/mrec/0002", "units/inter/0003",
                                  "units/reward/0004", "units/open/0005"};

const char* Unit(AdFormat format) {
    return kUnits[static_cast<size_t>(format)];
}

// Keys the units by ToString(f), the same names the settings use for formats, so a loop over
// kAdFormats covers them all.
nlohmann::json TestSettings() {
    nlohmann::json units;
    for (AdFormat f : kAdFormats) units[ToString(f)] = Unit(f);
    return {{"mobileAds", {{"applicationId", kApplication}, {"adUnits", units}}}};
}

// The comparison yields a bool, which adds 1 for an error line and 0 for any other.
size_t CountErrors(const Log& log) {
    size_t n = 0;
    for (const LogLine& line : log.Lines()) n += line.level == LogLevel::Error;
    return n;
}

// What one load answered, and where.
struct LoadAnswer {
    // The callbacks set this last, after the plain fields below. A test that sees it true can
    // therefore read those fields, even when the answer came on another thread.
    std::atomic<bool> called{false};
    std::optional<AdError> error;
    std::thread::id thread;
    // Filled by the full-screen formats; a banner load leaves it null, because the view itself
    // holds the creative.
    std::shared_ptr<FullScreenAd> ad;
};

class MobileAdsSdkTest : public ::testing::Test {
  protected:
    // Start(e) uses the engine while the members are still being constructed, which works because
    // e is declared before sdk.
    MobileAdsSdkTest() : sdk(Start(e)) {}

    // Merges the common settings first and the patch second, so a patch can override them: an
    // applicationId of "" replaces kApplication. Both go in before AddService, so the SDK finds
    // them when it is made. The default patch is a null JSON value and is skipped.
    static MobileAdsSdk& Start(Engine& engine, const nlohmann::json& patch = {}) {
        engine.settings().Merge(TestSettings());
        if (!patch.is_null()) engine.settings().Merge(patch);
        return engine.AddService<MobileAdsSdk>(engine);
    }

    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) e.Frame(dt);
    }

    // Runs an initialisation to its answer.
    InitializationStatus Initialise() {
        InitializationStatus status;
        bool done = false;
        sdk.Initialize([&](const InitializationStatus& s) {
            status = s;
            done = true;
        });
        // Four frames are 0.4 s, one frame more than the default latency of 0.3 s. The handler
        // writes to this function's locals, so the answer has to come before the return.
        Frames(4);
        EXPECT_TRUE(done);
        return status;
    }

    // Starts a load of any format; banners are loaded through a view of their size.
    void StartLoad(AdFormat format, LoadAnswer& answer, const std::string& unit,
                   const AdRequest& request = {}) {
        // Takes the base class FullScreenAd. A shared_ptr to a derived ad converts to it, so this
        // one lambda serves as the callback for three Load functions with different ad types.
        const auto full = [&answer](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
            answer.ad = std::move(ad);
            answer.error = std::move(err);
            answer.thread = std::this_thread::get_id();
            answer.called = true;
        };
        // A banner has no static Load with a callback. Its answer comes through the view's events,
        // which are translated here into the same LoadAnswer the other formats fill.
        switch (format) {
            case AdFormat::Banner:
            case AdFormat::MediumRectangle: {
                auto view = BannerView::Create(sdk, unit,
                                               format == AdFormat::Banner
                                                   ? AdSize::AnchoredAdaptive(AdSize::kFullWidth)
                                                   : AdSize::MediumRectangle(),
                                               AdPosition::Top);
                // Both handlers are added before LoadAd, so no answer can be raised before
                // something listens.
                view->loaded.Add([&answer] {
                    answer.thread = std::this_thread::get_id();
                    answer.called = true;
                });
                view->failedToLoad.Add([&answer](const AdError& err) {
                    answer.error = err;
                    answer.thread = std::this_thread::get_id();
                    answer.called = true;
                });
                view->LoadAd(request);
                // Shares ownership with the fixture, so the view outlives this call while its load
                // is still under way.
                banners.push_back(view);
                break;
            }
            case AdFormat::Interstitial:
                InterstitialAd::Load(sdk, unit, request, full);
                break;
            case AdFormat::Rewarded:
                RewardedAd::Load(sdk, unit, request, full);
                break;
            case AdFormat::AppOpen:
                AppOpenAd::Load(sdk, unit, request, full);
                break;
        }
    }
    // Loads one ad of `format` from its own unit and returns the error it answered, if any.
    std::optional<AdError> LoadError(AdFormat format) {
        // The answer lives on this stack frame, and the four frames below (0.4 s) outlast the
        // default latency. A test that raises the latency has to call StartLoad and count its own
        // frames instead.
        LoadAnswer answer;
        StartLoad(format, answer, Unit(format));
        Frames(4);
        EXPECT_TRUE(answer.called) << ToString(format);
        return answer.error;
    }

    // The order of these members matters. The engine is constructed first because sdk refers to a
    // service it owns, and the views are declared last so that they are released before the engine
    // goes.
    Engine e{{}};
    MobileAdsSdk& sdk;
    std::vector<std::shared_ptr<BannerView>> banners;
};

// ---------------------------------------------------------------- initialisation

TEST_F(MobileAdsSdkTest, InitialisationReportsEveryAdapterAndWhetherTheSdkIsReady) {
    struct Case {
        const char* name;
        nlohmann::json mobileAds;
        std::map<std::string, AdapterState> adapters;
        bool initialized;
        // Counts error lines in the engine's log. An empty application identifier is reported as
        // one error, while an adapter that is merely not ready logs none.
        size_t logErrors;
    };
    // The expected `initialized` follows the MobileAds adapter alone: in the last case
    // HouseNetwork is Ready, yet the SDK as a whole is not initialised.
    const Case cases[] = {
        {"defaults", nlohmann::json::object(), {{"MobileAds", AdapterState::Ready}}, true, 0},
        {"adapter not ready",
         {{"adapterReady", false}},
         {{"MobileAds", AdapterState::NotReady}},
         false,
         0},
        {"no application identifier",
         {{"applicationId", ""}},
         {{"MobileAds", AdapterState::NotReady}},
         false,
         1},
        {"other adapters beside it",
         {{"adapterReady", false},
          {"otherAdapters", {{"HouseNetwork", true}, {"SlowNetwork", false}}}},
         {{"MobileAds", AdapterState::NotReady},
          {"HouseNetwork", AdapterState::Ready},
          {"SlowNetwork", AdapterState::NotReady}},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine rather than the fixture's, because the patch must be
        // merged before the SDK is added and the error count must start from zero.
        Engine fresh({});
        MobileAdsSdk& s = Start(fresh, {{"mobileAds", c.mobileAds}});
        std::optional<InitializationStatus> status;
        s.Initialize([&](const InitializationStatus& st) { status = st; });
        for (int i = 0; i < 4; ++i) fresh.Frame(0.1);
        // The optional tells "never answered" from an answer with no adapters, and stops the test
        // before status is dereferenced.
        ASSERT_TRUE(status);
        std::map<std::string, AdapterState> states;
        for (const auto& [name, adapter] : status->adapters) {
            states[name] = adapter.state;
            EXPECT_FALSE(adapter.description.empty()) << name;
        }
        EXPECT_EQ(states, c.adapters);
        EXPECT_EQ(s.initialized(), c.initialized);
        EXPECT_EQ(CountErrors(fresh.log()), c.logErrors);
    }
}

TEST_F(MobileAdsSdkTest, IdentifiersAreNeverLoggedInFull) {
    Initialise();
    EXPECT_TRUE(e.log().Contains(LogLevel::Info, "mobile ads: initialising for application " +
                                                     std::string(19, '*') + "9cf1"));
    // A unit of the wrong format is named in the error, masked too.
    LoadAnswer answer;
    // Asks for an interstitial with the rewarded unit. The unit has 17 characters, so the message
    // shows 13 stars and 0004.
    StartLoad(AdFormat::Interstitial, answer, Unit(AdFormat::Rewarded));
    Frames(4);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, AdErrorCode::InvalidRequest);
    EXPECT_EQ(answer.error->message, "The ad unit " + std::string(13, '*') +
                                         "0004 is for rewarded ads, not interstitial ads.");
    // Searches the whole log, whatever the level, so a new log line that prints either identifier
    // unmasked fails here.
    for (const LogLine& line : e.log().Lines()) {
        EXPECT_EQ(line.text.find(kApplication), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(Unit(AdFormat::Rewarded)), std::string::npos) << line.text;
    }
    // The last four characters stay readable only when there are more to hide: three characters
    // become three stars, while six become two stars and cdef.
    EXPECT_EQ(MaskIdentifier("abc"), "***");
    EXPECT_EQ(MaskIdentifier("abcdef"), "**cdef");
}

TEST_F(MobileAdsSdkTest, LoadsFailUntilAnInitialisationHasFoundTheAdapterReady) {
    // Each LoadError call starts a load of its own, so these two lines make two separate requests,
    // both before any initialisation.
    ASSERT_TRUE(LoadError(AdFormat::Interstitial));
    EXPECT_EQ(LoadError(AdFormat::Interstitial)->code, AdErrorCode::Internal);

    // Initialise still gets its answer with the adapter not ready; being answered is not the same
    // as being initialised, and the load after it must fail.
    sdk.SetAdapterReady(false);
    Initialise();
    ASSERT_TRUE(LoadError(AdFormat::Rewarded));

    // Shows that a failed initialisation is not final: a second one that finds the adapter ready
    // turns initialized() true, and the format refused a moment ago now loads.
    sdk.SetAdapterReady(true);
    Initialise();
    EXPECT_TRUE(sdk.initialized());
    EXPECT_FALSE(LoadError(AdFormat::Rewarded));
}

// ---------------------------------------------------------------- loads

TEST_F(MobileAdsSdkTest, LoadsAnswerAfterTheirLatencyOfRealTimeEvenWhileTheGameIsFrozen) {
    Initialise();
    // Stops scaled game time. The load below must still be answered, so its latency has to be
    // measured in the frames' unscaled time.
    e.clocks().SetTimeScale(0.0f);
    LoadAnswer answer;
    StartLoad(AdFormat::Interstitial, answer, Unit(AdFormat::Interstitial));
    EXPECT_FALSE(answer.called) << "never inside the call";
    Frames(2);
    EXPECT_FALSE(answer.called) << "0.2 s of the 0.3 s latency";
    Frames(1);
    ASSERT_TRUE(answer.called);
    EXPECT_FALSE(answer.error);
    ASSERT_TRUE(answer.ad);
    EXPECT_TRUE(answer.ad->CanShowAd());
    EXPECT_EQ(answer.ad->adUnitId(), Unit(AdFormat::Interstitial));
    // The response info names the format but must not carry the full ad unit.
    EXPECT_NE(answer.ad->responseInfo().find("\"format\":\"interstitial\""), std::string::npos);
    EXPECT_EQ(answer.ad->responseInfo().find(Unit(AdFormat::Interstitial)), std::string::npos);

    // 1.5 s is 15 frames. The checks fall after 14 and 16 frames, one on either side, so rounding
    // in the sum of many 0.1 s steps cannot decide the result.
    sdk.SetLatency(1.5);
    LoadAnswer slow;
    StartLoad(AdFormat::Interstitial, slow, Unit(AdFormat::Interstitial));
    Frames(14);
    EXPECT_FALSE(slow.called);
    Frames(2);
    EXPECT_TRUE(slow.called);
}

TEST_F(MobileAdsSdkTest, EachFormatFillsUnlessItsFillIsOffAndNothingFillsOffline) {
    Initialise();
    for (AdFormat off : kAdFormats) {
        SCOPED_TRACE(ToString(off));
        // One format is off per round and every format is loaded in that round, so a switch that
        // leaked into another format would show.
        sdk.SetFill(off, false);
        for (AdFormat f : kAdFormats) {
            const std::optional<AdError> error = LoadError(f);
            if (f == off) {
                ASSERT_TRUE(error) << ToString(f);
                EXPECT_EQ(error->code, AdErrorCode::NoFill);
                EXPECT_EQ(error->ToString(), "Code 3: No ad to show.");
            } else {
                EXPECT_FALSE(error) << ToString(f);
            }
        }
        // Restored so that the next round again has a single format off, and so that the offline
        // part below starts with all fills on and can fail for no reason but the network.
        sdk.SetFill(off, true);
    }
    sdk.SetOffline(true);
    for (AdFormat f : kAdFormats) {
        const std::optional<AdError> error = LoadError(f);
        ASSERT_TRUE(error) << ToString(f);
        EXPECT_EQ(error->code, AdErrorCode::Network) << ToString(f);
    }
}

TEST_F(MobileAdsSdkTest, CountsPersonalisedAndNonPersonalisedRequestsPerFormat) {
    Initialise();
    AdRequest tagged;
    tagged.extras["npa"] = "0";  // present but not "1": personalised
    const AdRequest requests[] = {
        {}, AdRequest::NonPersonalised(), AdRequest::NonPersonalised(), tagged};
    // Held by pointer because the callbacks keep references to the answers: the vector may
    // reallocate as it grows, but each LoadAnswer stays at its address.
    std::vector<std::unique_ptr<LoadAnswer>> answers;
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::MediumRectangle})
        for (const AdRequest& r : requests) {
            answers.push_back(std::make_unique<LoadAnswer>());
            StartLoad(f, *answers.back(), Unit(f), r);
        }
    StartLoad(AdFormat::AppOpen, *answers.emplace_back(std::make_unique<LoadAnswer>()),
              Unit(AdFormat::AppOpen), AdRequest::NonPersonalised());
    EXPECT_TRUE(AdRequest::NonPersonalised().nonPersonalised());
    EXPECT_FALSE(tagged.nonPersonalised());

    // No frame has run since the loads were started, so requests must be counted when they are
    // made, not when they are answered. Of the four per format, the empty one and the one tagged
    // "0" are personalised, which gives 2 and 2.
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::MediumRectangle}) {
        EXPECT_EQ(sdk.requestCounts(f).personalised, 2) << ToString(f);
        EXPECT_EQ(sdk.requestCounts(f).nonPersonalised, 2) << ToString(f);
    }
    EXPECT_EQ(sdk.requestCounts(AdFormat::AppOpen).nonPersonalised, 1);
    EXPECT_EQ(sdk.requestCounts(AdFormat::AppOpen).personalised, 0);
    EXPECT_EQ(sdk.requestCounts(AdFormat::Rewarded).total(), 0);
    // Medium rectangles go through BannerView too, yet their requests must not be added to the
    // banner count.
    EXPECT_EQ(sdk.requestCounts(AdFormat::Banner).total(), 0);
}

// ---------------------------------------------------------------- threads and the dispatcher

TEST_F(MobileAdsSdkTest, SdkThreadCallbacksReachTheMainThreadOnlyWhenTheQueueIsDrained) {
    const std::thread::id main = std::this_thread::get_id();
    // A default-constructed id stands for no thread, so this checks that the SDK's thread exists
    // before ids are compared.
    ASSERT_NE(sdk.sdkThread(), std::thread::id());
    ASSERT_NE(sdk.sdkThread(), main);

    std::thread::id raisedOn;
    std::optional<std::thread::id> ranOn;
    std::uint64_t raisedFrame = 0, ranFrame = 0;
    sdk.Initialize([&](const InitializationStatus&) {
        raisedOn = std::this_thread::get_id();
        raisedFrame = e.frameCount();
        // Queued from inside the SDK-thread callback. Both frame numbers are recorded so the test
        // can tell in which frame each part ran.
        sdk.ExecuteOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            ranFrame = e.frameCount();
        });
    });
    // The third frame reaches the 0.3 s latency and raises the answer, but the action it queued is
    // still waiting when that frame ends. The fourth frame drains the queue, hence raisedFrame +
    // 1.
    Frames(3);
    EXPECT_EQ(raisedOn, sdk.sdkThread());
    EXPECT_FALSE(ranOn) << "not before the drain";
    EXPECT_EQ(sdk.pendingMainThreadActions(), 1u);

    Frames(1);
    ASSERT_TRUE(ranOn);
    EXPECT_EQ(*ranOn, main);
    EXPECT_EQ(ranFrame, raisedFrame + 1);
    EXPECT_EQ(sdk.pendingMainThreadActions(), 0u);
}

TEST_F(MobileAdsSdkTest, CallerModeRaisesAnswersAndEventsOnTheMainThreadAtTheSameMoments) {
    sdk.SetCallbackThread(CallbackThread::Caller);
    Initialise();
    LoadAnswer answer;
    StartLoad(AdFormat::Rewarded, answer, Unit(AdFormat::Rewarded));
    // The same timing as in SDK-thread mode: nothing at 0.2 s, the answer at 0.3 s. The mode
    // changes the thread, not the moment.
    Frames(2);
    EXPECT_FALSE(answer.called);
    Frames(1);
    ASSERT_TRUE(answer.called);
    EXPECT_EQ(answer.thread, std::this_thread::get_id());

    // The cast is valid because StartLoad used RewardedAd::Load for this format.
    auto ad = std::static_pointer_cast<RewardedAd>(answer.ad);
    std::vector<std::thread::id> threads;
    ad->opened.Add([&] { threads.push_back(std::this_thread::get_id()); });
    ad->closed.Add([&] { threads.push_back(std::this_thread::get_id()); });
    ad->Show([&](const Reward&) { threads.push_back(std::this_thread::get_id()); });
    // Six seconds, longer than the default ad length of 5 s, so the ad closes by itself and the
    // closed event is included.
    Frames(60);
    // Comparing with exactly three ids also catches a lost or repeated opened, reward or closed
    // callback.
    EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST_F(MobileAdsSdkTest, AThrowingHandlerIsLoggedAndTheSdkGoesOn) {
    sdk.Initialize([](const InitializationStatus&) { throw std::runtime_error("boom"); });
    // An int is not a std::exception, so it has no message to append. The handler above throws a
    // runtime_error, whose text "boom" must appear in its log line.
    sdk.ExecuteOnMainThread([] { throw 7; });
    Frames(4);
    EXPECT_TRUE(
        e.log().Contains(LogLevel::Error, "mobile ads: initialisation handler failed: boom"));
    EXPECT_TRUE(e.log().Contains(LogLevel::Error, "mobile ads: main-thread action handler failed"));
    // The handler's failure must not undo the initialisation it was told about, and a later load
    // must still work.
    EXPECT_TRUE(sdk.initialized());
    EXPECT_FALSE(LoadError(AdFormat::Interstitial));
}

TEST_F(MobileAdsSdkTest, TheTraceHearsCallsAndAnswersInOrderOnTheMainThreadOnly) {
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> events;
    bool offMain = false;
    e.trace().Subscribe([&](std::string_view kind, const nlohmann::json& fields) {
        if (kind != "mobileAds") return;
        // The SDK is in its default mode here, where answers are raised on its own thread, yet
        // their trace events must arrive on the main thread. The flag is sticky, so one stray
        // event is enough to fail the test.
        offMain |= std::this_thread::get_id() != main;
        events.push_back(fields.at("event").get<std::string>());
    });
    Initialise();
    LoadAnswer answer;
    StartLoad(AdFormat::Interstitial, answer, Unit(AdFormat::Interstitial));
    Frames(4);
    EXPECT_FALSE(offMain);
    EXPECT_EQ(events, (std::vector<std::string>{"initialize", "initialized", "load", "loaded"}));
}

// ---------------------------------------------------------------- behaviour

TEST(MobileAdsBehaviourSettings, ComeFromTheMobileAdsBlockAndBrokenValuesKeepTheirDefaults) {
    struct Case {
        const char* name;
        nlohmann::json mobileAds;
        // A plain function pointer; the lambdas in the table capture nothing, so they convert to
        // it.
        void (*check)(const MobileAdsBehaviour&);
        size_t logErrors;
    };
    const Case cases[] = {
        {"defaults", nlohmann::json::object(),
         [](const MobileAdsBehaviour& b) {
             EXPECT_DOUBLE_EQ(b.latencySeconds, 0.3);
             EXPECT_EQ(b.callbackThread, CallbackThread::Sdk);
             EXPECT_DOUBLE_EQ(b.adSeconds, 5.0);
             EXPECT_TRUE(b.closesByItself);
             EXPECT_TRUE(b.adapterReady);
             EXPECT_FALSE(b.offline);
             EXPECT_FALSE(b.failToShow);
             for (AdFormat f : kAdFormats) EXPECT_TRUE(b.fills(f));
         },
         0},
        {"every switch",
         {{"fill", {{"rewarded", false}}},
          {"latencySeconds", 2},
          {"callbackThread", "caller"},
          {"failToShow", true},
          {"adapterReady", false},
          {"offline", true},
          {"adSeconds", 15.5},
          {"closesByItself", false},
          {"bannerRefreshSeconds", 0},
          {"reward", {{"type", "coins"}, {"amount", 250}}},
          {"impressionValue", {{"micros", 4200}, {"currency", "EUR"}}}},
         [](const MobileAdsBehaviour& b) {
             // The fill block names only the rewarded format, and a format left out keeps its
             // default of true.
             EXPECT_FALSE(b.fills(AdFormat::Rewarded));
             EXPECT_TRUE(b.fills(AdFormat::Interstitial));
             // The setting is the integer 2, which is accepted where a number of seconds is
             // expected.
             EXPECT_DOUBLE_EQ(b.latencySeconds, 2.0);
             EXPECT_EQ(b.callbackThread, CallbackThread::Caller);
             EXPECT_TRUE(b.failToShow);
             EXPECT_FALSE(b.adapterReady);
             EXPECT_TRUE(b.offline);
             EXPECT_DOUBLE_EQ(b.adSeconds, 15.5);
             EXPECT_FALSE(b.closesByItself);
             // Zero is a valid refresh interval, not a broken value, so it is kept and logs no
             // error.
             EXPECT_DOUBLE_EQ(b.bannerRefreshSeconds, 0.0);
             EXPECT_EQ(b.reward.type, "coins");
             EXPECT_DOUBLE_EQ(b.reward.amount, 250.0);
             EXPECT_EQ(b.impressionValue.valueMicros, 4200);
             EXPECT_EQ(b.impressionValue.currencyCode, "EUR");
         },
         0},
        {"broken values",
         {{"latencySeconds", -1},
          {"adSeconds", "long"},
          {"callbackThread", "worker"},
          {"offline", 1},
          {"otherAdapters", {{"Good", true}, {"Bad", "yes"}, {"MobileAds", false}}}},
         [](const MobileAdsBehaviour& b) {
             // Six errors are expected: the negative latency, the text for adSeconds, the unknown
             // thread name, the number for offline, the text for Bad, and an entry under
             // MobileAds, the name of the SDK's own adapter. The good entry beside the bad ones
             // survives.
             EXPECT_DOUBLE_EQ(b.latencySeconds, 0.3);
             EXPECT_DOUBLE_EQ(b.adSeconds, 5.0);
             EXPECT_EQ(b.callbackThread, CallbackThread::Sdk);
             EXPECT_FALSE(b.offline);
             EXPECT_EQ(b.otherAdapters, (std::map<std::string, bool>{{"Good", true}}));
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e({});
        e.settings().Merge({{"mobileAds", c.mobileAds}});
        MobileAdsSdk& sdk = e.AddService<MobileAdsSdk>(e);
        c.check(sdk.behaviour());
        EXPECT_EQ(CountErrors(e.log()), c.logErrors);
    }
}

TEST(MobileAdsBehaviourSettings, TheShippedSettingsNameEveryIdentifierAndTheDefaults) {
    // Reads the real assets directory instead of merged test values, so a change to the settings
    // there is tested too.
    Engine e({.dataDir = {}, .assetsDir = STUNTDRIVE_SOURCE_ASSETS, .seed = 0, .openStore = false});
    MobileAdsSdk& sdk = e.AddService<MobileAdsSdk>(e);
    const MobileAdsIdentifiers ids = sdk.identifiers();
    EXPECT_FALSE(ids.applicationId.empty());
    for (AdFormat f : kAdFormats) {
        EXPECT_FALSE(ids.adUnit(f, false).empty()) << ToString(f);
        EXPECT_FALSE(ids.adUnit(f, true).empty()) << ToString(f);
        // The flag selects one of two sets of units, and no format may have the same unit in both.
        EXPECT_NE(ids.adUnit(f, false), ids.adUnit(f, true)) << ToString(f);
    }
    const MobileAdsBehaviour shipped = sdk.behaviour();
    // Default-constructed, so it holds the defaults written in code. Changing one of the compared
    // defaults there without changing the settings, or the reverse, fails below.
    const MobileAdsBehaviour code;
    EXPECT_EQ(shipped.fill, code.fill);
    EXPECT_EQ(shipped.latencySeconds, code.latencySeconds);
    EXPECT_EQ(shipped.callbackThread, code.callbackThread);
    EXPECT_EQ(shipped.adSeconds, code.adSeconds);
    EXPECT_EQ(shipped.closesByItself, code.closesByItself);
    EXPECT_EQ(shipped.bannerRefreshSeconds, code.bannerRefreshSeconds);
    EXPECT_EQ(CountErrors(e.log()), 0u);
}

TEST_F(MobileAdsSdkTest, RunTimeChangesRefuseNegativeLengthsOfTime) {
    sdk.SetLatency(-0.5);
    EXPECT_DOUBLE_EQ(sdk.behaviour().latencySeconds, 0.3);
    EXPECT_EQ(CountErrors(e.log()), 1u);
    // SetBehaviour takes the whole struct, so the test changes a copy of the current one. Refusal
    // works field by field: the infinite ad length is dropped and 5.0 stays, while offline from
    // the same call is applied.
    MobileAdsBehaviour b = sdk.behaviour();
    b.adSeconds = std::numeric_limits<double>::infinity();
    b.offline = true;
    sdk.SetBehaviour(b);
    EXPECT_DOUBLE_EQ(sdk.behaviour().adSeconds, 5.0);
    EXPECT_TRUE(sdk.behaviour().offline);
}

// ---------------------------------------------------------------- shutdown

TEST(MobileAdsShutdown, DropsWhatIsInFlightAndHeldAdsAndViewsOutliveTheSdkSafely) {
    // Declared outside the block so that both outlive the engine and the SDK they were made from.
    std::shared_ptr<InterstitialAd> held;
    std::shared_ptr<BannerView> view;
    // Counts callbacks that would have to come after the shutdown, so it must still be zero at the
    // end.
    std::atomic<int> late{0};
    {
        Engine e({});
        e.settings().Merge(TestSettings());
        e.settings().Merge({{"mobileAds", {{"latencySeconds", 0.0}, {"bannerRefreshSeconds", 1}}}});
        MobileAdsSdk& sdk = e.AddService<MobileAdsSdk>(e);
        sdk.Initialize(nullptr);
        e.Frame(0.1);
        std::shared_ptr<InterstitialAd> showing;
        // Loads two interstitials, one to hold and one to show. The lambda copies the pointer to
        // the target variable, since the loop variable is gone by the time the answer comes.
        for (auto* slot : {&held, &showing})
            InterstitialAd::Load(sdk, Unit(AdFormat::Interstitial), {},
                                 [slot](std::shared_ptr<InterstitialAd> ad,
                                        std::optional<AdError>) { *slot = std::move(ad); });
        view = BannerView::Create(sdk, Unit(AdFormat::Banner), AdSize::Banner(), AdPosition::Top);
        view->LoadAd({});
        view->Show();
        e.Frame(0.1);
        ASSERT_TRUE(held && showing);

        // Added only after the first loads have been answered, so these handlers can hear nothing
        // but a later close or banner refresh.
        showing->closed.Add([&] { ++late; });
        showing->Show();
        view->loaded.Add([&] { ++late; });
        // With 0.5 s of latency, the single frame after these three loads cannot answer them,
        // which leaves jobs pending for Shutdown to drop.
        sdk.SetLatency(0.5);
        for (int i = 0; i < 3; ++i)
            InterstitialAd::Load(
                sdk, Unit(AdFormat::Interstitial), {},
                [&](std::shared_ptr<InterstitialAd>, std::optional<AdError>) { ++late; });
        e.Frame(0.1);
        // Queued after the last frame before the shutdown, so nothing has drained it yet and
        // exactly one action is pending.
        sdk.ExecuteOnMainThread([&] { ++late; });
        EXPECT_GT(sdk.pendingJobs(), 0u);
        EXPECT_EQ(sdk.pendingMainThreadActions(), 1u);
        sdk.Shutdown();
        EXPECT_EQ(sdk.pendingJobs(), 0u);
        EXPECT_EQ(sdk.pendingMainThreadActions(), 0u);
        EXPECT_FALSE(sdk.showingAd());
        // Ten seconds, well past the 0.5 s latency, the 1 s banner refresh and the 5 s ad length,
        // so anything that survived the shutdown would have had time to fire.
        for (int i = 0; i < 100; ++i) e.Frame(0.1);
        sdk.ExecuteOnMainThread([&] { ++late; });
        e.Frame(0.1);
    }
    EXPECT_EQ(late, 0);
    EXPECT_FALSE(held->CanShowAd());
    // The engine is destroyed by now. Calls on the ad and the view must do nothing rather than
    // reach for the SDK.
    held->Show();
    held->Destroy();
    view->LoadAd({});
    view->Show();
    EXPECT_FALSE(view->Click());
    EXPECT_EQ(late, 0);
}

// ---------------------------------------------------------------- stress

// Rewarded ads loaded, shown and rewarded from the SDK thread in a loop, interstitial loads in
// bulk, a banner refreshing every frame, while another thread reads the SDK's state and hands
// work to the main thread. Run under ThreadSanitizer this checks every shared field.
TEST(MobileAdsStress, ThousandsOfLoadsShowsAndRewardsFromTheSdkThread) {
    Engine e({});
    e.settings().Merge(TestSettings());
    // A refresh interval of 0.01 s is shorter than the 0.02 s frame, so the banner is due again by
    // each frame.
    e.settings().Merge(
        {{"mobileAds",
          {{"latencySeconds", 0.0}, {"adSeconds", 0.0}, {"bannerRefreshSeconds", 0.01}}}});
    MobileAdsSdk& sdk = e.AddService<MobileAdsSdk>(e);
    const std::thread::id main = std::this_thread::get_id();

    std::atomic<int> rewards{0}, closes{0}, interstitials{0}, offMainRewards{0};
    // Captures itself by reference so that a callback can start the next load. A chain goes on by
    // one of three routes: a failed load, a close, or a refused show, each of which requests a new
    // ad.
    std::function<void()> loadRewarded = [&] {
        RewardedAd::Load(sdk, Unit(AdFormat::Rewarded), AdRequest::NonPersonalised(),
                         [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
                             if (error) return loadRewarded();
                             ad->closed.Add([&] {
                                 ++closes;
                                 loadRewarded();
                             });
                             ad->failedToShow.Add([&](const AdError&) { loadRewarded(); });
                             // Called from within the load callback, hence on the SDK thread,
                             // while the reward itself is expected on the main thread. The
                             // handlers above are added first so that no close or refusal is
                             // missed.
                             ad->Show([&](const Reward&) {
                                 offMainRewards += std::this_thread::get_id() != main;
                                 ++rewards;
                             });
                         });
    };
    sdk.Initialize([&](const InitializationStatus&) {
        loadRewarded();
        loadRewarded();  // two chains, so shows also meet an ad already on screen
    });
    auto banner =
        BannerView::Create(sdk, Unit(AdFormat::Banner), AdSize::Banner(), AdPosition::Bottom);
    std::atomic<int> bannerEvents{0};
    banner->loaded.Add([&] { ++bannerEvents; });
    banner->Show();

    std::atomic<bool> stop{false};
    std::atomic<int> posted{0}, ran{0}, offMainActions{0};
    std::thread reader([&] {
        while (!stop) {
            (void)sdk.showingAd();
            (void)sdk.bannerLayouts({1280, 720});
            (void)sdk.requestCounts(AdFormat::Interstitial);
            (void)sdk.behaviour();
            // Only this thread changes posted, so checking and then incrementing it cannot
            // overshoot. The cap bounds the work handed to the main thread.
            if (posted < 5000) {
                ++posted;
                sdk.ExecuteOnMainThread([&] {
                    offMainActions += std::this_thread::get_id() != main;
                    ++ran;
                });
            }
            std::this_thread::yield();
        }
    });

    // With no latency, one frame completes the initialisation. The banner is loaded after it
    // because loads fail before then.
    e.Frame(0.02);
    banner->LoadAd({});
    constexpr int kFrames = 3600;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Even values of i are personalised and odd ones are not, so each frame adds four of each:
        // 3600 frames give 28800 loads, 14400 of each kind.
        for (int i = 0; i < 8; ++i)
            InterstitialAd::Load(sdk, Unit(AdFormat::Interstitial),
                                 i % 2 ? AdRequest::NonPersonalised() : AdRequest{},
                                 [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
                                     ++interstitials;
                                     ad->paid.Add([](const AdValue&) {});
                                     ad->Destroy();
                                 });
        e.Frame(0.02);
    }
    // The reader is stopped and joined before the last frames, so nothing more is posted while
    // they drain the queue; otherwise ran could fall short of posted.
    stop = true;
    reader.join();
    for (int i = 0; i < 3; ++i) e.Frame(0.02);

    EXPECT_GE(rewards, 1000);
    EXPECT_EQ(offMainRewards, 0);
    // One ad is on screen at a time, so at the end at most one can have paid its reward without
    // having closed yet.
    EXPECT_GE(closes, rewards - 1);
    EXPECT_LE(closes, rewards);
    EXPECT_EQ(interstitials, kFrames * 8);
    EXPECT_EQ(sdk.requestCounts(AdFormat::Interstitial).personalised, kFrames * 4);
    EXPECT_EQ(sdk.requestCounts(AdFormat::Interstitial).nonPersonalised, kFrames * 4);
    EXPECT_GT(banner->refreshes(), 1000);
    EXPECT_EQ(ran, posted);
    EXPECT_EQ(offMainActions, 0);
}

}  // namespace
}  // namespace engine
