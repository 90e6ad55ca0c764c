#include "ads/admob_ads_manager.h"

#include "platform/assets/registry.h"
#include "platform/engine/game_object.h"

engine::Ref<AdmobAdsManager> AdmobAdsManager::Instance;
std::atomic<bool> AdmobAdsManager::InterstitialShowd{false};
std::atomic<bool> AdmobAdsManager::RewardVideoShowed{false};
std::atomic<bool> AdmobAdsManager::ForeGroundedAD{false};

STUNTDRIVE_REGISTER_COMPONENT(AdmobAdsManager, [](engine::TypeInfo<AdmobAdsManager>& t) {
    t.Base<MediationHandler>()
        .Static("Instance", &AdmobAdsManager::Instance)
        .Static("InterstitialShowd", &AdmobAdsManager::InterstitialShowd)
        .Static("RewardVideoShowed", &AdmobAdsManager::RewardVideoShowed)
        .Static("ForeGroundedAD", &AdmobAdsManager::ForeGroundedAD);
});
