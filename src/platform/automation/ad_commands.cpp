#include "platform/automation/ad_commands.h"

#include <nlohmann/json.hpp>

#include "platform/automation/script_parser.h"
#include "platform/engine/engine.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

std::string ApplyAdsCommand(Engine& engine, const ScriptCommand& c) {
    MobileAdsSdk* sdk = engine.service<MobileAdsSdk>();
    if (!sdk) return "this run has no mobile ads SDK";
    if (c.name == "fill") {
        for (AdFormat format : kAdFormats)
            if (c.text == "all" || c.text == ToString(format)) sdk->SetFill(format, c.on);
    } else if (c.name == "latency") {
        sdk->SetLatency(c.number);
    } else if (c.name == "thread") {
        sdk->SetCallbackThread(c.text == "sdk" ? CallbackThread::Sdk : CallbackThread::Caller);
    } else if (c.name == "fail-to-show") {
        sdk->SetFailToShow(c.on);
    } else if (c.name == "adapter") {
        sdk->SetAdapterReady(c.on);
    } else if (c.name == "offline") {
        sdk->SetOffline(c.on);
    } else if (c.name == "close") {
        if (!sdk->CloseShowingAd()) return "no full-screen ad is on screen";
    }
    return {};
}

void SetConsentStatus(Engine& engine, const std::string& status) {
    // The consent SDK reads its answers from the settings at every update.
    engine.settings().Merge({{"consent", {{"status", status}}}});
}

}  // namespace engine
