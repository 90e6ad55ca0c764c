/*
 * Draws the consent form as a dimmed full-screen window with a panel in the middle, and hands the
 * player's choice to the consent SDK. Whether the form shows is the SDK's decision, asked on each
 * call, so nothing is stored here. A press does not cut the drawing short: the rest of the form
 * still runs, which keeps each Begin and style push paired with its end.
 */
#include "platform/render/consent_overlay.h"

#include <imgui.h>

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/sdk/consent_sdk.h"

namespace engine {

namespace {

constexpr const char* kTitle = "This game asks for your consent to use your personal data to:";
constexpr const char* kPurposes[] = {
    "Personalised advertising and content, advertising and content measurement",
    "Store and/or access information on a device",
};
constexpr const char* kFootnote =
    "Your choice applies to this game on this device. You can change it later in the "
    "game's privacy settings.";

// The colour is popped again at once, so it applies to this button alone.
bool WideButton(const char* label, float width, ImU32 colour) {
    ImGui::PushStyleColor(ImGuiCol_Button, colour);
    const bool pressed = ImGui::Button(label, ImVec2(width, ImGui::GetFrameHeight() * 1.6f));
    ImGui::PopStyleColor();
    return pressed;
}

}  // namespace

void DrawConsentForm(Engine& engine) {
    ConsentSdk* consent = engine.service<ConsentSdk>();
    if (!consent || !consent->formWaiting()) return;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // A window over the whole screen dims the game and takes every touch: the form is modal.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(screen);
    // Focus is taken again on each call, which keeps the form in front of windows opened
    // meanwhile.
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 160));
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    ImGui::Begin("##ConsentForm", nullptr, kFlags);
    // Nine tenths of the screen up to a fixed limit: 400 x 300 gives 360 x 270, while 1080 x 600
    // gives 760 x 330.
    const ImVec2 size(std::min(screen.x * 0.9f, 760.0f), std::min(screen.y * 0.9f, 330.0f));
    ImGui::SetCursorPos(ImVec2((screen.x - size.x) * 0.5f, (screen.y - size.y) * 0.5f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(248, 248, 250, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(30, 30, 36, 255));
    ImGui::BeginChild("##Form", size, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::SetWindowFontScale(1.5f);
    // The width left between the paddings, shared by the wrapped text and the two wide buttons.
    const float inner = size.x - ImGui::GetStyle().WindowPadding.x * 2.0f;
    ImGui::SetCursorPosX(size.x - ImGui::GetStyle().WindowPadding.x -
                         ImGui::CalcTextSize("X").x * 2.5f);
    if (ImGui::SmallButton("X")) consent->AnswerForm(ConsentChoice::Close);
    ImGui::PushTextWrapPos(inner);
    ImGui::TextUnformatted(kTitle);
    ImGui::Spacing();
    for (const char* purpose : kPurposes) {
        ImGui::Bullet();
        ImGui::TextWrapped("%s", purpose);
    }
    ImGui::Spacing();
    ImGui::TextUnformatted(kFootnote);
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    // White text for the coloured buttons only, on top of the dark text pushed for the panel.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    if (WideButton("Consent", inner, IM_COL32(26, 115, 232, 255)))
        consent->AnswerForm(ConsentChoice::Consent);
    if (WideButton("Do not consent", inner, IM_COL32(95, 99, 104, 255)))
        consent->AnswerForm(ConsentChoice::DoNotConsent);
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::EndChild();
    // Takes off the panel's background and text colours; the dimming colour goes after End.
    ImGui::PopStyleColor(2);
    ImGui::End();
    ImGui::PopStyleColor();
}

}  // namespace engine
