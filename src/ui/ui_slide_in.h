#pragma once

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/sequence.h"
#include "platform/ui/rect_transform.h"

// The edge a panel arrives from. Scene data gives it as a number; a number outside these is
// kept, and such a panel stays where it was put.
enum class SlideType : int { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

// A panel that slides in from a screen edge each time it shows: it jumps one screen away and
// then closes a fixed share of the remaining distance every frame, so it eases in without a
// fixed end time.
class UI_SlideIn : public engine::Component {
  public:
    SlideType slideType = SlideType::FromBottom;
    engine::Ref<engine::RectTransform> rectObject;
    engine::Vec2 anchoredPosition{0.0f, 0.0f};  // where the panel comes to rest
    engine::Vec2 startingPosition{0.0f, 0.0f};  // where it is now
    float smooth = 0.1f;
    bool ifWait = false;
    float Time = 0.5f;  // real seconds, so a frozen game still shows its panels
    bool start = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void OpenWindow();
    // Moves the rest point above the screen, so a vertical slider leaves upwards.
    void CloseWindow();

  private:
    engine::Sequence OpenAfterWait();
};
