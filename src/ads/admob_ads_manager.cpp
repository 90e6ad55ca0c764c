// The ad manager's creation, the SDK's start-up and re-start, consent, and the return to the
// foreground. Banners are in admob_banners.cpp, full-screen ads in admob_full_screen.cpp and
// admob_app_open.cpp.
#include "ads/admob_ads_manager.h"

#include <string>
#include <utility>

#include "ads/logging.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/sequence.h"
#include "platform/reflection/class_state.h"
#include "platform/sdk/mobile_ads_behaviour.h"
#include "platform/sdk/mobile_ads_sdk.h"

engine::Ref<AdmobAdsManager> AdmobAdsManager::Instance;
std::atomic<bool> AdmobAdsManager::InterstitialShowd{false};
std::atomic<bool> AdmobAdsManager::RewardVideoShowed{false};
std::atomic<bool> AdmobAdsManager::ForeGroundedAD{false};
std::atomic<bool> AdmobAdsManager::isSmallBannerLoaded{false};
std::atomic<bool> AdmobAdsManager::isSmallBannerShowing{false};
std::atomic<bool> AdmobAdsManager::isMediumBannerLoaded{false};
std::atomic<bool> AdmobAdsManager::isMRecShowing{false};
engine::AdEvent<> AdmobAdsManager::SM_ShowEvent;
engine::AdEvent<> AdmobAdsManager::MRec_ShowEvent;
engine::AdEvent<> AdmobAdsManager::RewardVideoLoadedEvent;
// Guards notifyReward_ alone. The flags above are atomic and are read and written without this
// lock.
std::mutex AdmobAdsManager::notifyMutex_;
MediationHandler::RewardUserDelegate AdmobAdsManager::notifyReward_;

// The events hold handlers of the manager that subscribed, and the reward callback one of the
// scene that asked for the video: both belong to a host that is gone once a new one starts.
static const bool kAdHandlersRestored = engine::ClassWideState::Add("AdmobAdsManager handlers", [] {
    AdmobAdsManager::SM_ShowEvent.Clear();
    AdmobAdsManager::MRec_ShowEvent.Clear();
    AdmobAdsManager::RewardVideoLoadedEvent.Clear();
    // Going through the setter makes the swap under notifyMutex_. It leaves an empty callback, so
    // whoever fetches it must test it first: calling an empty std::function throws.
    AdmobAdsManager::SetNotifyReward(nullptr);
});

// The names are plain strings, and "CanTryAgain" and "hideLoading" are also passed to Invoke
// below, so the compiler will not notice a rename made in one place only. The casts on the banner
// operations and on Close_CP_Interstitial pick one overload, since the address of an overloaded
// method is otherwise ambiguous.
STUNTDRIVE_REGISTER_COMPONENT(AdmobAdsManager, [](engine::TypeInfo<AdmobAdsManager>& t) {
    using M = AdmobAdsManager;
    t.Base<MediationHandler>()
        .Static("Instance", &M::Instance)
        .Static("InterstitialShowd", &M::InterstitialShowd)
        .Static("RewardVideoShowed", &M::RewardVideoShowed)
        .Static("ForeGroundedAD", &M::ForeGroundedAD)
        .Static("isSmallBannerLoaded", &M::isSmallBannerLoaded)
        .Static("isSmallBannerShowing", &M::isSmallBannerShowing)
        .Static("isMediumBannerLoaded", &M::isMediumBannerLoaded)
        .Static("isMRecShowing", &M::isMRecShowing)
        .Field("enableTestAds", &M::enableTestAds)
        .Field("CPSmallBanner", &M::CPSmallBanner)
        .Field("CPMRec", &M::CPMRec)
        .Field("CPInterstitial", &M::CPInterstitial)
        .Field("RewardLoadingPanel", &M::RewardLoadingPanel)
        .Field("isShowingAppOpenAd", &M::isShowingAppOpenAd)
        .Field("canShowAppOpen", &M::canShowAppOpen)
        .Field("appopenLoaded", &M::appopenLoaded)
        .Field("isAdmobInitialized", &M::isAdmobInitialized)
        .Field("trytoInitializeOnceMore", &M::trytoInitializeOnceMore)
        .Field("isCP_SM_Showing", &M::isCP_SM_Showing)
        .Field("isCP_MRec_Showing", &M::isCP_MRec_Showing)
        .Field("CP_SM_lastShownIndex", &M::CP_SM_lastShownIndex)
        .Field("CP_MRec_lastShownIndex", &M::CP_MRec_lastShownIndex)
        .Field("CP_Interstitial_lastShownIndex", &M::CP_Interstitial_lastShownIndex)
        .Operation("ShowSmallBanner", static_cast<void (M::*)()>(&M::ShowSmallBanner))
        .Operation("ShowMediumBanner", static_cast<void (M::*)()>(&M::ShowMediumBanner))
        .Operation("CheckGDPRConsentObtained", &M::CheckGDPRConsentObtained)
        .Operation("CanTryAgain", &M::CanTryAgain)
        .Operation("hideLoading", &M::hideLoading)
        .Operation("ShowRewardedVideoBtnEvent", &M::ShowRewardedVideoBtnEvent)
        .Operation("ShowRewardVideo2x", &M::ShowRewardVideo2x)
        .Operation("CloseRewardVideoNotification", &M::CloseRewardVideoNotification)
        .Operation("ShowCrossPermotion_Interstitial", &M::ShowCrossPermotion_Interstitial)
        .Operation("Close_CP_Interstitial",
                   static_cast<void (M::*)(const std::string&)>(&M::Close_CP_Interstitial));
});

namespace {

engine::Log& EngineLog() {
    return engine::Engine::Current().log();
}

// Fills one complete set for either mode. The application id is the same in both; just the ad
// units depend on `test`.
AdmobId IdsFromSettings(bool test) {
    engine::Engine& e = engine::Engine::Current();
    const engine::MobileAdsIdentifiers ids = engine::ReadMobileAdsIdentifiers(e.settings());
    using engine::AdFormat;
    AdmobId out;
    out.ADMOB_APP_ID = ids.applicationId;
    out.ADMOB_INTERTITIAL_AD_ID = ids.adUnit(AdFormat::Interstitial, test);
    out.ADMOB_BANNER_AD_ID = ids.adUnit(AdFormat::Banner, test);
    out.ADMOB_MEDIUMBANNER_AD_ID = ids.adUnit(AdFormat::MediumRectangle, test);
    out.ADMOB_REWARDED_AD_ID = ids.adUnit(AdFormat::Rewarded, test);
    out.ADMOB_APPOPEN_AD_ID = ids.adUnit(AdFormat::AppOpen, test);
    return out;
}

}  // namespace

// ------------------------------------------------------------------------------ helpers

engine::MobileAdsSdk* AdmobAdsManager::Sdk() {
    return engine::Engine::Current().service<engine::MobileAdsSdk>();
}

engine::AdRequest AdmobAdsManager::Request() {
    // Personalised only once the player has said yes, or the law asks nobody.
    const engine::ConsentSdk* consent = engine::Engine::Current().service<engine::ConsentSdk>();
    // Both conditions must hold. With no consent SDK running the pointer is null and the request
    // falls through to the non-personalised one, so a missing service counts as a missing yes.
    if (consent && consent->canRequestPersonalizedAds()) return {};
    return engine::AdRequest::NonPersonalised();
}

bool AdmobAdsManager::Online() {
    return engine::Engine::Current().device().NetworkReachable();
}

// Call this before handing a callback to the SDK and capture the result by value. The service
// lookup then happens on the main thread, and the callback carries a Ref that can be tested later
// instead of a bare `this`.
AdmobAdsManager::MainThreadHop AdmobAdsManager::Hop() {
    return {Sdk(), engine::Ref<AdmobAdsManager>(this)};
}

// Queues the step and returns at once, so the caller must not rely on its effects yet. Without an
// SDK there is no dispatcher and the step is dropped.
void AdmobAdsManager::MainThreadHop::operator()(std::function<void(AdmobAdsManager&)> step) const {
    if (!sdk) return;
    sdk->ExecuteOnMainThread([manager = manager, step = std::move(step)] {
        // The manager may be destroyed between queueing and running, so the Ref is resolved here,
        // on the main thread, and not when the step is queued.
        if (AdmobAdsManager* m = manager.get()) step(*m);
    });
}

void AdmobAdsManager::SetNotifyReward(RewardUserDelegate callback) {
    std::lock_guard lock(notifyMutex_);
    notifyReward_ = std::move(callback);
}

// Returns a copy, so the lock is released before the caller runs the callback. A callback that
// asks for another video can then reach SetNotifyReward without deadlocking on this non-recursive
// mutex.
MediationHandler::RewardUserDelegate AdmobAdsManager::NotifyReward() {
    std::lock_guard lock(notifyMutex_);
    return notifyReward_;
}

// ------------------------------------------------------------------------------ creation

void AdmobAdsManager::Awake() {
    engine::Engine& e = engine::Engine::Current();
    // Passes when Instance is empty, when its manager is gone or when it is already this one. Just
    // a different, living manager sends the newcomer away, and it leaves before touching Instance
    // or the shared flags.
    if (AdmobAdsManager* first = Instance.get(); first && first != this) {
        // One manager per process: the first keeps its place, its ads and its callbacks.
        e.log().Info("AdmobAdsManager: a manager is already running; this one stays idle");
        SetEnabled(false);
        return;
    }
    Instance = engine::Ref<AdmobAdsManager>(this);
    e.DontDestroyOnLoad(gameObject());
    GetGDPR_Consent();
    CheckDeviceMemory();
    AndroidAdmob_ID = IdsFromSettings(false);
    TestAdmob_ID = IdsFromSettings(true);
    // A copy made once, after both sets are read and before Start runs Init. Changing
    // enableTestAds later does not by itself change ADMOB_ID.
    ADMOB_ID = enableTestAds ? TestAdmob_ID : AndroidAdmob_ID;
}

void AdmobAdsManager::Start() {
    // An idle duplicate must stop here: going on would clear the running manager's handlers,
    // subscribe its own and initialise the SDK a second time.
    if (Instance.get() != this) return;
    const engine::Ref<AdmobAdsManager> self(this);
    // Cleared before subscribing so that each event ends up with one handler of this manager. A
    // handler left from an earlier subscription would make one event show a banner twice.
    SM_ShowEvent.Clear();
    MRec_ShowEvent.Clear();
    RewardVideoLoadedEvent.Clear();
    // The events may fire on the SDK's thread; the work they start belongs to the main one.
    SM_ShowEvent.Add([self] {
        if (AdmobAdsManager* m = self.get()) m->ShowSmallBanner();
    });
    MRec_ShowEvent.Add([self] {
        if (AdmobAdsManager* m = self.get()) m->ShowMediumBanner();
    });
    RewardVideoLoadedEvent.Add([self] {
        if (AdmobAdsManager* m = self.get()) m->RewardAdReadytoShow();
    });
    Init();
}

void AdmobAdsManager::CheckDeviceMemory() {
    const int memory = engine::Engine::Current().device().SystemMemoryMB();
    if (memory > 1200) {
        EngineLog().Info("ZV >> System Memory is greater than 1024, Showing Ads- Memory Size_" +
                         std::to_string(memory));
        isSmallBannerLoaded = false;
        isMediumBannerLoaded = false;
        isSmallBannerShowing = false;
        isMRecShowing = false;
        canShowAppOpen = true;
    } else {
        EngineLog().Info("ZV >> System Memory is less than or equal to 1024, Not Showing Ads");
    }
}

// ------------------------------------------------------------------------------ SDK start-up

void AdmobAdsManager::Init() {
    Logging::Log("ZV >> Admob:Start_Initializing");
    engine::MobileAdsSdk* sdk = Sdk();
    if (!sdk) {
        EngineLog().Error("AdmobAdsManager: no mobile ads SDK is running; no ad will load");
        return;
    }
    sdk->Initialize([hop = Hop()](const engine::InitializationStatus& status) {
        // The status is copied to the main thread, where the manager's state lives.
        hop([status](AdmobAdsManager& m) {
            Logging::Log("ZV >> Admob:Initialized");
            for (const auto& [name, adapter] : status.adapters) {
                if (adapter.state == engine::AdapterState::NotReady) {
                    Logging::Log("ZV >> Adapter: " + adapter.description +
                                 " not ready.Name=" + name);
                } else {
                    Logging::Log("ZV >> Adapter: " + name + " is initialized.");
                    // Reached once for each adapter that is not NotReady. The name decides there
                    // whether this adapter counts as the ads SDK itself.
                    m.MediationAdapterConsent(name);
                }
            }
        });
    });
}

// The catch covers just what Init throws while it runs. The adapter handling is queued for the
// main thread and runs after this method has returned, outside the try.
void AdmobAdsManager::initAdmob() {
    try {
        Init();
    } catch (const std::exception&) {
        Logging::Log("E_Admob_Initialization");
    }
}

// Turns a ready adapter into a usable manager. The test is a case-sensitive substring match: a
// name ending in ".MobileAds" passes, while one ending in ".OtherAdapter" returns without effect.
// The first interstitial is requested from here because no ad should be loaded before the SDK is
// up.
void AdmobAdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    if (AdapterClassname.find("MobileAds") == std::string::npos) return;
    EngineLog().Info("ZV >> Admob consent is send");
    isAdmobInitialized = true;
    LoadInterstitial();
}

// Retries the start-up at most once per 20 seconds. A call at second 0 clears
// trytoInitializeOnceMore and runs Init; a call at second 10 returns at the first test;
// CanTryAgain sets the flag at second 20, and the next call may try again. Once isAdmobInitialized
// is true, no call gets past that test.
void AdmobAdsManager::TryingtoInitializedAgain() {
    if (isAdmobInitialized || !Online() || !trytoInitializeOnceMore) return;
    trytoInitializeOnceMore = false;
    Init();
    Invoke("CanTryAgain", 20.0f);
}

void AdmobAdsManager::CanTryAgain() {
    trytoInitializeOnceMore = true;
}

// ------------------------------------------------------------------------------ consent

void AdmobAdsManager::CheckGDPRConsentObtained() {
    // ConsentFlow stores 1 under this key when consent is obtained or, under this manager's
    // policy, not required. After that this check asks no more, though Awake still starts the flow
    // on each launch.
    if (Progress().GetInt(keys::GDPRConsentAd) == 0 && Online()) GetGDPR_Consent();
}

// ------------------------------------------------------------------------------ foreground

void AdmobAdsManager::OnApplicationPause(bool paused) {
    // Just the return to the foreground matters. Nothing happens in the first scene (build index
    // 0) or while no scene is active.
    if (paused) return;
    engine::Scene* scene = engine::Engine::Current().activeScene();
    if (!scene || scene->buildIndex() == 0) return;
    // A one-shot skip: the flag is used up by this return, so the next one can bring an ad again.
    if (ForeGroundedAD) {
        ForeGroundedAD = false;
        return;
    }
    if (appopenLoaded) {
        // The banners go first so that they do not stay up with the full-screen ad. hideLoading
        // brings the small one back three seconds later, counted from this call and not from the
        // ad's closing.
        hideSmallBanner();
        hideMediumBanner();
        ShowAppOpenAd();
        Invoke("hideLoading", 3.0f);
        return;
    }
    // With nothing loaded, this return shows no ad and just requests one, which a later return can
    // show.
    LoadAppOpenAd();
}

void AdmobAdsManager::hideLoading() {
    EngineLog().Info("ZV >> Hiding loading Screen After App Open AD");
    ShowSmallBanner();
}
