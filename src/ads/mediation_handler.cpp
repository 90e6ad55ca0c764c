/*
 * Holds the ad statuses shared by the whole class and registers the interface by name, so that its
 * operations can be reached without a compiled call. The registered members are mostly pure
 * virtual, so a call by name ends in the concrete manager's override. The short names, such as
 * hideSmallBanner, are plain wrappers that arrive at the same overrides.
 */
#include "ads/mediation_handler.h"

#include "platform/assets/registry.h"

// Each starts as NotLoaded, not Loading, because the load methods turn callers away while a
// request counts as under way. There is one copy per ad kind, so a second manager would share
// these values.
std::atomic<AdLoadingStatus> MediationHandler::iAdStatus{AdLoadingStatus::NotLoaded};
std::atomic<AdLoadingStatus> MediationHandler::smallBannerStatus{AdLoadingStatus::NotLoaded};
std::atomic<AdLoadingStatus> MediationHandler::mediumBannerStatus{AdLoadingStatus::NotLoaded};
std::atomic<AdLoadingStatus> MediationHandler::rAdStatus{AdLoadingStatus::NotLoaded};
std::atomic<AdLoadingStatus> MediationHandler::aoAdStatus{AdLoadingStatus::NotLoaded};

// ShowRewardedVideo takes a callback and is reached from code only. The int-taking
// ShowSmallBanner/ShowMediumBanner are reached through ShowSbanner/ShowMbanner, so that the
// names stay free for the managers' own no-argument versions.
STUNTDRIVE_REGISTER_COMPONENT(MediationHandler, [](engine::TypeInfo<MediationHandler>& t) {
    // The strings are the lookup names and are separate from the C++ identifiers: renaming a
    // method leaves its string behind, and changing a string cuts off whoever uses the old name.
    // Odd spellings such as SHowBannerAfterAppOpenAd therefore have to stay as they are.
    t.Static("iAdStatus", &MediationHandler::iAdStatus)
        .Static("smallBannerStatus", &MediationHandler::smallBannerStatus)
        .Static("mediumBannerStatus", &MediationHandler::mediumBannerStatus)
        .Static("rAdStatus", &MediationHandler::rAdStatus)
        .Static("aoAdStatus", &MediationHandler::aoAdStatus)
        .Operation("IsRewardedAdReady", &MediationHandler::IsRewardedAdReady)
        .Operation("IsMediumBannerReady", &MediationHandler::IsMediumBannerReady)
        .Operation("IsSmallBannerReady", &MediationHandler::IsSmallBannerReady)
        .Operation("IsInterstitialAdReady", &MediationHandler::IsInterstitialAdReady)
        .Operation("LoadSmallBanner", &MediationHandler::LoadSmallBanner)
        .Operation("LoadMediumBanner", &MediationHandler::LoadMediumBanner)
        .Operation("LoadInterstitial", &MediationHandler::LoadInterstitial)
        .Operation("LoadRewardedVideo", &MediationHandler::LoadRewardedVideo)
        .Operation("LoadAppOpenAd", &MediationHandler::LoadAppOpenAd)
        .Operation("ShowInterstitial", &MediationHandler::ShowInterstitial)
        .Operation("HideSmallBannerEvent", &MediationHandler::HideSmallBannerEvent)
        .Operation("HideMediumBannerEvent", &MediationHandler::HideMediumBannerEvent)
        .Operation("ShowAppOpenAd", &MediationHandler::ShowAppOpenAd)
        .Operation("SHowBannerAfterAppOpenAd", &MediationHandler::SHowBannerAfterAppOpenAd)
        .Operation("showLoading", &MediationHandler::showLoading)
        .Operation("ShowSbanner", &MediationHandler::ShowSbanner)
        .Operation("ShowMbanner", &MediationHandler::ShowMbanner)
        .Operation("hideSmallBanner", &MediationHandler::hideSmallBanner)
        .Operation("hideMediumBanner", &MediationHandler::hideMediumBanner);
});
