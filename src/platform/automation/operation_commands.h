#pragma once

namespace engine {

class Engine;
struct ScriptCommand;

// `press`: clicks the first active, interactable button in the loaded scenes bound to the
// command's Type.Operation (and argument, when given). Fails listing the bound buttons and why
// each cannot be used.
void PressBoundButton(Engine& engine, const ScriptCommand& command);

// `call`: the registered operation on the live instance of the type, bypassing the screen.
void CallOperation(Engine& engine, const ScriptCommand& command);

}  // namespace engine
