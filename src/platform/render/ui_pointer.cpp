/*
 * Turns pointer events in window pixels into actions on UI controls. A press hit-tests the
 * laid-out canvases, climbs from the object it hit to find the controls concerned, and stores them
 * in refs. Moves do no hit test: DragTo works from what the press stored. A release hit-tests
 * afresh and clicks when the climb ends at the control pressed. The text focus outlives the press:
 * it ends when a press reaches something else, on Submit, or when typing finds the field no longer
 * usable.
 */
#include "platform/render/ui_pointer.h"

#include <cmath>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/render/ui_layout.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace engine {

namespace {

std::optional<UiHit> TopmostAt(Engine& engine, Vec2 pixel, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    return TopmostAt(LayOutCanvases(engine), pixel, width, height);
}

// The controls a press on `object` reaches: the nearest one at or above it that acts on a
// click (or takes the keyboard), and the nearest one that follows a drag.
struct Handlers {
    Component* click = nullptr;
    Component* drag = nullptr;
    EventTrigger* hold = nullptr;
};

// The slots fill separately, each by the first match on the way up, so a button inside a scroll
// view yields both a click and a drag target. A control that is enabled but not interactable still
// fills its slot and so shields the controls above it.
Handlers HandlersAbove(GameObject& object, const Canvas& canvas) {
    Handlers found;
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            Component* component = c.get();
            if (!component->enabled()) continue;
            if (!found.click &&
                (dynamic_cast<Button*>(component) || dynamic_cast<Toggle*>(component) ||
                 dynamic_cast<InputField*>(component)))
                found.click = component;
            if (!found.hold) found.hold = dynamic_cast<EventTrigger*>(component);
            if (!found.drag &&
                (dynamic_cast<Slider*>(component) || dynamic_cast<Scrollbar*>(component) ||
                 dynamic_cast<ScrollRect*>(component)))
                found.drag = component;
        }
        // Tested after the components, so controls on the canvas object itself count, but nothing
        // above it does.
        if (&t->gameObject() == &canvas.gameObject()) break;
    }
    return found;
}

// An object's rectangle as the panels lay it out; an object without a RectTransform spans the
// element above it.
UiRect RectOf(const GameObject& object) {
    // The root canvas is tested before the RectTransform, so an object with both gives the
    // canvas's whole area. If the climb finds neither, the rectangle is empty.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        if (const Canvas* canvas = o.GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
            return canvas->area();
        if (const RectTransform* rect = o.GetComponent<RectTransform>()) return rect->CanvasRect();
    }
    return {};
}

int AxisOf(const UiRect& track) {
    return RunsHorizontally(track) ? 0 : 1;
}

}  // namespace

bool UiPointer::Press(Engine& engine, Vec2 pixel, int width, int height) {
    // Lets go of a trigger still held from a press that had no Release, before hold_ can be
    // overwritten.
    EndHold();
    down_ = false;
    scrolling_ = false;
    click_ = nullptr;
    drag_ = nullptr;
    const std::optional<UiHit> hit = TopmostAt(engine, pixel, width, height);
    const Handlers handlers = hit ? HandlersAbove(*hit->object, *hit->canvas) : Handlers{};
    // Done before the early return, so a press that hits nothing ends editing too, while a press
    // on the same field keeps it.
    if (focus_ && focus_.get() != handlers.click) EndEditing();
    if (!hit) return false;

    down_ = true;
    // Kept only if PointerDown() accepts the press, so EndHold() sends no PointerUp() for a
    // refused one.
    if (handlers.hold && handlers.hold->PointerDown()) hold_ = handlers.hold;
    canvas_ = hit->canvas;
    pressPixel_ = pixel;
    pressCanvas_ = CanvasMapping::For(*hit->canvas, width, height).ToCanvas(pixel);
    click_ = handlers.click;
    drag_ = handlers.drag;
    if (auto* field = dynamic_cast<InputField*>(handlers.click)) {
        // A field acts at the press, so no click is left for Release.
        click_ = nullptr;
        if (field->IsInteractable()) focus_ = field;
    }
    if (auto* bar = dynamic_cast<Scrollbar*>(handlers.drag)) {
        // Taken by its handle, the handle keeps its place under the pointer; pressed beside
        // it, the handle jumps to centre on the pointer.
        const UiRect track = RectOf(bar->gameObject());
        const UiRect handle = ScrollbarHandleRect(*bar, track, track);
        const int axis = AxisOf(track);
        const float along = pressCanvas_[axis];
        const bool onHandle = along >= handle.min[axis] && along <= handle.max[axis];
        // A handle from 40 to 60 taken at 55 gives 5, which DragTo subtracts again.
        grab_ = onHandle ? along - handle.center()[axis] : 0.0f;
        DragTo(pixel, width, height);
    } else if (auto* scroll = dynamic_cast<ScrollRect*>(handlers.drag)) {
        scrollFrom_ = scroll->normalizedPosition();
    } else if (handlers.drag) {
        DragTo(pixel, width, height);  // a slider jumps to where it was pressed
    }
    return true;
}

void UiPointer::Move(Engine& /*engine*/, Vec2 pixel, int width, int height) {
    if (down_) DragTo(pixel, width, height);
}

void UiPointer::EndHold() {
    if (EventTrigger* held = hold_.get()) held->PointerUp();
    hold_ = nullptr;
}

void UiPointer::Release(Engine& engine, Vec2 pixel, int width, int height) {
    EndHold();  // wherever the pointer is lifted
    // Null after a scroll or a press on a field, as click_ was cleared then.
    Component* pressed = down_ ? click_.get() : nullptr;
    down_ = false;
    scrolling_ = false;
    click_ = nullptr;
    drag_ = nullptr;
    if (!pressed) return;
    const std::optional<UiHit> hit = TopmostAt(engine, pixel, width, height);
    // Compares controls, not the objects hit, so pressing a button's label and lifting over its
    // background still clicks.
    if (!hit || HandlersAbove(*hit->object, *hit->canvas).click != pressed) return;
    // Click() itself refuses a control that is no longer interactable or active.
    if (auto* button = dynamic_cast<Button*>(pressed))
        button->Click();
    else if (auto* toggle = dynamic_cast<Toggle*>(pressed))
        toggle->Click();
}

void UiPointer::DragTo(Vec2 pixel, int width, int height) {
    Component* drag = drag_.get();
    const Canvas* canvas = canvas_.get();
    if (!drag || !canvas) return;
    const Vec2 p = CanvasMapping::For(*canvas, width, height).ToCanvas(pixel);
    // A NaN would otherwise pass through the arithmetic below into the control's value.
    if (std::isnan(p.x) || std::isnan(p.y)) return;

    if (auto* slider = dynamic_cast<Slider*>(drag)) {
        if (slider->IsInteractable())
            slider->SetNormalizedValue(TrackFraction(RectOf(slider->gameObject()), p));
        return;
    }
    if (auto* bar = dynamic_cast<Scrollbar*>(drag)) {
        if (!bar->IsInteractable()) return;
        const UiRect track = RectOf(bar->gameObject());
        const int axis = AxisOf(track);
        const float length = track.size()[axis];
        const float free = (1.0f - bar->size()) * length;
        // Written as a negation so that NaN is turned away as well as zero; `free` is the divisor
        // below.
        if (!(free > 0.0f)) return;  // a handle as long as the bar has nowhere to go
        // With a track from 0 to 100, size 0.2, grab_ 5 and the pointer at 55, the handle starts
        // at 55 - 5 - 10 = 40; `free` is 80, so the value becomes 0.5.
        const float handleStart = p[axis] - grab_ - bar->size() * length * 0.5f;
        bar->SetValue((handleStart - track.min[axis]) / free);
        return;
    }
    auto* scroll = dynamic_cast<ScrollRect*>(drag);
    if (!scroll || !scroll->isActiveAndEnabled()) return;
    if (!scrolling_) {
        // Tested only until scrolling starts, so moving back near the press does not stop it.
        if (glm::length(pixel - pressPixel_) < kDragThreshold) return;
        scrolling_ = true;
        click_ = nullptr;  // a press that became a scroll is no click
    }
    const RectTransform* content = scroll->content.get();
    if (!content) return;
    // What the content has beyond the view; an axis where this is zero or less keeps its position
    // and is never divided by.
    const Vec2 hidden = content->CanvasRect().size() - RectOf(scroll->gameObject()).size();
    // Measured from the press, not the last move, so rounding does not build up. With 200 units
    // hidden, dragging up 50 from position 0.5 gives 0.5 - 50 / 200 = 0.25.
    const Vec2 moved = p - pressCanvas_;
    Vec2 position = scrollFrom_;
    const bool free[2] = {scroll->horizontal, scroll->vertical};
    for (int axis = 0; axis < 2; ++axis)
        if (free[axis] && hidden[axis] > 0.0f)
            position[axis] = scrollFrom_[axis] - moved[axis] / hidden[axis];
    scroll->SetNormalizedPosition(position);
}

void UiPointer::EndEditing() {
    InputField* field = focus_.get();
    // Cleared before EndEdit() runs, so whatever asks meanwhile finds no field being edited.
    focus_ = nullptr;
    if (field) field->EndEdit();
}

void UiPointer::Text(const std::string& utf8) {
    InputField* field = focus_.get();
    if (!field || !field->IsInteractable()) {
        focus_ = nullptr;
        return;
    }
    field->SetText(field->text() + utf8);
}

void UiPointer::Backspace() {
    InputField* field = focus_.get();
    if (!field || !field->IsInteractable()) {
        focus_ = nullptr;
        return;
    }
    std::string text = field->text();
    if (text.empty()) return;
    // UTF-8 continuation bytes look like 10xxxxxx, so step back to the lead byte: in 61 C3 A9,
    // `cut` goes from 2 to 1 and the erase leaves 61.
    size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.erase(cut);
    field->SetText(text);
}

void UiPointer::Submit() {
    EndEditing();
}

bool UiPointer::editingText() const {
    const InputField* field = focus_.get();
    // Being const, this leaves focus_ set when the field is not interactable; Text and Backspace
    // clear it.
    return field && field->IsInteractable();
}

const Component* UiPointer::pressedControl() const {
    return down_ ? click_.get() : nullptr;
}

const InputField* UiPointer::focusedField() const {
    return editingText() ? focus_.get() : nullptr;
}

}  // namespace engine
