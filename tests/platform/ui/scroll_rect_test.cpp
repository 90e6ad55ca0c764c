/*
 * Checks how a scroll view turns a normalized position, 0 to 1 on each axis, into an offset of its
 * larger content. Setting a position from code moves the content at once, so the tests read the
 * content's rectangle on the canvas straight afterwards. Positions from data are clamped and held,
 * and move the content when the view starts. Listeners receive both axes together, and only when
 * the position changes.
 */
#include "platform/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/ui/canvas.h"
#include "ui_test_support.h"

namespace engine {
namespace {

using nlohmann::json;
using ui_test::UiTest;

// A 200x100 viewport at 100,100 on the canvas, its content a list 500 wide and 400 tall.
class ScrollRectTest : public UiTest {
  protected:
    // Declaration order matters: members are initialised from top to bottom, and each object needs
    // its parent to exist already.
    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& view = scene.CreateObject("List", &canvas.transform());
    GameObject& contentObject = scene.CreateObject("Content", &view.transform());
    RectTransform& viewport = view.AddComponent<RectTransform>();
    RectTransform& content = contentObject.AddComponent<RectTransform>();
    ScrollRect& scroll = view.AddComponent<ScrollRect>();

    void SetUp() override {
        canvas.AddComponent<Canvas>();
        viewport.anchorMin = viewport.anchorMax = viewport.pivot = {0, 0};
        viewport.anchoredPosition = {100, 100};
        viewport.sizeDelta = {200, 100};
        // The content hangs from the viewport's top left corner at 100,200, so unscrolled it
        // covers 100,-200 to 600,200.
        content.anchorMin = content.anchorMax = content.pivot = {0, 1};
        content.sizeDelta = {500, 400};
        // The path is built from the object names given above and has to change with them.
        SetField(scroll, "ScrollRect", "content", {{"scene", "Canvas/List/Content"}});
    }
};

TEST_F(ScrollRectTest, PositionsMoveTheContentAcrossItsHiddenPart) {
    struct Case {
        Vec2 position;
        Vec2 contentMin;
    } cases[] = {
        {{0, 1}, {100, -200}},  // left and top edges showing
        {{1, 0}, {-200, 100}},  // right and bottom edges showing
        {{0.5f, 0.5f}, {-50, -50}},
    };
    for (const Case& c : cases) {
        // The hidden part is 500-200 = 300 wide and 400-100 = 300 tall. Horizontal 0.5 moves the
        // content 150 left, from 100 to -50; vertical counts down from 1 at the top, so 0.5 moves
        // it 150 up, from -200 to -50.
        scroll.SetNormalizedPosition(c.position);
        EXPECT_EQ(content.CanvasRect().min, c.contentMin) << c.position.x << "," << c.position.y;
    }
    scroll.SetVerticalNormalizedPosition(1);
    EXPECT_EQ(content.CanvasRect().max.y, viewport.CanvasRect().max.y);
}

TEST_F(ScrollRectTest, PositionsClampAndListenersHearChanges) {
    std::vector<Vec2> heard;
    scroll.onValueChanged().AddListener([&](Vec2 p) { heard.push_back(p); });
    // The 4 clamps to 1 and is heard once; setting 1 again is no change. The NaN that follows the
    // move to 0 must not add an entry either.
    scroll.SetHorizontalNormalizedPosition(4);
    scroll.SetHorizontalNormalizedPosition(1);
    scroll.SetVerticalNormalizedPosition(-1);
    scroll.SetVerticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(heard, (std::vector<Vec2>{{1, 1}, {1, 0}}));

    SetField(scroll, "ScrollRect", "verticalNormalizedPosition", 1.5);
    SetField(scroll, "ScrollRect", "horizontalNormalizedPosition", -0.5);
    EXPECT_EQ(scroll.normalizedPosition(), Vec2(0, 1));
}

TEST_F(ScrollRectTest, ContentThatFitsStaysWhereItWasLaidOut) {
    content.sizeDelta = {150, 400};  // narrower than the viewport, taller
    content.anchoredPosition = {10, 0};
    scroll.SetNormalizedPosition({1, 1});
    // At 150 wide nothing is hidden in a 200 wide viewport, so the horizontal position is ignored
    // and the content keeps its own offset: 100+10.
    EXPECT_EQ(content.CanvasRect().min.x, 110.0f);
    EXPECT_EQ(content.CanvasRect().max.y, 200.0f);

    scroll.content = nullptr;
    scroll.SetNormalizedPosition({0, 0});  // nothing to move, nothing breaks
    EXPECT_EQ(scroll.normalizedPosition(), Vec2(0, 0));
}

TEST_F(ScrollRectTest, DataPositionsApplyWhenTheViewStarts) {
    SetField(scroll, "ScrollRect", "horizontalNormalizedPosition", 1);
    SetField(scroll, "ScrollRect", "verticalNormalizedPosition", 0);
    EXPECT_EQ(content.CanvasRect().min, Vec2(100, -200));  // not moved yet
    engine.Frame(1.0 / 60.0);                              // Start runs in the first frame
    // Both axes move by the full 300: 100-300 and -200+300.
    EXPECT_EQ(content.CanvasRect().min, Vec2(-200, 100));
}

}  // namespace
}  // namespace engine
