// The menu controller's part of the level list: unlocking, scrolling, choosing, stars.
#include <array>
#include <string>

#include "core/analytics_events.h"
#include "core/kx_ad_ids.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "menu/vro_hci.h"
#include "platform/engine/engine.h"
#include "platform/ui/scale_tween.h"

namespace {

// compare / 19 cut to a few digits, one entry per "compare" 0 to 20: the list has twenty slides,
// and after the last level "compare" reads 20, which still shows the end of the list.
constexpr std::array<float, 21> kScrollForCompare{
    0.0f,   0.052f, 0.1052f, 0.157f, 0.21f,  0.263f, 0.3157f, 0.368f, 0.421f, 0.473f, 0.526f,
    0.578f, 0.631f, 0.684f,  0.736f, 0.789f, 0.842f, 0.894f,  0.947f, 1.0f,   1.0f};

void Log(const std::string& line) {
    engine::Engine::Current().log().Error(line);
}

}  // namespace

bool VRO_HCI::ScrollForCompare(int compare, float& scroll) {
    if (compare < 0 || compare >= static_cast<int>(kScrollForCompare.size())) return false;
    scroll = kScrollForCompare[static_cast<size_t>(compare)];
    return true;
}

void VRO_HCI::UnlockLevels(int top) {
    // After the last level "compare" is one past the last button: every button there is opens,
    // and no marker is shown for a level that does not exist.
    const int buttons = static_cast<int>(LevelNum.size());
    for (int i = 0; i <= top && i < buttons; ++i) {
        engine::Button* button = LevelNum[static_cast<size_t>(i)].get();
        if (button) button->interactable = true;
        if (i < static_cast<int>(lvllockimgs.size()))
            Show(lvllockimgs[static_cast<size_t>(i)], false);
        if (i != top || !button) continue;
        if (auto* tween = button->gameObject().GetComponent<engine::ScaleTween>())
            tween->SetEnabled(true);
        const auto& children = button->transform().children();
        if (!children.empty()) children.front()->gameObject().SetActive(true);
    }
}

void VRO_HCI::SetValue() {
    const int level = Progress().GetInt(keys::level_number);
    if (Progress().GetInt(keys::compare) < level) Progress().SetInt(keys::compare, level);
    float scroll = 0.0f;
    if (!ScrollForCompare(Progress().GetInt(keys::compare), scroll)) return;
    if (engine::Scrollbar* bar = levelScrol.get()) bar->SetValue(scroll);
}

void VRO_HCI::LevelSelection(int num) {
    Progress().SetInt(keys::level_number, num);
    Show(LevelPanal, false);
    Show(LoadingPanel, true);
    isloading = true;
    Show(quitbtnn, false);
    Show(backbtnn, false);
    if (KX_AdIDs::Check_Analytics) {
        const std::string event = SelectedLevel(num, Progress().GetInt(keys::Env));
        LogAnalyticsEvent(event);
        engine::Engine::Current().log().Debug(event);
    }
}

void VRO_HCI::starsfun(int num) {
    const int count = static_cast<int>(stars.size());
    for (int i = 0; i < count && i < 5; ++i) Show(stars[static_cast<size_t>(i)], false);
    if (num >= count)
        Log("starsfun: no star " + std::to_string(num) + "; the list has " + std::to_string(count));
    for (int i = 0; i <= num && i < count; ++i) Show(stars[static_cast<size_t>(i)], true);
}
