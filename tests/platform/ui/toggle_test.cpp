/*
 * Drives one Toggle through code calls, clicks and data writes, with a listener recording each
 * value it is told. Tests compare the whole recorded list, so a missing, repeated or misordered
 * notification fails as surely as a wrong value.
 */
#include "platform/ui/toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui_test_support.h"

namespace engine {
namespace {

using ui_test::UiTest;

class ToggleTest : public UiTest {
  protected:
    GameObject& object = scene.CreateObject("Sound");
    Toggle& toggle = object.AddComponent<Toggle>();
    std::vector<bool> heard;

    void SetUp() override {
        toggle.onValueChanged().AddListener([this](bool on) { heard.push_back(on); });
    }
};

TEST_F(ToggleTest, ListenersHearRealChangesOnly) {
    ASSERT_TRUE(toggle.isOn());
    toggle.SetIsOn(true);
    toggle.SetIsOn(false);
    toggle.SetIsOn(false);
    // This moves the state back to true unheard, so the SetIsOn(true) that follows is no change
    // and the list still holds a single false.
    toggle.SetIsOnWithoutNotify(true);
    toggle.SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<bool>{false}));
    EXPECT_TRUE(toggle.isOn());
}

TEST_F(ToggleTest, ClickFlipsOnlyWhenUsable) {
    EXPECT_TRUE(toggle.Click());
    EXPECT_TRUE(toggle.Click());
    toggle.interactable = false;
    EXPECT_FALSE(toggle.Click());
    toggle.interactable = true;
    object.SetActive(false);
    EXPECT_FALSE(toggle.Click());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(ToggleTest, DataSetsTheStateWithoutTellingListeners) {
    SetField(toggle, "Toggle", "isOn", false);
    SetField(toggle, "Toggle", "interactable", false);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(toggle.interactable);
    EXPECT_TRUE(heard.empty());
    EXPECT_THROW(SetField(toggle, "Toggle", "isOn", 1), DataError);
}

}  // namespace
}  // namespace engine
