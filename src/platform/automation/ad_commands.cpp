/*
 * Carries out the scripts' `ads` and `consent` commands on the SDK services found in the engine,
 * and answers with an empty string or a reason. The parser has already limited the words, so some
 * branches here let their last case take whatever remains. Ads settings go straight to the SDK
 * object, while consent choices and statuses travel through the engine's settings.
 */
#include "platform/automation/ad_commands.h"

#include <nlohmann/json.hpp>

#include "platform/automation/script_parser.h"
#include "platform/engine/engine.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

std::string ApplyAdsCommand(Engine& engine, const ScriptCommand& c) {
    MobileAdsSdk* sdk = engine.service<MobileAdsSdk>();
    if (!sdk) return "this run has no mobile ads SDK";
    if (c.name == "fill") {
        // "all" matches each format in turn; another word matches the format whose ToString
        // spelling equals it.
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

std::string ApplyConsentCommand(Engine& engine, const ScriptCommand& c) {
    ConsentSdk* sdk = engine.service<ConsentSdk>();
    if (!sdk) return "this run has no consent SDK";
    // The consent SDK reads how the device and the player behave from the settings at each call.
    if (c.name == "choice") {
        engine.settings().Merge({{"consent", {{"playerChoice", c.text}}}});
    } else if (c.name == "answer") {
        const ConsentChoice choice = c.text == "agree"    ? ConsentChoice::Consent
                                     : c.text == "refuse" ? ConsentChoice::DoNotConsent
                                                          : ConsentChoice::Close;
        if (!sdk->AnswerForm(choice)) return "no consent form is waiting for the player";
    } else {
        // The command's name is itself the status here, for example "required", and it is in the
        // settings before Reset() runs.
        engine.settings().Merge({{"consent", {{"status", c.name}}}});
        sdk->Reset();
    }
    return {};
}

}  // namespace engine
