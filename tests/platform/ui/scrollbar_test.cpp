/*
 * Checks that a scrollbar keeps its value and size within 0 to 1 and, given two or more steps,
 * moves the value to the nearest evenly spaced stop. A new step count refits the current value,
 * and listeners hear of it only if the value changes. Data follows the same clamping and snapping,
 * but a negative step count, which the setter reads as 0, throws.
 */
#include "platform/ui/scrollbar.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ui_test_support.h"

namespace engine {
namespace {

using ui_test::UiTest;

class ScrollbarTest : public UiTest {
  protected:
    Scrollbar& bar = scene.CreateObject("Bar").AddComponent<Scrollbar>();
};

TEST_F(ScrollbarTest, ValueClampsAndSnapsToSteps) {
    struct Case {
        int steps;
        float in, expected;
    } cases[] = {
        {0, 0.37f, 0.37f},
        {0, 1.4f, 1.0f},
        {0, -0.1f, 0.0f},
        {1, 0.37f, 0.37f},  // a single step cannot hold a value: it moves freely
        {2, 0.49f, 0.0f},
        {2, 0.51f, 1.0f},
        {5, 0.37f, 0.25f},
        {5, 0.38f, 0.5f},
        {5, 2.0f, 1.0f},
        {11, 0.33f, 0.3f},
        {0, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        bar.SetNumberOfSteps(c.steps);
        // With n steps the stops lie 1/(n-1) apart. Five steps give 0.25: 0.37 is 1.48 stops and
        // rounds to 1, while 0.38 is 1.52 and rounds to 2, hence 0.25 and 0.5.
        bar.SetValue(c.in);
        EXPECT_FLOAT_EQ(bar.value(), c.expected) << c.steps << " steps, " << c.in;
    }
}

TEST_F(ScrollbarTest, ListenersHearChangesIncludingASnapFromNewSteps) {
    std::vector<float> heard;
    bar.onValueChanged().AddListener([&](float v) { heard.push_back(v); });
    bar.SetValue(0.4f);
    bar.SetValue(0.4f);
    bar.SetNumberOfSteps(3);   // 0.4 snaps to 0.5
    bar.SetValue(0.6f);        // snaps to 0.5: no change
    bar.SetNumberOfSteps(-4);  // reads as 0: free again, the value stays at 0.5
    EXPECT_EQ(heard, (std::vector<float>{0.4f, 0.5f}));
    EXPECT_EQ(bar.numberOfSteps(), 0);
}

TEST_F(ScrollbarTest, SizeClamps) {
    bar.SetSize(1.5f);
    EXPECT_EQ(bar.size(), 1.0f);
    bar.SetSize(-1.0f);
    EXPECT_EQ(bar.size(), 0.0f);
    SetField(bar, "Scrollbar", "size", 0.3);
    EXPECT_FLOAT_EQ(bar.size(), 0.3f);
    // An oversized size from data is clamped like one from code, not refused.
    SetField(bar, "Scrollbar", "size", 3);
    EXPECT_EQ(bar.size(), 1.0f);
}

TEST_F(ScrollbarTest, DataValueSnapsToStepsReadLater) {
    GameObject& object = scene.CreateObject("Loaded");
    auto& loaded = static_cast<Scrollbar&>(
        object.AttachUnawakened(TypeRegistry::Global().Find("Scrollbar")->Create()));
    // The value arrives before the steps that shape it. Three steps put stops at 0, 0.5 and 1, so
    // 0.7 reads as 0.5 even before waking, and waking must not move it again.
    SetField(loaded, "Scrollbar", "value", 0.7);
    SetField(loaded, "Scrollbar", "numberOfSteps", 3);
    EXPECT_FLOAT_EQ(loaded.value(), 0.5f);
    object.AwakeComponents();
    EXPECT_FLOAT_EQ(loaded.value(), 0.5f);
    // Once awake, a data write is still clamped first: 4 becomes 1, which is itself a stop.
    SetField(loaded, "Scrollbar", "value", 4);
    EXPECT_FLOAT_EQ(loaded.value(), 1.0f);
    EXPECT_THROW(SetField(loaded, "Scrollbar", "numberOfSteps", -1), DataError);
    EXPECT_EQ(loaded.numberOfSteps(), 3);
}

}  // namespace
}  // namespace engine
