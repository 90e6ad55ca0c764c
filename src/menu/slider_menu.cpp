/*
 * Runs a snapping carousel for the level and car lists. The scroll bar's value, 0 to 1, is the
 * position on screen, and k is the target that an arrow steers it to. Each Update draws k to a
 * slide's centre, styles the slides around the bar's position, eases the bar while ButtonClicked
 * is set and then moves the scroll view to match. A drag comes back through the listener set in
 * Awake, which updates the bar and ends the steering. VRO_HCI::numb, shared with the menu, holds
 * the centred slide.
 */
#include "menu/slider_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "menu/vro_hci.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace {

// NaN fails both comparisons in std::clamp and would pass straight through, so it is turned into 0
// first.
float Clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

engine::Button* ButtonOf(const SliderMenu::Object& slide) {
    return slide ? slide->GetComponent<engine::Button>() : nullptr;
}

void Debug(const std::string& line) {
    engine::Engine::Current().log().Debug(line);
}

}  // namespace

void SliderMenu::Awake() {
    // The list scrolls in the scroll view this carousel sits on; a drag there is the player's.
    scrollView_ = engine::Ref<engine::ScrollRect>(gameObject().GetComponent<engine::ScrollRect>());
    if (engine::ScrollRect* view = scrollView_.get()) {
        // The listener holds a reference instead of a bare this, so it can tell when the carousel
        // is gone.
        engine::Ref<SliderMenu> self(this);
        view->onValueChanged().AddListener([self](engine::Vec2 position) {
            SliderMenu* menu = self.get();
            // Update moves the view too. Without the placing_ test its own move would count as a
            // drag and cancel the arrow's steering.
            if (!menu || menu->placing_) return;
            if (engine::Scrollbar* bar = menu->HorizontalScrollBar.get())
                bar->SetValueWithoutNotify(position.x);
            menu->ContentDrag();
        });
    }
}

void SliderMenu::OnEnable() {
    const int count = static_cast<int>(LevelThumbnails.size());
    // The car list is known by its object name and gets fixed measures that overwrite the
    // registered ones. Any other list keeps its measures and only has its slides resized.
    if (gameObject().name() == kCarListName) {
        Debug("Is not Level");
        Element_Width = 260.0f;
        Element_Height = 415.0f;
        Element_Margin = 40.0f;
        Element_Scale = 1.2f;
        for (int i = 0; i < count; ++i) {
            engine::GameObject* slide = LevelThumbnails[static_cast<size_t>(i)].get();
            auto* rect = slide ? slide->GetComponent<engine::RectTransform>() : nullptr;
            if (!rect) continue;
            rect->sizeDelta = {260.0f, 415.0f};
            // Centres lie one slide plus two margins apart: slide 0 at 3 * (130 + 40) = 510, slide
            // 1 at 5 * 170 = 850, a step of 340.
            rect->anchoredPosition = {(3.0f + 2.0f * i) * (Element_Width * 0.5f + Element_Margin),
                                      0.0f};
            slide->transform().SetLocalPosition({rect->anchoredPosition, 10.0f});
        }
        // Room for two more slides than there are: 12 cars give 340 * 14 = 4760. The last centre,
        // 4250, is then as far from the end as the first, 510, is from the start.
        if (engine::GameObject* content = ScrollContent.get())
            if (auto* rect = content->GetComponent<engine::RectTransform>())
                rect->sizeDelta = {(Element_Width + 2.0f * Element_Margin) * float(count + 2),
                                   Element_Height};
    } else {
        for (const Object& slide : LevelThumbnails)
            if (auto* rect = slide ? slide->GetComponent<engine::RectTransform>() : nullptr)
                rect->sizeDelta = {Element_Width, Element_Height};
    }
    // One slide has nowhere to scroll: it owns the whole bar.
    ScrollSteps = count > 1 ? 1.0f / float(count - 1) : 1.0f;
}

float SliderMenu::ScrollPosition() const {
    const engine::Scrollbar* bar = HorizontalScrollBar.get();
    return bar ? bar->value() : 0.0f;
}

void SliderMenu::SetScrollPosition(float v) {
    if (engine::Scrollbar* bar = HorizontalScrollBar.get()) bar->SetValue(v);
}

// Each slide owns half a step on either side of its centre, the upper edge included. With 5 slides
// the step is 0.25, so slide 1 takes values above 0.125 up to 0.375. A value that no slide owns
// gives -1.
int SliderMenu::SlideAt(float v) const {
    const float s = ScrollSteps;
    for (int i = 0; i < static_cast<int>(LevelThumbnails.size()); ++i)
        if (s * (float(i) - 0.5f) < v && v <= Clamp01(s * (float(i) + 0.5f))) return i;
    return -1;
}

void SliderMenu::Update() {
    if (engine::Scrollbar* bar = HorizontalScrollBar.get())
        bar->gameObject().SetActive(Enable_Show_ScrollBar);
    const float s = ScrollSteps;
    // Moves k a tenth of the way to the centre of its slide: with a step of 0.25, 0.3 becomes
    // 0.295.
    if (const int target = SlideAt(k); target >= 0) k = Lerp(k, float(target) * s, 0.1f);
    Style(SlideAt(ScrollPosition()));
    // Each frame covers 35% of what is left. After a drag the flag is off and the bar stays where
    // the player put it.
    if (ButtonClicked) SetScrollPosition(Lerp(ScrollPosition(), k, 0.35f));
    // The list follows the bar, whoever moved it.
    if (engine::ScrollRect* view = scrollView_.get()) {
        placing_ = true;
        view->SetHorizontalNormalizedPosition(ScrollPosition());
        placing_ = false;
    }
}

// Works on all slides each frame, easing from their current scale, so a change of centre shows as
// a gradual change of size. With no centred slide everything stays as it is.
void SliderMenu::Style(int centred) {
    if (centred < 0) return;
    for (int i = 0; i < static_cast<int>(LevelThumbnails.size()); ++i) {
        engine::GameObject* slide = LevelThumbnails[static_cast<size_t>(i)].get();
        if (!slide) continue;
        engine::Transform& t = slide->transform();
        const engine::Vec3 scale = t.localScale();
        const int distance = std::abs(i - centred);
        const engine::Vec3 position = t.localPosition();
        if (distance >= 1) {
            // Direct neighbours shrink to 0.95, slides further away to 0.8.
            const float rest = distance >= 2 ? 0.8f : 0.95f;
            const float f = Clamp01(Transition_Out);
            t.SetLocalScale({Lerp(scale.x, rest, f), Lerp(scale.y, rest, f), 0.0f});
            t.SetLocalPosition({position.x, position.y, 0.0f});
            if (engine::Button* button = ButtonOf(LevelThumbnails[static_cast<size_t>(i)]))
                button->interactable = false;
            continue;
        }
        // Written every frame, so it replaces the number an arrow set with the slide actually
        // centred.
        VRO_HCI::numb = centred;
        // Without a menu the empty list makes the size check below fail, and no marker is touched.
        const auto& markers =
            VRO_HCI::inst ? VRO_HCI::inst->selectorlevels : std::vector<VRO_HCI::Object>{};
        if (centred < static_cast<int>(markers.size()))
            if (engine::GameObject* marker = markers[static_cast<size_t>(centred)].get())
                marker->SetActive(true);
        // VRO_HCI::temp is the last index whose button is switched on here.
        if (centred <= VRO_HCI::temp)
            if (engine::Button* button = ButtonOf(LevelThumbnails[static_cast<size_t>(i)]))
                button->interactable = true;
        t.SetLocalPosition({position.x, position.y, -10.0f});
        const float f = Clamp01(Transition_In);
        t.SetLocalScale({Lerp(scale.x, Element_Scale, f), Lerp(scale.y, Element_Scale, f), 0.0f});
        // Changes the order among the siblings only; LevelThumbnails keeps its own order, so the
        // indices stay valid.
        t.SetAsLastSibling();
    }
}

// Each marker's first child is its highlight: all are switched off, then the one for numb goes on.
// Markers without children are skipped.
void SliderMenu::MoveMarker() {
    if (!VRO_HCI::inst) return;
    const auto& markers = VRO_HCI::inst->selectorlevels;
    for (const VRO_HCI::Object& marker : markers)
        if (marker && marker->transform().childCount() > 0)
            marker->transform().GetChild(0)->gameObject().SetActive(false);
    if (VRO_HCI::numb >= 0 && VRO_HCI::numb < static_cast<int>(markers.size()))
        if (engine::GameObject* marker = markers[static_cast<size_t>(VRO_HCI::numb)].get())
            if (marker->transform().childCount() > 0)
                marker->transform().GetChild(0)->gameObject().SetActive(true);
}

// The number wraps at the marker count: with 5 markers, 4 becomes 5 and then 0. Without a menu the
// count is 0, so the number ends at 0.
void SliderMenu::NextButton() {
    const int markers = VRO_HCI::inst ? static_cast<int>(VRO_HCI::inst->selectorlevels.size()) : 0;
    ++VRO_HCI::numb;
    if (VRO_HCI::numb >= markers) {
        VRO_HCI::numb = 0;
        Debug("check" + std::to_string(VRO_HCI::numb));
    }
    MoveMarker();
    // An arrow pressed while the list rests steps from the slide on screen, not from wherever
    // the last steering left its target (the list may have opened at a later level).
    if (!ButtonClicked) k = ScrollPosition();
    // Adds to the target, not to the bar, so quick presses add up: with a step of 0.25, two
    // presses from 0.25 aim at 0.75 even while the bar is still moving.
    k = Clamp01(k + ScrollSteps);
    ButtonClicked = true;
}

// Stops at the first slide instead of wrapping. As in NextButton, a press at rest starts from the
// bar's position.
void SliderMenu::PreviousButton() {
    VRO_HCI::numb = std::max(0, VRO_HCI::numb - 1);
    MoveMarker();
    if (!ButtonClicked) k = ScrollPosition();
    k = Clamp01(k - ScrollSteps);
    ButtonClicked = true;
}

// Ends the steering and takes the bar's position as the new target, so the bar must be updated
// before this is called.
void SliderMenu::ContentDrag() {
    ButtonClicked = false;
    k = Clamp01(ScrollPosition());
}

// The number is static and outlives this list, so it is reset for the next one that opens.
void SliderMenu::OnDisable() {
    VRO_HCI::numb = 0;
    Debug("disable" + std::to_string(0));
}

// ScrollSteps is registered, but OnEnable computes it anew from the slide count. The scroll view
// and the placing_ flag are not registered, as Awake and Update set them.
STUNTDRIVE_REGISTER_COMPONENT(SliderMenu, [](engine::TypeInfo<SliderMenu>& t) {
    using P = SliderMenu;
    t.Field("Enable_Show_ScrollBar", &P::Enable_Show_ScrollBar)
        .Field("HorizontalScrollBar", &P::HorizontalScrollBar)
        .Field("k", &P::k)
        .Field("ButtonClicked", &P::ButtonClicked)
        .Field("ScrollContent", &P::ScrollContent)
        .Field("LevelThumbnails", &P::LevelThumbnails)
        .Field("Element_Width", &P::Element_Width)
        .Field("Element_Height", &P::Element_Height)
        .Field("Element_Margin", &P::Element_Margin)
        .Field("Element_Scale", &P::Element_Scale)
        .Field("Transition_In", &P::Transition_In)
        .Field("Transition_Out", &P::Transition_Out)
        .Field("ScrollSteps", &P::ScrollSteps)
        .Operation("NextButton", &P::NextButton)
        .Operation("PreviousButton", &P::PreviousButton)
        .Operation("ContentDrag", &P::ContentDrag);
});
