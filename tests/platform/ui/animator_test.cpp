/*
 * Checks how an Animator stores named bools and triggers, what it logs for names it does not know
 * and which changes it traces. The fixture loads the parameters as data, then collects the
 * engine's "animator" trace events in traced. Tests call the animator directly and compare its
 * state, the error log and that list.
 */
#include "platform/ui/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_support.h"

namespace engine {
namespace {

using nlohmann::json;
using ui_test::UiTest;

class AnimatorTest : public UiTest {
  protected:
    // Members are built in declaration order, and each of these needs the one before it: the popup
    // takes the canvas as parent and the animator lives on the popup. Event() repeats the
    // resulting path, "Canvas/Popup".
    GameObject& panel = scene.CreateObject("Canvas");
    GameObject& popup = scene.CreateObject("Popup", &panel.transform());
    Animator& animator = popup.AddComponent<Animator>();
    std::vector<json> traced;

    void SetUp() override {
        // Locked starts true so that setting it to false counts as a change in the trace test.
        SetField(animator, "Animator", "bools", {{"Open", false}, {"Locked", true}});
        SetField(animator, "Animator", "triggers", {{"Show", false}, {"Hide", false}});
        engine.trace().Subscribe([this](std::string_view kind, const json& fields) {
            if (kind == "animator") traced.push_back(fields);
        });
    }
    static json Event(const char* parameter, bool value) {
        return {{"object", "Canvas/Popup"}, {"parameter", parameter}, {"value", value}};
    }
};

// Each call uses a different name, so the eight errors can be matched one by one and in call
// order. The maps are compared whole at the end, which would reveal an entry added by a misspelled
// name.
TEST_F(AnimatorTest, UnknownParametersAreLoggedOnceEachAndNothingIsCreated) {
    animator.SetBool("Opne", true);
    EXPECT_FALSE(animator.GetBool("Missing"));
    animator.SetTrigger("Sohw");
    animator.ResetTrigger("Gone");
    EXPECT_FALSE(animator.GetTrigger("Nope"));
    EXPECT_FALSE(animator.ConsumeTrigger("Never"));
    // A bool is not a trigger, nor the other way round.
    animator.SetTrigger("Open");
    animator.SetBool("Show", true);

    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Parameter 'Opne' does not exist.",
                            "Parameter 'Missing' does not exist.",
                            "Parameter 'Sohw' does not exist.",
                            "Parameter 'Gone' does not exist.",
                            "Parameter 'Nope' does not exist.",
                            "Parameter 'Never' does not exist.",
                            "Parameter 'Open' does not exist.",
                            "Parameter 'Show' does not exist.",
                        }));
    EXPECT_EQ(animator.bools(), (std::map<std::string, bool>{{"Open", false}, {"Locked", true}}));
    EXPECT_EQ(animator.triggers(), (std::map<std::string, bool>{{"Show", false}, {"Hide", false}}));
    EXPECT_TRUE(traced.empty());
}

TEST_F(AnimatorTest, TriggersStaySetUntilConsumedOrReset) {
    animator.SetTrigger("Show");
    // Setting a trigger twice leaves one pending request, not two: the first consume below returns
    // true and the second false.
    animator.SetTrigger("Show");
    EXPECT_TRUE(animator.GetTrigger("Show"));
    EXPECT_TRUE(animator.GetTrigger("Show"));  // reading does not consume
    EXPECT_TRUE(animator.ConsumeTrigger("Show"));
    EXPECT_FALSE(animator.ConsumeTrigger("Show"));
    EXPECT_FALSE(animator.GetTrigger("Show"));

    animator.SetTrigger("Hide");
    animator.ResetTrigger("Hide");
    EXPECT_FALSE(animator.ConsumeTrigger("Hide"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AnimatorTest, ChangesAreTracedAndRepeatsAreNot) {
    animator.SetBool("Open", true);
    animator.SetBool("Open", true);
    animator.SetBool("Locked", false);
    animator.SetTrigger("Show");
    animator.SetTrigger("Show");
    animator.ConsumeTrigger("Show");
    animator.ResetTrigger("Hide");  // already clear
    // Seven calls give four events. The repeated Open and Show add nothing, and consuming Show is
    // traced as a change to false.
    EXPECT_EQ(traced, (std::vector<json>{Event("Open", true), Event("Locked", false),
                                         Event("Show", true), Event("Show", false)}));
    EXPECT_TRUE(animator.GetBool("Open"));
    EXPECT_FALSE(animator.GetBool("Locked"));
}

TEST_F(AnimatorTest, ParametersComeFromData) {
    SetField(animator, "Animator", "triggers", {{"Intro", true}});
    SetField(animator, "Animator", "speed", 0.5);
    EXPECT_TRUE(animator.ConsumeTrigger("Intro"));  // a trigger set in data is pending
    // Show is now an unknown name, and unknown names read as false.
    EXPECT_FALSE(animator.GetTrigger("Show"));      // the new list replaced the old one
    EXPECT_FLOAT_EQ(animator.speed, 0.5f);
    // A string where a bool belongs is refused with an exception, and Open is still known
    // afterwards.
    EXPECT_THROW(SetField(animator, "Animator", "bools", {{"Open", "yes"}}), DataError);
    EXPECT_TRUE(animator.HasBool("Open"));
}

}  // namespace
}  // namespace engine
