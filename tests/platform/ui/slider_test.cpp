#include "platform/ui/slider.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ui_test_support.h"

namespace engine {
namespace {

using ui_test::UiTest;

class SliderTest : public UiTest {
  protected:
    Slider& slider = scene.CreateObject("Volume").AddComponent<Slider>();
    std::vector<float> heard;

    void Listen() {
        slider.onValueChanged().AddListener([this](float v) { heard.push_back(v); });
    }
};

TEST_F(SliderTest, ValueStaysInRangeAndRoundsForWholeNumbers) {
    struct Case {
        float min, max;
        bool whole;
        float in, expected;
    } cases[] = {
        {0, 1, false, 0.4f, 0.4f},
        {0, 1, false, 1.5f, 1.0f},
        {0, 1, false, -3, 0},
        {0, 10, true, 3.4f, 3},
        {0, 10, true, 3.5f, 4},
        {0, 10, true, 12.7f, 10},
        {-5, 5, true, -2.6f, -3},
        {0.5f, 2.5f, true, 2.4f, 2},
        {0.5f, 2.5f, true, 0.6f, 1},
        // Rounding never leaves the range, even when the nearest whole number lies outside.
        {0.5f, 2.5f, true, 0.0f, 1},
        {0.5f, 2.5f, true, 9, 2},
        // No whole number in range: the plain clamp is all that can hold.
        {0.2f, 0.8f, true, 0.7f, 0.8f},
        // A reversed track still keeps the value between its ends.
        {10, 0, false, 12, 10},
        {10, 0, false, 4, 4},
        {0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        slider.SetWholeNumbers(false);
        slider.SetMinValue(-100);
        slider.SetMaxValue(100);
        slider.SetMinValue(c.min);
        slider.SetMaxValue(c.max);
        slider.SetWholeNumbers(c.whole);
        slider.SetValue(c.in);
        EXPECT_FLOAT_EQ(slider.value(), c.expected)
            << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.in;
    }
}

TEST_F(SliderTest, ListenersHearChangesOnly) {
    Listen();
    slider.SetValue(0.5f);
    slider.SetValue(0.5f);
    slider.SetValue(7.0f);  // clamps to 1
    slider.SetValue(1.0f);  // already 1
    slider.SetValueWithoutNotify(0.2f);
    slider.SetValue(0.2f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(slider.value(), 0.2f);
}

TEST_F(SliderTest, NarrowingTheRangeMovesTheValueAndTellsListeners) {
    slider.SetMaxValue(10);
    slider.SetValue(8);
    Listen();
    slider.SetMaxValue(20);  // value unaffected
    slider.SetMaxValue(5);
    slider.SetMinValue(6);  // range 6..5 reversed: the value stays between, at 5
    slider.SetWholeNumbers(true);
    EXPECT_EQ(heard, (std::vector<float>{5.0f}));
    slider.SetMinValue(0);
    slider.SetMaxValue(10);
    slider.SetValue(2.4f);  // whole numbers: 2
    EXPECT_EQ(heard, (std::vector<float>{5.0f, 2.0f}));
}

TEST_F(SliderTest, NormalizedValueMapsTheRange) {
    slider.SetMinValue(10);
    slider.SetMaxValue(30);
    slider.SetValue(15);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.25f);
    slider.SetNormalizedValue(0.75f);
    EXPECT_FLOAT_EQ(slider.value(), 25.0f);
    slider.SetNormalizedValue(3.0f);
    EXPECT_FLOAT_EQ(slider.value(), 30.0f);

    slider.SetMinValue(30);  // empty range
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.0f);
}

TEST_F(SliderTest, DataSetsRangeAndValueInAnyOrder) {
    // The value may be read before the range that makes it valid.
    GameObject& object = scene.CreateObject("Sensitivity");
    auto& loaded = static_cast<Slider&>(
        object.AttachUnawakened(TypeRegistry::Global().Find("Slider")->Create()));
    SetField(loaded, "Slider", "value", 7.6);
    EXPECT_EQ(loaded.value(), 1.0f);  // reads clamped to the default range meanwhile
    SetField(loaded, "Slider", "maxValue", 10);
    SetField(loaded, "Slider", "minValue", 2);
    SetField(loaded, "Slider", "wholeNumbers", true);
    EXPECT_FLOAT_EQ(loaded.value(), 8.0f);
    EXPECT_EQ(GetField(loaded, "Slider", "value"), nlohmann::json(8.0));
    object.AwakeComponents();
    SetField(loaded, "Slider", "maxValue", 100);
    EXPECT_FLOAT_EQ(loaded.value(), 8.0f);  // settled once awake

    EXPECT_THROW(SetField(loaded, "Slider", "value", "high"), DataError);
    EXPECT_THROW(SetField(loaded, "Slider", "minValue", std::numeric_limits<double>::infinity()),
                 DataError);
    EXPECT_FLOAT_EQ(loaded.minValue(), 2.0f);
}

}  // namespace
}  // namespace engine
