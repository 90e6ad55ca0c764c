// The complete panel's two reward lines: which one shows when, and that each stays on one line
// of its box in the panels' own typeface.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "gameplay/vro_play_ui.h"
#include "helpers/hosted_game.h"
#include "platform/render/ui_fonts.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

// Whether `text` at `fontSize` stays on one line `width` wide, broken as the panels break it.
bool FitsOnOneLine(const std::string& text, float fontSize, float width) {
    ImGuiContext* context = ImGui::CreateContext();
    bool fits = false;
    {
        engine::UiFonts fonts;
        EXPECT_FALSE(fonts.fallback()) << fonts.error();
        ImGui::GetIO().Fonts->Build();
        ImFont* font = fonts.ForPixelSize(fontSize);
        const char* end = text.data() + text.size();
        fits =
            font->CalcWordWrapPositionA(fontSize / font->FontSize, text.data(), end, width) == end;
    }
    ImGui::DestroyContext(context);
    return fits;
}

class CompletePanelTest : public HostedGameTest {
  protected:
    CompletePanelTest() : HostedGameTest(5, AdManager::Removed) {}
};

TEST_F(CompletePanelTest, OpensOnTheRewardAloneAndEachLineFitsItsBox) {
    VRO_PlayUI& ui = Play(0);
    ui.StartSequence(ui.completefun());
    Run(4.2);
    ASSERT_TRUE(ui.CompletePanel->activeInHierarchy());
    EXPECT_TRUE(ui.levelReward->gameObject().activeInHierarchy());
    EXPECT_FALSE(ui.NewReward->gameObject().activeInHierarchy()) << "the bonus is not paid yet";

    // The widest each line gets: the top reward of 999, tripled.
    const struct {
        engine::Text* line;
        std::string widest;
    } lines[] = {{ui.levelReward.get(), "Reward: 999"}, {ui.NewReward.get(), "New Reward: 2997"}};
    for (const auto& [line, widest] : lines) {
        SCOPED_TRACE(line->gameObject().name());
        const auto* box = line->gameObject().GetComponent<engine::RectTransform>();
        ASSERT_NE(box, nullptr);
        const auto size = static_cast<float>(line->fontSize);
        EXPECT_TRUE(FitsOnOneLine(line->text, size, box->sizeDelta.x)) << line->text;
        EXPECT_TRUE(FitsOnOneLine(widest, size, box->sizeDelta.x)) << widest;
        EXPECT_LE(size, box->sizeDelta.y);
    }

    // Taking the offer (the video's reward arriving) swaps the lines.
    ui.GiveCoins();
    EXPECT_FALSE(ui.levelReward->gameObject().activeInHierarchy());
    EXPECT_TRUE(ui.NewReward->gameObject().activeInHierarchy());
}

}  // namespace
