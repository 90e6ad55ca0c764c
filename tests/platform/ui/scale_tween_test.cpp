#include "platform/ui/scale_tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/transform.h"
#include "ui_test_support.h"

namespace engine {
namespace {

using ui_test::UiTest;

// A button at rest scale 2 that swells by 10 % once a second; frames of a quarter second land
// exactly on the quarter points of the cycle.
class ScaleTweenTest : public UiTest {
  protected:
    GameObject& button = scene.CreateObject("ClaimButton");
    ScaleTween* tween = nullptr;

    void SetUp() override {
        button.transform().SetLocalScale(Vec3(2.0f));
        tween = &button.AddComponent<ScaleTween>();
        SetField(*tween, "ScaleTween", "scaleTo", 1.1);
        SetField(*tween, "ScaleTween", "duration", 1.0);
    }
    float ScaleAfter(int frames, double dt = 0.25) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
        const Vec3 s = button.transform().localScale();
        EXPECT_FLOAT_EQ(s.x, s.y);
        EXPECT_FLOAT_EQ(s.x, s.z);
        return s.x;
    }
};

TEST_F(ScaleTweenTest, SwellsToItsPeakAtHalfThePeriodAndLoops) {
    const std::vector<float> expected{2.1f, 2.2f, 2.1f, 2.0f, 2.1f, 2.2f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(ScaleAfter(1), expected[i], 1e-5) << "after " << (i + 1) * 0.25 << " s";
}

TEST_F(ScaleTweenTest, CountsScaledTime) {
    engine.clocks().SetTimeScale(0.5f);
    EXPECT_NEAR(ScaleAfter(2), 2.1f, 1e-5);  // half a second of real time, a quarter scaled
    engine.clocks().SetTimeScale(0.0f);
    EXPECT_NEAR(ScaleAfter(3), 2.1f, 1e-5);
}

TEST_F(ScaleTweenTest, SwitchingOffOrHidingPutsTheRestScaleBack) {
    ScaleAfter(2);
    tween->SetEnabled(false);
    EXPECT_FLOAT_EQ(ScaleAfter(1), 2.0f);

    // Switched on again it swells from where it rests now, from the start of a cycle.
    button.transform().SetLocalScale(Vec3(3.0f));
    tween->SetEnabled(true);
    EXPECT_NEAR(ScaleAfter(2), 3.3f, 1e-5);

    ScaleAfter(1);
    button.SetActive(false);
    EXPECT_FLOAT_EQ(button.transform().localScale().x, 3.0f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScaleTweenTest, ABadDurationHoldsStillAndIsReportedOnce) {
    for (const double duration : {0.0, -1.0}) {
        SCOPED_TRACE(duration);
        SetField(*tween, "ScaleTween", "duration", duration);
        EXPECT_FLOAT_EQ(ScaleAfter(5), 2.0f);
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "ScaleTween 'ClaimButton': duration must be a positive number of "
                            "seconds and scaleTo a finite factor"});
}

}  // namespace
}  // namespace engine
