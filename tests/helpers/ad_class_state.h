#pragma once

#include "ads/admob_ads_manager.h"
#include "ads/mediation_handler.h"

// The ad manager and its facade keep process-wide state, as the game expects; each test starts
// from the state of a fresh process.
inline void ResetAdClassWideState() {
    AdmobAdsManager::Instance.reset();
    for (auto* flag : {&AdmobAdsManager::InterstitialShowd, &AdmobAdsManager::RewardVideoShowed,
                       &AdmobAdsManager::ForeGroundedAD, &AdmobAdsManager::isSmallBannerLoaded,
                       &AdmobAdsManager::isSmallBannerShowing,
                       &AdmobAdsManager::isMediumBannerLoaded, &AdmobAdsManager::isMRecShowing})
        *flag = false;
    for (auto* status : {&MediationHandler::iAdStatus, &MediationHandler::smallBannerStatus,
                         &MediationHandler::mediumBannerStatus, &MediationHandler::rAdStatus,
                         &MediationHandler::aoAdStatus})
        *status = AdLoadingStatus::NotLoaded;
    AdmobAdsManager::SetNotifyReward(nullptr);
}
