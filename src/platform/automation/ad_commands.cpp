/*
 * Carries out the `ads` and `consent` script lines in two stages that meet in a ScriptCommand. The
 * Read functions check the words and store them in its name, text, number and on fields, rejecting
 * bad ones through BadScriptLine. The Apply functions pass those fields to the SDK services or the
 * settings and do not check the words again, so a word added on one side needs its branch on the
 * other. Apply returns an empty string on success, otherwise the reason for the failure.
 */
#include "platform/automation/ad_commands.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/automation/script_operands.h"
#include "platform/automation/script_parser.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

// The setting decides which field its operand lands in: `fill` uses text and on, `latency` number,
// `thread` text, the remaining two-way settings on. `close` reads no operand.
void ReadAdsCommand(ScriptOperands& o, ScriptCommand& c) {
    c.name = o.Word("an ads setting");
    // True for the first word and false for the second, so `adapter ready` stores on = true and
    // `adapter not-ready` on = false.
    const auto onOff = [&o](const char* on, const char* off) {
        const std::string state = o.Word(std::string(on) + " or " + off);
        if (state != on && state != off)
            BadScriptLine(std::string("expected ") + on + " or " + off + ", found " + state);
        return state == on;
    };
    if (c.name == "fill") {
        c.text = o.Word("an ad format");
        // ApplyAdsCommand compares these names with ToString(format). A word matching no format
        // would change nothing there and still count as success, so it has to be stopped here.
        static const char* const kFormats[] = {"banner",   "mediumRectangle", "interstitial",
                                               "rewarded", "appOpen",         "all"};
        if (std::find(std::begin(kFormats), std::end(kFormats), c.text) == std::end(kFormats))
            BadScriptLine("'" + c.text +
                          "' is not an ad format (banner, mediumRectangle, interstitial, "
                          "rewarded, appOpen or all)");
        c.on = onOff("on", "off");
    } else if (c.name == "latency") {
        c.number = o.Duration("a latency in seconds");
    } else if (c.name == "thread") {
        c.text = o.Word("sdk or caller");
        if (c.text != "sdk" && c.text != "caller")
            BadScriptLine("expected sdk or caller, found " + c.text);
    } else if (c.name == "fail-to-show" || c.name == "offline") {
        c.on = onOff("on", "off");
    } else if (c.name == "adapter") {
        c.on = onOff("ready", "not-ready");
    } else if (c.name != "close") {
        BadScriptLine("'" + c.name +
                      "' is not an ads setting (fill, latency, thread, fail-to-show, "
                      "adapter, offline or close)");
    }
}

void ReadConsentCommand(ScriptOperands& o, ScriptCommand& c) {
    c.name = o.Word("a consent status, choice or answer");
    const auto oneOf = [&o](std::initializer_list<const char*> words, const char* what) {
        const std::string word = o.Word(what);
        for (const char* w : words)
            if (word == w) return word;
        std::string list;
        for (const char* w : words) list += std::string(list.empty() ? "" : ", ") + w;
        BadScriptLine("'" + word + "' is not " + what + " (" + list + ")");
    };
    if (c.name == "choice") {
        c.text = oneOf({"agree", "refuse", "close", "wait"}, "a choice");
    } else if (c.name == "answer") {
        // `wait` is left out here: ApplyConsentCommand turns whatever is neither agree nor refuse
        // into Close, so it would dismiss the form.
        c.text = oneOf({"agree", "refuse", "close"}, "an answer");
    } else if (c.name != "unknown" && c.name != "notRequired" && c.name != "required" &&
               c.name != "obtained") {
        BadScriptLine("'" + c.name +
                      "' is not a consent status (unknown, notRequired, required or "
                      "obtained), choice or answer");
    }
}

std::string ApplyAdsCommand(Engine& engine, const ScriptCommand& c) {
    MobileAdsSdk* sdk = engine.service<MobileAdsSdk>();
    if (!sdk) return "this run has no mobile ads SDK";
    if (c.name == "fill") {
        // `all` passes this test for each entry of kAdFormats, a single name only where ToString
        // gives the same word.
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
        // The doubled braces make nested JSON objects, for `choice agree`
        // {"consent":{"playerChoice":"agree"}}; with single inner braces the pair would become an
        // array of two strings.
        engine.settings().Merge({{"consent", {{"playerChoice", c.text}}}});
    } else if (c.name == "answer") {
        const ConsentChoice choice = c.text == "agree"    ? ConsentChoice::Consent
                                     : c.text == "refuse" ? ConsentChoice::DoNotConsent
                                                          : ConsentChoice::Close;
        if (!sdk->AnswerForm(choice)) return "no consent form is waiting for the player";
    } else {
        // The status goes into the settings before Reset, so whatever the SDK reads from then on
        // is already the new one.
        engine.settings().Merge({{"consent", {{"status", c.name}}}});
        sdk->Reset();
    }
    return {};
}

}  // namespace engine
