#pragma once

namespace engine {

class Engine;

// The consent form a waiting consent SDK has on screen, drawn over everything as a phone shows
// it: what the game asks, and the player's three ways out (consent, do not consent, close).
// Call inside an ImGui frame, last. Nothing while no form is waiting.
void DrawConsentForm(Engine& engine);

}  // namespace engine
