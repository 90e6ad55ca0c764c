#pragma once

#include <vector>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"

// A horizontal carousel: the scroll position v (0 first slide, 1 last) centres one slide at a
// time, which is drawn largest and on top, and only a centred, unlocked slide can be pressed.
// Arrows steer v towards a target; dragging the list takes the target from where it stopped.
// The object's name chooses the variant: "CarSelectionScrollScript" lays out the car list
// itself, any other name is a level list laid out by the scene.
class SliderMenu : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    bool Enable_Show_ScrollBar = true;
    engine::Ref<engine::Scrollbar> HorizontalScrollBar;
    float k = 0.0f;
    bool ButtonClicked = false;
    Object ScrollContent;
    std::vector<Object> LevelThumbnails;
    float Element_Width = 300.0f;
    float Element_Height = 300.0f;
    float Element_Margin = 40.0f;
    float Element_Scale = 1.2f;
    float Transition_In = 0.2f;
    float Transition_Out = 0.2f;
    float ScrollSteps = 0.0f;

    static constexpr const char* kCarListName = "CarSelectionScrollScript";

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    void NextButton();
    void PreviousButton();
    void ContentDrag();

    // The slide whose band holds the scroll position, or -1.
    int SlideAt(float position) const;

  private:
    float ScrollPosition() const;
    void SetScrollPosition(float v);
    void Style(int centred);
    void MoveMarker();

    engine::Ref<engine::ScrollRect> scrollView_;
    bool placing_ = false;  // this component is moving the scroll view, not the player
};
