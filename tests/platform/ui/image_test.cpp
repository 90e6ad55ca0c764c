/*
 * Checks that image and label components end up with valid values whether these come from setters
 * or from data fields addressed by type name and field name. The tests write through SetField or a
 * setter, then read the public member or getter back. Fill amounts outside 0 to 1 are pulled into
 * range, while wrong JSON types and enum numbers out of range throw DataError and leave the old
 * value standing.
 */
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/text.h"
#include "ui_test_support.h"

namespace engine {
namespace {

using nlohmann::json;
using ui_test::UiTest;

class ImageTest : public UiTest {
  protected:
    Image& image = scene.CreateObject("Bar").AddComponent<Image>();
};

TEST_F(ImageTest, FillAmountIsClampedFromCodeAndFromData) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        float expected;
    } cases[] = {{0.25f, 0.25f}, {1.7f, 1.0f}, {-2.0f, 0.0f}, {0.0f, 0.0f},
                 {1.0f, 1.0f},   {nan, 0.0f},  {inf, 1.0f},   {-inf, 0.0f}};
    for (const Case& c : cases) {
        // No case expects 0.5, so a write that was silently ignored, for instance for NaN, shows
        // up as a failure.
        image.SetFillAmount(0.5f);
        image.SetFillAmount(c.in);
        EXPECT_EQ(image.fillAmount(), c.expected) << "code " << c.in;

        image.SetFillAmount(0.5f);
        SetField(image, "Image", "fillAmount", json(c.in));
        EXPECT_EQ(image.fillAmount(), c.expected) << "data " << c.in;
        EXPECT_EQ(GetField(image, "Image", "fillAmount"), json(c.expected));
    }
}

TEST_F(ImageTest, BadDataIsRefusedAndKeepsTheValue) {
    image.SetFillAmount(0.3f);
    EXPECT_THROW(SetField(image, "Image", "fillAmount", "full"), DataError);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.3f);

    // Both enum writes must be refused before they store anything, so type still reads Simple
    // afterwards.
    EXPECT_THROW(SetField(image, "Image", "type", 9), DataError);
    EXPECT_THROW(SetField(image, "Image", "fillMethod", -1), DataError);
    EXPECT_EQ(image.type, ImageType::Simple);
    // Data carries enums as plain numbers: 3 is Filled and 0 is Horizontal, so reordering the
    // enumerators changes what existing data means.
    SetField(image, "Image", "type", 3);
    SetField(image, "Image", "fillMethod", 0);
    EXPECT_EQ(image.type, ImageType::Filled);
    EXPECT_EQ(image.fillMethod, FillMethod::Horizontal);
}

TEST_F(ImageTest, GraphicFieldsAreSetThroughEveryGraphicType) {
    SetField(image, "Image", "color", json::array({1, 0, 0, 0.5}));
    SetField(image, "Image", "raycastTarget", false);
    SetField(image, "Image", "sprite", "ui/progress_ring.png");
    EXPECT_EQ(image.color, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_FALSE(image.raycastTarget);
    EXPECT_EQ(image.sprite, "ui/progress_ring.png");

    Text& label = scene.CreateObject("Label").AddComponent<Text>();
    EXPECT_EQ(label.color, glm::vec4(1.0f));
    // Three numbers are enough for a colour; alpha then ends at 1.
    SetField(label, "Text", "color", json::array({0, 0, 1}));
    SetField(label, "Text", "text", "Níveau 3");
    SetField(label, "Text", "fontSize", 32);
    SetField(label, "Text", "alignment", 4);
    EXPECT_EQ(label.color, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(label.text, "Níveau 3");
    EXPECT_EQ(label.fontSize, 32);
    EXPECT_EQ(label.alignment, TextAlignment::MiddleCenter);

    EXPECT_THROW(SetField(label, "Text", "alignment", 9), DataError);
    EXPECT_THROW(SetField(label, "Text", "fontSize", 0), DataError);
    EXPECT_EQ(label.alignment, TextAlignment::MiddleCenter);
    EXPECT_EQ(label.fontSize, 32);
}

}  // namespace
}  // namespace engine
