/*
 * Checks the interface the game uses for ads, with a recording subclass standing in for the real
 * manager. Calls made through the base class, the manager class or the type registry end in
 * ScriptedAds, which appends each one to a list that the tests compare in order. Other tests cover
 * the class-wide status fields, the shown flags and the manager instance, and one checks that ad
 * logging produces no output. Those fields are static, so the AdsFacade fixture resets them before
 * and after each of its tests. It creates the recorder without installing it as the instance, so a
 * test that needs AdManager() must set the instance itself.
 */
#include "ads/mediation_handler.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include "helpers/ad_class_state.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ads/admob_ads_manager.h"
#include "ads/logging.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace {

// A manager that only writes down what it was asked, in the order asked.
class ScriptedAds final : public AdmobAdsManager {
  public:
    // Holds one entry per call, with the position in brackets where there is one.
    // "ShowSmallBanner()" and "ShowSmallBanner(1)" are therefore distinct, which shows which
    // overload ran.
    std::vector<std::string> calls;
    bool ready = false;

    // The tests install it as the instance themselves; the real manager's start-up stays off.
    void Awake() override {}
    void Start() override {}

    // The comma operator records the call first and then returns `ready`, so asking about
    // readiness leaves a trace like any other call.
    bool IsRewardedAdReady() override { return Note("IsRewardedAdReady"), ready; }
    bool IsMediumBannerReady() override { return Note("IsMediumBannerReady"), ready; }
    bool IsSmallBannerReady() override { return Note("IsSmallBannerReady"), ready; }
    bool IsInterstitialAdReady() override { return Note("IsInterstitialAdReady"), ready; }
    void LoadSmallBanner() override { Note("LoadSmallBanner"); }
    void LoadMediumBanner() override { Note("LoadMediumBanner"); }
    void LoadInterstitial() override { Note("LoadInterstitial"); }
    void LoadRewardedVideo() override { Note("LoadRewardedVideo"); }
    void LoadAppOpenAd() override { Note("LoadAppOpenAd"); }
    void ShowInterstitial() override { Note("ShowInterstitial"); }
    void ShowSmallBanner(int pos) override { Note("ShowSmallBanner(" + std::to_string(pos) + ")"); }
    void ShowMediumBanner(int pos) override {
        Note("ShowMediumBanner(" + std::to_string(pos) + ")");
    }
    void ShowSmallBanner() override { Note("ShowSmallBanner()"); }
    void ShowMediumBanner() override { Note("ShowMediumBanner()"); }
    void HideSmallBannerEvent() override { Note("HideSmallBannerEvent"); }
    void HideMediumBannerEvent() override { Note("HideMediumBannerEvent"); }
    // Runs the delegate at once, with no ad in between, and skips an empty one. Calling an empty
    // std::function would throw.
    void ShowRewardedVideo(RewardUserDelegate _delegate) override {
        Note("ShowRewardedVideo");
        if (_delegate) _delegate();
    }
    void ShowAppOpenAd() override { Note("ShowAppOpenAd"); }
    void SHowBannerAfterAppOpenAd() override { Note("SHowBannerAfterAppOpenAd"); }
    void showLoading() override { Note("showLoading"); }

  private:
    void Note(std::string call) { calls.push_back(std::move(call)); }
};

class AdsFacade : public ::testing::Test {
  protected:
    // No data folder and no store: these tests need just a scene to hold the component.
    AdsFacade() : engine_({.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false}) {
        ResetAdClassWideState();
        ads_ = &engine_.CreateEmptyScene("ads").CreateObject("Ads").AddComponent<ScriptedAds>();
    }
    // Clears the static instance along with the rest, so a later test does not start with this
    // fixture's manager installed.
    ~AdsFacade() override { ResetAdClassWideState(); }

    engine::Engine engine_;
    ScriptedAds* ads_ = nullptr;
};

// Runs before any test writes the class-wide fields.
TEST(AdsClassWideFields, StartNotLoadedAndOff) {
    EXPECT_EQ(MediationHandler::iAdStatus, AdLoadingStatus::NotLoaded);
    EXPECT_EQ(MediationHandler::smallBannerStatus, AdLoadingStatus::NotLoaded);
    EXPECT_EQ(MediationHandler::mediumBannerStatus, AdLoadingStatus::NotLoaded);
    EXPECT_EQ(MediationHandler::rAdStatus, AdLoadingStatus::NotLoaded);
    EXPECT_EQ(MediationHandler::aoAdStatus, AdLoadingStatus::NotLoaded);
    EXPECT_FALSE(AdmobAdsManager::InterstitialShowd);
    EXPECT_FALSE(AdmobAdsManager::RewardVideoShowed);
    EXPECT_FALSE(AdmobAdsManager::ForeGroundedAD);
    EXPECT_FALSE(AdmobAdsManager::Instance);
    EXPECT_EQ(AdManager(), nullptr);

    // The numbers matter as well as the names, because the registry hands a status out as a plain
    // integer, such as 3 for NoInventory.
    EXPECT_EQ(static_cast<int>(AdLoadingStatus::NotLoaded), 0);
    EXPECT_EQ(static_cast<int>(AdLoadingStatus::Loading), 1);
    EXPECT_EQ(static_cast<int>(AdLoadingStatus::Loaded), 2);
    EXPECT_EQ(static_cast<int>(AdLoadingStatus::NoInventory), 3);
}

TEST_F(AdsFacade, ShortNamesReachTheirSlotsWithThePosition) {
    // Calling through the base reference proves that the short names are usable without knowing
    // the manager's type. Each forwards to a virtual method, so the override records it: TopRight
    // arrives as 3 and Center as 6.
    MediationHandler& handler = *ads_;
    handler.ShowSbanner(AdPosition::TopRight);
    handler.ShowMbanner(AdPosition::Center);
    handler.hideSmallBanner();
    handler.hideMediumBanner();
    handler.ShowSbanner(AdPosition::Top);
    handler.ShowMbanner(AdPosition::BottomLeft);
    EXPECT_EQ(ads_->calls,
              (std::vector<std::string>{"ShowSmallBanner(3)", "ShowMediumBanner(6)",
                                        "HideSmallBannerEvent", "HideMediumBannerEvent",
                                        "ShowSmallBanner(0)", "ShowMediumBanner(4)"}));
}

TEST_F(AdsFacade, BothBannerOverloadsStayReachableOnTheManager) {
    // In C++ a class that declares one overload hides the others of that name in its base. Lookup
    // starts at AdmobAdsManager here, so this test stops compiling if either form becomes hidden
    // there.
    AdmobAdsManager& manager = *ads_;
    manager.ShowSmallBanner();
    manager.ShowSmallBanner(AdPosition::Bottom);
    manager.ShowMediumBanner();
    manager.ShowMediumBanner(AdPosition::BottomRight);
    EXPECT_EQ(ads_->calls, (std::vector<std::string>{"ShowSmallBanner()", "ShowSmallBanner(1)",
                                                     "ShowMediumBanner()", "ShowMediumBanner(5)"}));
}

// Positions are passed around as plain integers, in scene data too, so renumbering them would
// silently move banners that existing data places.
TEST_F(AdsFacade, AnchorPositions) {
    EXPECT_EQ(AdPosition::Top, 0);
    EXPECT_EQ(AdPosition::Bottom, 1);
    EXPECT_EQ(AdPosition::TopLeft, 2);
    EXPECT_EQ(AdPosition::TopRight, 3);
    EXPECT_EQ(AdPosition::BottomLeft, 4);
    EXPECT_EQ(AdPosition::BottomRight, 5);
    EXPECT_EQ(AdPosition::Center, 6);
}

TEST_F(AdsFacade, RegisteredOperationsCallTheManager) {
    const engine::TypeDescriptor* type = engine::TypeRegistry::Global().Find("AdmobAdsManager");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->creatable());  // scenes create the manager by this name
    struct Case {
        const char* operation;
        nlohmann::json argument;
        const char* call;
    };
    // Operation name, argument and the call expected at the manager. The names mostly match, but
    // hideSmallBanner and hideMediumBanner arrive as the Event methods, and the two short show
    // names carry their number along.
    const Case cases[] = {
        {"LoadInterstitial", nullptr, "LoadInterstitial"},
        {"LoadSmallBanner", nullptr, "LoadSmallBanner"},
        {"LoadMediumBanner", nullptr, "LoadMediumBanner"},
        {"LoadRewardedVideo", nullptr, "LoadRewardedVideo"},
        {"LoadAppOpenAd", nullptr, "LoadAppOpenAd"},
        {"ShowInterstitial", nullptr, "ShowInterstitial"},
        {"ShowAppOpenAd", nullptr, "ShowAppOpenAd"},
        {"SHowBannerAfterAppOpenAd", nullptr, "SHowBannerAfterAppOpenAd"},
        {"showLoading", nullptr, "showLoading"},
        {"HideSmallBannerEvent", nullptr, "HideSmallBannerEvent"},
        {"HideMediumBannerEvent", nullptr, "HideMediumBannerEvent"},
        {"hideSmallBanner", nullptr, "HideSmallBannerEvent"},
        {"hideMediumBanner", nullptr, "HideMediumBannerEvent"},
        {"IsInterstitialAdReady", nullptr, "IsInterstitialAdReady"},
        {"IsRewardedAdReady", nullptr, "IsRewardedAdReady"},
        {"IsSmallBannerReady", nullptr, "IsSmallBannerReady"},
        {"IsMediumBannerReady", nullptr, "IsMediumBannerReady"},
        {"ShowSbanner", 2, "ShowSmallBanner(2)"},
        {"ShowMbanner", 1, "ShowMediumBanner(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const engine::OperationInfo* op = type->FindOperation(c.operation);
        ASSERT_NE(op, nullptr);
        // Cleared for each case, so the comparison also fails if an operation makes a second call.
        ads_->calls.clear();
        op->Call(*ads_, c.argument);
        EXPECT_EQ(ads_->calls, (std::vector<std::string>{c.call}));
    }
    // An operation without an argument reports an empty kind, not a null pointer, which
    // EXPECT_STREQ would treat as different from "".
    EXPECT_STREQ(type->FindOperation("ShowSbanner")->argumentKind(), "int");
    EXPECT_STREQ(type->FindOperation("LoadInterstitial")->argumentKind(), "");
    // A position that is missing or not a number is refused before it reaches the manager.
    ads_->calls.clear();
    EXPECT_THROW(type->FindOperation("ShowSbanner")->Call(*ads_, nullptr), engine::DataError);
    EXPECT_THROW(type->FindOperation("ShowMbanner")->Call(*ads_, "top"), engine::DataError);
    EXPECT_TRUE(ads_->calls.empty());
}

TEST_F(AdsFacade, ClassWideFieldsAreRegistered) {
    const auto& registry = engine::TypeRegistry::Global();
    const engine::TypeDescriptor* manager = registry.Find("AdmobAdsManager");
    const engine::TypeDescriptor* handler = registry.Find("MediationHandler");
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->IsInstance(*ads_));
    EXPECT_TRUE(manager->IsInstance(*ads_));

    for (const char* name :
         {"iAdStatus", "smallBannerStatus", "mediumBannerStatus", "rAdStatus", "aoAdStatus"}) {
        SCOPED_TRACE(name);
        const engine::FieldInfo* field = manager->FindField(name);  // found through the base
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isStatic());
        // A static field belongs to no object, so it is read with a null instance. The value comes
        // back as an integer, 0 for NotLoaded.
        EXPECT_EQ(field->Get(nullptr).value, 0);
    }
    MediationHandler::iAdStatus = AdLoadingStatus::NoInventory;
    // Written through the C++ field and read through the registry, which shows that both reach the
    // same storage and not a copy made at registration.
    EXPECT_EQ(handler->FindField("iAdStatus")->Get(nullptr).value, 3);

    for (const char* name : {"InterstitialShowd", "RewardVideoShowed", "ForeGroundedAD"}) {
        SCOPED_TRACE(name);
        const engine::FieldInfo* field = manager->FindField(name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->Get(nullptr).value, false);
    }
    ASSERT_NE(manager->FindField("Instance"), nullptr);
    AdmobAdsManager::Instance = ads_;
    // The instance field returns a component reference and not a number, so it is compared by
    // address.
    EXPECT_EQ(manager->FindField("Instance")->Get(nullptr).component.get(), ads_);
}

TEST_F(AdsFacade, AdManagerFollowsTheInstance) {
    EXPECT_EQ(AdManager(), nullptr);
    if (auto* ads = AdManager()) ads->LoadInterstitial();  // the callers' pattern: skipped
    EXPECT_TRUE(ads_->calls.empty());

    AdmobAdsManager::Instance = ads_;
    if (auto* ads = AdManager()) ads->LoadInterstitial();
    EXPECT_EQ(ads_->calls, (std::vector<std::string>{"LoadInterstitial"}));

    // Nothing here clears the instance by hand. After the destroy and one frame AdManager()
    // returns null by itself, which is what the callers' null check relies on.
    engine_.Destroy(ads_->gameObject());
    engine_.Frame(1.0 / 60);
    EXPECT_EQ(AdManager(), nullptr);  // a destroyed manager is absent, not dangling
}

TEST_F(AdsFacade, ShownFlagsStaySetUntilClearedByTheGame) {
    AdmobAdsManager::InterstitialShowd = true;
    EXPECT_TRUE(AdmobAdsManager::InterstitialShowd);
    EXPECT_TRUE(AdmobAdsManager::InterstitialShowd.load());  // reading does not consume it
    // Setting one flag must leave the other two alone, as each is cleared separately.
    EXPECT_FALSE(AdmobAdsManager::RewardVideoShowed);
    EXPECT_FALSE(AdmobAdsManager::ForeGroundedAD);
}

TEST_F(AdsFacade, RewardDelegateReachesTheManager) {
    int rewarded = 0;
    ads_->ShowRewardedVideo([&] { ++rewarded; });
    EXPECT_EQ(rewarded, 1);
    // The call is still recorded, so two entries are expected although only the first call had
    // something to pay.
    ads_->ShowRewardedVideo(nullptr);  // nothing to reward: no crash
    EXPECT_EQ(ads_->calls, (std::vector<std::string>{"ShowRewardedVideo", "ShowRewardedVideo"}));
}

TEST_F(AdsFacade, StatusWrittenFromAnotherThreadIsReadWhole) {
    std::atomic<bool> done{false};
    std::thread sdkThread([&] {
        for (int i = 0; i < 2000; ++i)
            MediationHandler::iAdStatus =
                i % 2 ? AdLoadingStatus::Loading : AdLoadingStatus::Loaded;
        MediationHandler::iAdStatus = AdLoadingStatus::NoInventory;
        done = true;
    });
    while (!done) {
        const AdLoadingStatus seen = MediationHandler::iAdStatus;
        // NotLoaded is allowed because the reader may get here before the first write. Any other
        // number would mean a value was seen half written.
        ASSERT_TRUE(seen == AdLoadingStatus::NotLoaded || seen == AdLoadingStatus::Loading ||
                    seen == AdLoadingStatus::Loaded || seen == AdLoadingStatus::NoInventory);
    }
    sdkThread.join();
    EXPECT_EQ(MediationHandler::iAdStatus, AdLoadingStatus::NoInventory);
}

TEST(AdsLogging, DiscardsEverything) {
    engine::Engine e({.dataDir = {}, .assetsDir = {}, .seed = 0, .openStore = false});
    // Compared as a difference, since the engine may have logged lines of its own while starting.
    const size_t linesBefore = e.log().Lines().size();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Logging::Log("interstitial loaded");
    Logging::Log("");
    // A very long text with a line break and a byte that is not valid UTF-8, to show that neither
    // size nor content makes the logger write something.
    Logging::Log(std::string(10000, 'x') + "\n\xff");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(e.log().Lines().size(), linesBefore);
}

}  // namespace
