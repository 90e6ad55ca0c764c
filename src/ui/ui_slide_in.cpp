/*
 * Slides a panel by keeping two points: the rest point, and the current position that Update pulls
 * towards it. Awake records both from the rectangle before OnEnable leads, at once or after a
 * real-time wait, to OpenWindow, which throws the current position one screen away. From then on
 * each frame writes the current position back to the rectangle.
 */
#include "ui/ui_slide_in.h"

#include <algorithm>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace {

float SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The share is eased as well, so it is smaller than t at the low end: the default smooth of
    // 0.1 gives 0.01 * 2.8 = 0.028, or 2.8% of the remaining distance per frame.
    const float s = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * s;
}

engine::ScreenSize Screen() {
    return engine::Engine::Current().device().screen();
}

// A slide type outside the enum fails both this test and Vertical, which is how Update recognises
// an unknown direction.
bool Horizontal(SlideType type) {
    return type == SlideType::FromLeft || type == SlideType::FromRight;
}
bool Vertical(SlideType type) {
    return type == SlideType::FromBottom || type == SlideType::FromTop;
}

}  // namespace

void UI_SlideIn::Awake() {
    // The panel's own rectangle wins; one given in the data serves a slider placed beside it.
    if (auto* own = gameObject().GetComponent<engine::RectTransform>()) rectObject = own;
    engine::RectTransform* rect = rectObject.get();
    // Without a rectangle both points keep their data values; the other methods test the reference
    // again before they write to it.
    if (!rect) {
        engine::Engine::Current().log().Error("UI_SlideIn on '" + gameObject().Path() +
                                              "': no RectTransform to move");
        return;
    }
    anchoredPosition = rect->anchoredPosition;
    startingPosition = rect->anchoredPosition;
}

void UI_SlideIn::OnEnable() {
    start = true;
    if (ifWait)
        StartSequence(OpenAfterWait());
    else
        OpenWindow();
}

engine::Sequence UI_SlideIn::OpenAfterWait() {
    co_await engine::WaitRealtime(Time);
    OpenWindow();
}

// Moves only the axis of the slide, so the other coordinate stays as it was. The jump is written
// at once, and the way back is left to Update.
void UI_SlideIn::OpenWindow() {
    const engine::ScreenSize screen = Screen();
    switch (slideType) {
        case SlideType::FromBottom:
            startingPosition.y -= static_cast<float>(screen.height);
            break;
        case SlideType::FromTop:
            startingPosition.y += static_cast<float>(screen.height);
            break;
        case SlideType::FromLeft:
            startingPosition.x -= static_cast<float>(screen.width);
            break;
        case SlideType::FromRight:
            startingPosition.x += static_cast<float>(screen.width);
            break;
    }
    if (engine::RectTransform* rect = rectObject.get()) rect->anchoredPosition = startingPosition;
}

// Only the target changes here; Update carries the panel there over the following frames. On a
// screen 1080 high the new y is 1350. Horizontal sliders never read y, so they do not move.
void UI_SlideIn::CloseWindow() {
    anchoredPosition.y = 1.25f * static_cast<float>(Screen().height);
}

void UI_SlideIn::Update() {
    // Nothing in this class clears start, so once enabled the panel keeps easing towards whatever
    // the rest point currently is.
    if (!start) return;
    if (Horizontal(slideType))
        startingPosition.x = SmoothStep(startingPosition.x, anchoredPosition.x, smooth);
    else if (Vertical(slideType))
        startingPosition.y = SmoothStep(startingPosition.y, anchoredPosition.y, smooth);
    else
        return;  // an unknown direction leaves the panel where OpenWindow put it
    if (engine::RectTransform* rect = rectObject.get()) rect->anchoredPosition = startingPosition;
}

STUNTDRIVE_REGISTER_COMPONENT(UI_SlideIn, [](engine::TypeInfo<UI_SlideIn>& t) {
    t.Field("slideType", &UI_SlideIn::slideType)
        .Field("rectObject", &UI_SlideIn::rectObject)
        .Field("anchoredPosition", &UI_SlideIn::anchoredPosition)
        .Field("startingPosition", &UI_SlideIn::startingPosition)
        .Field("smooth", &UI_SlideIn::smooth)
        .Field("ifWait", &UI_SlideIn::ifWait)
        .Field("Time", &UI_SlideIn::Time)
        .Field("start", &UI_SlideIn::start)
        .Operation("OpenWindow", &UI_SlideIn::OpenWindow)
        .Operation("CloseWindow", &UI_SlideIn::CloseWindow);
});
