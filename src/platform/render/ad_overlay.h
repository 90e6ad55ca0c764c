#pragma once

#include <optional>

namespace engine {

class Engine;

// What the mobile ads SDK puts on the screen, drawn over the game the way a phone would show
// test ads: each banner view on screen as a labelled test creative at its place, and a shown
// full-screen ad over everything with its close control (a rewarded one counts down to its
// reward first). Call inside an ImGui frame, after the panels. Nothing without the SDK.
void DrawAds(Engine& engine);

// Where the close control of the full-screen ad was drawn last, in window pixels (top-left
// corner, then size); nothing while no full-screen ad is on screen. For tests that click it.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};
std::optional<PixelRect> FullScreenAdCloseControl();

}  // namespace engine
