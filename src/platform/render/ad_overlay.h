#pragma once

namespace engine {

class Engine;

// What the mobile ads SDK puts on the screen, drawn over the game the way a phone would show
// test ads: each banner view on screen as a labelled test creative at its place, and a shown
// full-screen ad over everything with its close control (a rewarded one counts down to its
// reward first). Call inside an ImGui frame, after the panels. Nothing without the SDK.
void DrawAds(Engine& engine);

}  // namespace engine
