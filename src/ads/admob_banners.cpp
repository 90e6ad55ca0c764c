// The small banner at the top and the medium rectangle at the bottom left, with the house ads
// that stand in for them until a real one loads.
#include <exception>
#include <string>

#include "ads/admob_ads_manager.h"
#include "ads/logging.h"
#include "ads/xrq_ad_ids.h"
#include "platform/engine/engine.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace {

// Looks the log up through the current engine at each call instead of keeping a reference, so
// nothing here can outlive the engine it came from.
engine::Log& EngineLog() {
    return engine::Engine::Current().log();
}

// These go through the int overloads, which cast them to engine::AdPosition. They match the
// positions the views are created with, so the first show does not move a banner.
constexpr int kSmallBannerPosition = AdPosition::Top;
constexpr int kMediumBannerPosition = AdPosition::BottomLeft;

}  // namespace

// Answers from the flag, not from smallBannerStatus. After a failed refresh the status says
// NoInventory while the earlier ad can still be shown, so the two may differ.
bool AdmobAdsManager::IsSmallBannerReady() {
    return isSmallBannerLoaded;
}

bool AdmobAdsManager::IsMediumBannerReady() {
    return isMediumBannerLoaded;
}

// ------------------------------------------------------------------------------ loading

void AdmobAdsManager::LoadSmallBanner() {
    // A request already under way is left to finish. The status leaves Loading when one of the two
    // load handlers runs, so a second call before that sends nothing.
    if (smallBannerStatus == AdLoadingStatus::Loading || !isAdmobInitialized ||
        !XRQ_AdIDs::IfUseSmallBanner) {
        Logging::Log("NotLoading return");
        return;
    }
    if (!Online()) return;
    if (isSmallBannerLoaded) {
        Logging::Log("Banner is Already loaded");
        return;
    }
    Logging::Log("Small Banner Loading Request Send");
    // Creation leaves the pointer null when no SDK is running, hence the second test before the
    // view is used. An existing view is kept and only gets a new request.
    if (!SmallBanner) Create_SmallBannerView();
    if (!SmallBanner) return;
    SmallBanner->LoadAd(Request());
    smallBannerStatus = AdLoadingStatus::Loading;
    // Keeps the view off screen while its ad loads. It comes up later through
    // ShowSmallBanner(int), which also puts the house ad away.
    SmallBanner->Hide();
}

void AdmobAdsManager::LoadMediumBanner() {
    // Online() stands last, so the network is asked about only when the other conditions already
    // allow a request.
    if (mediumBannerStatus == AdLoadingStatus::Loading || !isAdmobInitialized ||
        !XRQ_AdIDs::IfUseMRec || !Online())
        return;
    Logging::Log("Loading Call MRec ");
    if (isMediumBannerLoaded) {
        Logging::Log("Loading Call Skip: MRec is Already Loaded");
        return;
    }
    if (!MediumBanner) Create_MediumBannerView();
    if (!MediumBanner) return;
    MediumBanner->LoadAd(Request());
    mediumBannerStatus = AdLoadingStatus::Loading;
    MediumBanner->Hide();
}

// Replaces the view: an old one is destroyed before its pointer is dropped. If there is no SDK,
// SmallBanner stays null and the caller has to test it.
void AdmobAdsManager::Create_SmallBannerView() {
    EngineLog().Info("Creating banner view.");
    if (SmallBanner) {
        EngineLog().Info("Destroying banner view.");
        SmallBanner->Destroy();
        SmallBanner.reset();
    }
    engine::MobileAdsSdk* sdk = Sdk();
    if (!sdk) return;
    SmallBanner = engine::BannerView::Create(
        *sdk, ADMOB_ID.ADMOB_BANNER_AD_ID,
        engine::AdSize::AnchoredAdaptive(engine::AdSize::kFullWidth), engine::AdPosition::Top);
    // Must come after the assignment above, since it adds handlers to SmallBanner itself, and
    // before the caller's LoadAd, so that the first answer finds its handlers in place.
    BindSmallBannerEvents();
    EngineLog().Info("Banner view created.");
}

void AdmobAdsManager::Create_MediumBannerView() {
    if (MediumBanner) {
        MediumBanner->Destroy();
        MediumBanner.reset();
    }
    engine::MobileAdsSdk* sdk = Sdk();
    if (!sdk) return;
    MediumBanner = engine::BannerView::Create(*sdk, ADMOB_ID.ADMOB_MEDIUMBANNER_AD_ID,
                                              engine::AdSize::MediumRectangle(),
                                              engine::AdPosition::BottomLeft);
    BindMediumBannerEvents();
}

// The views' events come on the SDK's thread; they are handled on the main one, in order.
void AdmobAdsManager::BindSmallBannerEvents() {
    // Each handler keeps its own copy of the hop and gets the manager as an argument when it runs,
    // so no raw this pointer is captured. The error is copied too, because the reference belongs
    // to the SDK's callback and the hopped work may run after that has returned.
    const MainThreadHop hop = Hop();
    SmallBanner->loaded.Add(
        [hop] { hop([](AdmobAdsManager& m) { m.SmallBanner_HandleOnAdLoaded(); }); });
    SmallBanner->failedToLoad.Add([hop](const engine::AdError& error) {
        hop([error](AdmobAdsManager& m) { m.SmallBanner_HandleOnAdFailedToLoad(error); });
    });
}

void AdmobAdsManager::BindMediumBannerEvents() {
    const MainThreadHop hop = Hop();
    MediumBanner->loaded.Add(
        [hop] { hop([](AdmobAdsManager& m) { m.MediumBanner_HandleOnAdLoaded(); }); });
    MediumBanner->failedToLoad.Add([hop](const engine::AdError& error) {
        hop([error](AdmobAdsManager& m) { m.MediumBanner_HandleOnAdFailedToLoad(error); });
    });
}

// Serves both first loads and refreshes of a view that is already loaded; the flag tells them
// apart. The flag and status are set before the show handlers run, so a handler that calls
// ShowSmallBanner finds the banner loaded and takes the real ad, not a house ad.
void AdmobAdsManager::SmallBanner_HandleOnAdLoaded() {
    if (isSmallBannerLoaded) {
        Logging::Log("SmallBanner:Refreshed Success");
    } else {
        isSmallBannerLoaded = true;
        Logging::Log("ZV >> Admob:smallBanner:Loaded");
    }
    smallBannerStatus = AdLoadingStatus::Loaded;
    // A banner wanted while it was not loaded, or one just refreshed, goes on screen.
    if (isSmallBannerShowing)
        for (const auto& handler : SM_ShowEvent.Handlers()) handler();
}

// Leaves isSmallBannerLoaded as it was. If the first load fails, it stays false and
// LoadSmallBanner may ask again; if a refresh fails, it stays true and the earlier ad remains
// usable.
void AdmobAdsManager::SmallBanner_HandleOnAdFailedToLoad(const engine::AdError&) {
    smallBannerStatus = AdLoadingStatus::NoInventory;
    if (isSmallBannerLoaded) {
        Logging::Log("SmallBanner:Refresh_Failed");
        return;
    }
    Logging::Log("ZV >> Admob:smallBanner:Failed to Load");
}

void AdmobAdsManager::MediumBanner_HandleOnAdLoaded() {
    if (isMediumBannerLoaded) {
        Logging::Log("New MRec Loaded ,Previous replaced");
    } else {
        Logging::Log("MRec:Loaded_");
        isMediumBannerLoaded = true;
    }
    // Set before the handlers below, for the same reason as with the small banner: they must see
    // the finished state.
    mediumBannerStatus = AdLoadingStatus::Loaded;
    if (isMRecShowing)
        for (const auto& handler : MRec_ShowEvent.Handlers()) handler();
}

void AdmobAdsManager::MediumBanner_HandleOnAdFailedToLoad(const engine::AdError&) {
    mediumBannerStatus = AdLoadingStatus::NoInventory;
    if (isMediumBannerLoaded) {
        Logging::Log("MRec:Refresh_Failed");
        return;
    }
    Logging::Log("MRec:Failed to Load");
}

// ------------------------------------------------------------------------------ showing

void AdmobAdsManager::ShowSmallBanner() {
    if (isSmallBannerLoaded) {
        ShowSmallBanner(kSmallBannerPosition);
    } else {
        // Hiding first switches off the house ad shown before, so repeated calls rotate through
        // the list without leaving two items active.
        hideSmallBanner();
        ShowCrossPermotion_SmallBanner();
    }
    // Has to follow the branches, because hideSmallBanner clears this flag. Left true with nothing
    // loaded, it records that a banner is wanted, and the loaded handler then raises SM_ShowEvent.
    isSmallBannerShowing = true;
}

void AdmobAdsManager::ShowMediumBanner() {
    if (isMediumBannerLoaded) {
        ShowMediumBanner(kMediumBannerPosition);
    } else {
        hideMediumBanner();
        ShowCrossPermotion_MediumBanner();
    }
    // Set last because hideMediumBanner clears it; the loaded handler reads it to decide whether
    // to raise MRec_ShowEvent.
    isMRecShowing = true;
}

void AdmobAdsManager::ShowSmallBanner(int position) {
    if (!isAdmobInitialized || !XRQ_AdIDs::IfUseSmallBanner) return;
    try {
        if (isSmallBannerLoaded && SmallBanner) {
            hideSmallBanner();
            Logging::Log("ZV >> Admob:smallBanner:WillDisplay");
            SmallBanner->Show();
            // The caller's int is cast as it stands, so it must be a position that
            // engine::AdPosition has too.
            SmallBanner->SetPosition(static_cast<engine::AdPosition>(position));
            isSmallBannerShowing = true;
        } else {
            Logging::Log("Error Trying to show CustomFirst_Ecpm ButNot Loaded");
        }
    } catch (const std::exception& e) {
        Logging::Log(std::string("Small Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::ShowMediumBanner(int position) {
    if (!isAdmobInitialized || !XRQ_AdIDs::IfUseMRec) return;
    try {
        if (isMediumBannerLoaded && MediumBanner) {
            hideMediumBanner();
            Logging::Log("MRec :WillDisplay_CustomFirst_Ecpm");
            MediumBanner->Show();
            MediumBanner->SetPosition(static_cast<engine::AdPosition>(position));
            isMRecShowing = true;
        } else {
            Logging::Log("Error Trying to show MRec CustomFirst_Ecpm ButNot Loaded");
        }
    } catch (const std::exception& e) {
        Logging::Log(std::string("MRec Error: ") + e.what());
    }
}

// ------------------------------------------------------------------------------ hiding

void AdmobAdsManager::HideSmallBannerEvent() {
    // Clearing the flag withdraws the wish for a banner: a load or refresh that finishes later
    // updates the status but raises no show event.
    isSmallBannerShowing = false;
    if (SmallBanner) SmallBanner->Hide();
    Hide_CP_SmallBanner();
    Logging::Log("ZV >> Admob:smallBanner:Hide");
}

void AdmobAdsManager::HideMediumBannerEvent() {
    isMRecShowing = false;
    if (MediumBanner) MediumBanner->Hide();
    if (isCP_MRec_Showing) Hide_CP_MediumBanner();
    Logging::Log("ZV >> Admob:mediumBanner:Hide");
}

// ------------------------------------------------------------------------------ house ads

std::int32_t AdmobAdsManager::NextCrossPromotionIndex(std::int32_t lastIndex, size_t count) {
    // The count must not be zero. It is made signed so that negative indexes work: with 3 items, 2
    // gives 3 % 3 = 0 and a stale 7 gives 8 % 3 = 2, while -5 gives -4 % 3 = -1, which adding 3
    // turns into 2.
    const auto n = static_cast<std::int32_t>(count);
    // A stored index from before the list changed still leads to a valid item.
    return ((lastIndex + 1) % n + n) % n;
}

// Both banner kinds share this; the index and flag are references to the caller's fields, so each
// kind rotates on its own. With house ads switched off or an empty list, neither is touched.
void AdmobAdsManager::ShowNextCrossPromotion(std::vector<Object>& items, std::int32_t& lastIndex,
                                             bool& showing, const char* noneText) {
    if (!XRQ_AdIDs::UseCrossPermotion) return;
    if (items.empty()) {
        Logging::Log(noneText);
        return;
    }
    const std::int32_t next = NextCrossPromotionIndex(lastIndex, items.size());
    // An entry whose object is gone activates nothing, yet the index still moves on, so the next
    // call tries the following item.
    if (engine::GameObject* item = items[static_cast<size_t>(next)].get()) item->SetActive(true);
    lastIndex = next;
    showing = true;
}

void AdmobAdsManager::HideCrossPromotion(std::vector<Object>& items, bool& showing) {
    if (!showing) return;
    // Switches off the whole list, not just the item at the last index, so the result does not
    // depend on which one was active.
    for (const Object& item : items)
        if (engine::GameObject* o = item.get()) o->SetActive(false);
    showing = false;
}

void AdmobAdsManager::ShowCrossPermotion_SmallBanner() {
    ShowNextCrossPromotion(CPSmallBanner, CP_SM_lastShownIndex, isCP_SM_Showing,
                           "No CP_SmallBanner available.");
}

void AdmobAdsManager::ShowCrossPermotion_MediumBanner() {
    ShowNextCrossPromotion(CPMRec, CP_MRec_lastShownIndex, isCP_MRec_Showing,
                           "No CP_MRec available.");
}

void AdmobAdsManager::Hide_CP_SmallBanner() {
    HideCrossPromotion(CPSmallBanner, isCP_SM_Showing);
}

void AdmobAdsManager::Hide_CP_MediumBanner() {
    HideCrossPromotion(CPMRec, isCP_MRec_Showing);
}
