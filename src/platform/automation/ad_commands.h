#pragma once

#include <string>

namespace engine {

class Engine;
struct ScriptCommand;

// The scenario scripts' hold on the mobile ads SDK: fill per format, latency, the callback
// thread, failure to show, the MobileAds adapter, offline, and closing the full-screen ad on
// screen. Returns an empty string, or why the command could not be carried out.
std::string ApplyAdsCommand(Engine& engine, const ScriptCommand& command);

// What the consent SDK reports from its next information update on: "unknown",
// "notRequired", "required" or "obtained".
void SetConsentStatus(Engine& engine, const std::string& status);

}  // namespace engine
