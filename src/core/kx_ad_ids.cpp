/*
 * Defines the analytics switch, off at first, and registers it by name.
 */
#include "core/kx_ad_ids.h"

#include "platform/assets/registry.h"

std::atomic<bool> KX_AdIDs::Check_Analytics{false};

STUNTDRIVE_REGISTER_COMPONENT(KX_AdIDs, [](engine::TypeInfo<KX_AdIDs>& t) {
    t.Static("Check_Analytics", &KX_AdIDs::Check_Analytics);
});
