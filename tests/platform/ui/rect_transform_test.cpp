/*
 * Checks the arithmetic that turns anchors, pivot, offset and size delta into rectangles, and the
 * walk up the object tree that supplies the parent rectangle. RectIn works on a parent rectangle
 * handed to it, while ParentRect and CanvasRect find theirs through the ancestors, and HitTest
 * compares a point with the result. The tests write the public layout fields directly and read the
 * rectangles back with no frame run in between.
 */
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "ui_test_support.h"

namespace engine {
namespace {

using ui_test::UiTest;

class RectTransformTest : public UiTest {
  protected:
    GameObject& canvasObject = scene.CreateObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();

    // Adds a child with default layout, which is 100x100 centred on its parent; the tests override
    // only what they need.
    RectTransform& Element(const char* name, GameObject& parent) {
        return scene.CreateObject(name, &parent.transform()).AddComponent<RectTransform>();
    }
};

TEST_F(RectTransformTest, RectInParentFollowsAnchorsPivotAndSize) {
    const UiRect screen{{0, 0}, {1280, 720}};
    struct Case {
        const char* what;
        UiRect parent;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        UiRect expected;
    } cases[] = {
        {"defaults: centred 100x100",
         screen,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 100},
         {{590, 310}, {690, 410}}},
        {"corner at 0,0 with an offset",
         screen,
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {200, 50},
         {{10, 20}, {210, 70}}},
        {"opposite corner, pulled inwards",
         screen,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 40},
         {{1170, 670}, {1270, 710}}},
        {"stretched to fill", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, screen},
        {"stretched with margins",
         screen,
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -20},
         {{20, 10}, {1260, 710}}},
        {"stretched, pivot in a corner, moved",
         screen,
         {0, 0},
         {1, 1},
         {0, 1},
         {5, -5},
         {-40, -20},
         {{5, 15}, {1245, 715}}},
        {"a bar along one edge",
         screen,
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 80},
         {{0, 640}, {1280, 720}}},
        {"inside a parent away from 0,0",
         {{100, 50}, {300, 150}},
         {0.25f, 0.5f},
         {0.25f, 0.5f},
         {0.5f, 0.5f},
         {10, 0},
         {20, 20},
         {{150, 90}, {170, 110}}},
        {"half stretched inside a parent",
         {{100, 50}, {300, 150}},
         {0.5f, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         {0, -20},
         {{200, 50}, {300, 130}}},
    };
    RectTransform& rect = Element("E", canvasObject);
    for (const Case& c : cases) {
        // The size is the parent's size times the anchor span, plus sizeDelta. The pivot point
        // lies at the pivot's fraction between the anchors, plus the offset, and the rectangle is
        // hung around it. For the moved corner pivot: size 1280-40 by 720-20 is 1240x700, the
        // pivot point is 0+5, 720-5, and as the pivot is at the far y end the rectangle starts at
        // 715-700, giving 5,15 to 1245,715.
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.position;
        rect.sizeDelta = c.sizeDelta;
        EXPECT_EQ(rect.RectIn(c.parent), c.expected) << c.what;
    }
}

TEST_F(RectTransformTest, CanvasRectWalksUpToTheNearestElementOrTheCanvas) {
    canvas.referenceResolution = {1000, 500};
    // The canvas's own layout values do not move the canvas area.
    canvasObject.AddComponent<RectTransform>().anchoredPosition = {300, 300};
    // An offset of 300,300 on the canvas object would shift everything below it if the canvas were
    // laid out like its children; a root canvas instead spans 0,0 to its reference resolution.
    EXPECT_EQ(canvasObject.GetComponent<RectTransform>()->CanvasRect(),
              (UiRect{{0, 0}, {1000, 500}}));

    RectTransform& panel = Element("Panel", canvasObject);
    panel.anchorMin = {0, 0};
    panel.anchorMax = {1, 1};
    // With full stretch and the default centre pivot, -100 takes 50 off each side, so 1000x500
    // becomes 50,50 to 950,450.
    panel.sizeDelta = {-100, -100};
    EXPECT_EQ(panel.ParentRect(), (UiRect{{0, 0}, {1000, 500}}));
    EXPECT_EQ(panel.CanvasRect(), (UiRect{{50, 50}, {950, 450}}));

    // A plain object in between (a grouping node) takes no part in layout.
    GameObject& group = scene.CreateObject("Group", &panel.transform());
    // The group has no RectTransform, so the icon is placed against the panel: its corner is 50+5,
    // 50+5.
    RectTransform& icon = Element("Icon", group);
    icon.anchorMin = icon.anchorMax = icon.pivot = {0, 0};
    icon.sizeDelta = {40, 30};
    icon.anchoredPosition = {5, 5};
    EXPECT_EQ(icon.CanvasRect(), (UiRect{{55, 55}, {95, 85}}));

    // A canvas inside the tree is laid out like any element.
    GameObject& inner = scene.CreateObject("Popup", &panel.transform());
    Canvas& innerCanvas = inner.AddComponent<Canvas>();
    RectTransform& innerRect = inner.AddComponent<RectTransform>();
    // The panel's centre is 500,250, so a 200x100 popup with default anchors covers 400,200 to
    // 600,300.
    innerRect.sizeDelta = {200, 100};
    EXPECT_FALSE(innerCanvas.isRootCanvas());
    EXPECT_EQ(&innerCanvas.rootCanvas(), &canvas);
    EXPECT_EQ(innerRect.CanvasRect(), (UiRect{{400, 200}, {600, 300}}));
    // The label is centred in the popup's rectangle, not in a new area starting at 0,0, so results
    // inside a nested canvas stay in the root canvas's coordinates.
    EXPECT_EQ(Element("Label", inner).CanvasRect(), (UiRect{{450, 200}, {550, 300}}));

    // Outside any canvas there is nothing to lay out against.
    RectTransform& stray = scene.CreateObject("Stray").AddComponent<RectTransform>();
    EXPECT_EQ(stray.ParentRect(), UiRect{});
    // The parent rectangle is empty and sits at 0,0, so the default 100x100 element is centred on
    // that point.
    EXPECT_EQ(stray.CanvasRect(), (UiRect{{-50, -50}, {50, 50}}));
}

TEST_F(RectTransformTest, HitTestCountsEdgesAndRefusesEmptyRects) {
    RectTransform& button = Element("Button", canvasObject);
    button.anchorMin = button.anchorMax = button.pivot = {0, 0};
    button.sizeDelta = {100, 50};
    button.anchoredPosition = {10, 10};
    struct Case {
        Vec2 point;
        bool inside;
    } cases[] = {{{60, 35}, true},    {{10, 10}, true},     {{110, 60}, true},
                 {{9.9f, 30}, false}, {{50, 60.1f}, false}, {{-60, -35}, false}};
    // The button covers 10,10 to 110,60, and points exactly on either corner count as inside.
    for (const Case& c : cases)
        EXPECT_EQ(button.HitTest(c.point), c.inside) << c.point.x << "," << c.point.y;

    // At zero width both vertical edges lie at x = 10, so the inclusive edge test alone would
    // accept this point.
    button.sizeDelta = {0, 50};
    EXPECT_FALSE(button.HitTest({10, 30}));
    // A width of -20 makes the rectangle run from x = 10 back to -10. The point lies between those
    // edges and must still miss.
    button.sizeDelta = {-20, 50};
    EXPECT_FALSE(button.HitTest({0, 30}));
}

TEST_F(RectTransformTest, CanvasRefusesAnEmptyReferenceResolution) {
    SetField(canvas, "Canvas", "referenceResolution", nlohmann::json::array({1920, 1080}));
    EXPECT_EQ(canvas.referenceResolution, Vec2(1920, 1080));
    EXPECT_THROW(
        SetField(canvas, "Canvas", "referenceResolution", nlohmann::json::array({0, 1080})),
        DataError);
    // The 800 is valid by itself, but the pair is refused as a whole, so the width stays at 1920.
    EXPECT_THROW(
        SetField(canvas, "Canvas", "referenceResolution", nlohmann::json::array({800, -1})),
        DataError);
    EXPECT_EQ(canvas.referenceResolution, Vec2(1920, 1080));
    SetField(canvas, "Canvas", "referenceResolution", {{"y", 1200}});  // the rest stays
    EXPECT_EQ(canvas.referenceResolution, Vec2(1920, 1200));
    EXPECT_EQ(Canvas().referenceResolution, Vec2(1280, 720));
}

}  // namespace
}  // namespace engine
