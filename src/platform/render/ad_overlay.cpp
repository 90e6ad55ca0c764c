/*
 * Draws the ads SDK's current state with ImGui and passes a press of the close button back to it.
 * DrawAds picks one of two paths: visible banners, or a single full-screen ad. The full-screen
 * path also stores its button's rectangle in a file-level variable, which FullScreenAdCloseControl
 * hands out until a later DrawAds replaces or clears it.
 */
#include "platform/render/ad_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/reflection/class_state.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

namespace {

// Where the last drawn frame put the full-screen ad's close button: a frame of this host's.
std::optional<PixelRect> lastCloseControl;
const bool kCloseControlRestored =
    RememberStartValue("ad overlay close control", &lastCloseControl);

void DrawBanner(const BannerLayout& banner) {
    // The foreground list is rendered above every ImGui window, so a banner needs no window of its
    // own but would also cover the full-screen ad's.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 from(static_cast<float>(banner.x), static_cast<float>(banner.y));
    const ImVec2 to(from.x + static_cast<float>(banner.width),
                    from.y + static_cast<float>(banner.height));
    list->AddRectFilled(from, to, IM_COL32(250, 250, 245, 245));
    list->AddRect(from, to, IM_COL32(60, 120, 200, 255), 0.0f, 0, 2.0f);
    const float size = ImGui::GetFontSize();
    const ImVec2 extent = ImGui::CalcTextSize(banner.label.c_str());
    // Half the spare space goes on each side: a 100 pixel label in a 320 pixel banner starts 110
    // pixels in.
    list->AddText(ImGui::GetFont(), size,
                  ImVec2(from.x + (static_cast<float>(banner.width) - extent.x) * 0.5f,
                         from.y + (static_cast<float>(banner.height) - extent.y) * 0.5f),
                  IM_COL32(40, 40, 40, 255), banner.label.c_str());
}

void DrawFullScreenAd(MobileAdsSdk& sdk, const ShowingAd& ad) {
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(screen);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(20, 24, 32, 255));
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##FullScreenAd", nullptr, kFlags);
    // Set before any measuring, because CalcTextSize and GetFrameHeight follow the window's font
    // scale; measured earlier, the texts would sit off centre.
    ImGui::SetWindowFontScale(2.0f);
    const ImVec2 label = ImGui::CalcTextSize(ad.label.c_str());
    ImGui::SetCursorPos(ImVec2((screen.x - label.x) * 0.5f, screen.y * 0.4f));
    ImGui::TextUnformatted(ad.label.c_str());
    const bool rewarded = ad.format == AdFormat::Rewarded;
    std::string status;
    if (rewarded && !ad.watchedToEnd) {
        // Rounded up, so 4.2 seconds left reads "5 s" and 0 appears only once the time is used up;
        // the clamp keeps an overrun from showing a negative count.
        const double left = std::max(0.0, ad.lengthSeconds - ad.elapsedSeconds);
        status = "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    } else if (rewarded) {
        status = "Reward granted";
    }
    if (!status.empty()) {
        const ImVec2 extent = ImGui::CalcTextSize(status.c_str());
        ImGui::SetCursorPos(ImVec2((screen.x - extent.x) * 0.5f, screen.y * 0.4f + label.y * 2.0f));
        ImGui::TextUnformatted(status.c_str());
    }
    // Closing a rewarded ad before its end gives up the reward, as on a phone.
    const char* close = rewarded && !ad.watchedToEnd ? "Skip (no reward)" : "Close";
    const ImVec2 button(ImGui::CalcTextSize(close).x + 40.0f, ImGui::GetFrameHeight() * 1.4f);
    ImGui::SetCursorPos(ImVec2(screen.x - button.x - 24.0f, 24.0f));
    // The window sits at the screen's origin, so the cursor position doubles as screen pixels. On
    // an 800 pixel wide screen a 200 pixel button starts at 800 - 200 - 24 = 576.
    lastCloseControl = PixelRect{screen.x - button.x - 24.0f, 24.0f, button.x, button.y};
    if (ImGui::Button(close, button)) sdk.CloseShowingAd();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::End();
    ImGui::PopStyleColor();
}

}  // namespace

void DrawAds(Engine& engine) {
    MobileAdsSdk* sdk = engine.service<MobileAdsSdk>();
    if (!sdk) return;
    const ScreenSize screen = engine.device().screen();
    const std::optional<ShowingAd> ad = sdk->showingAd();
    // A full-screen ad covers the whole screen, banners too (they would hide its close button).
    if (!ad)
        for (const BannerLayout& banner : sdk->bannerLayouts(screen))
            if (banner.visible) DrawBanner(banner);
    // Cleared before drawing, so a closed ad leaves no stale rectangle behind.
    lastCloseControl.reset();
    if (ad) DrawFullScreenAd(*sdk, *ad);
}

std::optional<PixelRect> FullScreenAdCloseControl() {
    return lastCloseControl;
}

}  // namespace engine
