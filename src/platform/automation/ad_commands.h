#pragma once

#include <string>

namespace engine {

class Engine;
class ScriptOperands;
struct ScriptCommand;

// How `ads` and `consent` lines are read: the setting, then its operands.
void ReadAdsCommand(ScriptOperands& operands, ScriptCommand& command);
void ReadConsentCommand(ScriptOperands& operands, ScriptCommand& command);

// The scenario scripts' hold on the mobile ads SDK: fill per format, latency, the callback
// thread, failure to show, the MobileAds adapter, offline, and closing the full-screen ad on
// screen. Returns an empty string, or why the command could not be carried out.
std::string ApplyAdsCommand(Engine& engine, const ScriptCommand& command);

// The consent SDK: what it reports from its next information update on ("unknown",
// "notRequired", "required" or "obtained", the player's remembered answer forgotten), what the
// player does with the next forms ("choice"), or the player's answer to the form on screen
// ("answer"). Returns an empty string, or why the command could not be carried out.
std::string ApplyConsentCommand(Engine& engine, const ScriptCommand& command);

}  // namespace engine
