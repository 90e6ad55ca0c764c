#pragma once

#include <optional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class Canvas;
class Engine;
class GameObject;
class InputField;
class Scrollbar;
class Slider;

// Maps a canvas's reference area onto the window: one uniform scale so that the whole area fits,
// centred, with bars on the two sides that are too long. Canvas units run y up from the
// bottom-left corner; window pixels run y down from the top-left one, so `offset` is the pixel
// where the canvas's 0,0 lands (the bottom-left corner of the shown area).
struct CanvasMapping {
    float scale = 1.0f;
    Vec2 offset{0.0f, 0.0f};

    Vec2 ToPixels(Vec2 canvasPoint) const {
        return {offset.x + canvasPoint.x * scale, offset.y - canvasPoint.y * scale};
    }
    // A window with no area shows no canvas: every point then maps to NaN, which no rectangle
    // contains.
    Vec2 ToCanvas(Vec2 pixel) const;
    static CanvasMapping For(const Canvas& canvas, int width, int height);
};

// Controls take their moving parts from children named by the panel data, as the scenes build
// them: a Slider's descendant "Fill" shows only the value's share of the slider, its "Handle"
// rides at the value; a Scrollbar's "Handle" covers the handle's span; a Toggle's "Checkmark"
// shows only while the toggle is on; an InputField's "Placeholder" shows only while the field is
// empty, and the Text of its "Text" child shows the field's text.
inline constexpr const char* kFillPart = "Fill";
inline constexpr const char* kHandlePart = "Handle";
inline constexpr const char* kCheckmarkPart = "Checkmark";
inline constexpr const char* kPlaceholderPart = "Placeholder";
inline constexpr const char* kTextPart = "Text";

// One object of a canvas tree, placed where the panels show it.
struct UiNode {
    GameObject* object = nullptr;
    UiRect rect;  // canvas units
    UiRect clip;  // drawing and pointer hits are cut to this (scroll views, a slider's fill)
    // The Text on this object shows this field's text instead of its own.
    const InputField* fieldText = nullptr;
    // Whether a press inside rect (and clip) lands on this object: it has an enabled Graphic
    // that is a raycast target, or it is a Slider, Scrollbar or InputField without a Graphic
    // of its own, whose look the renderer draws.
    bool catchesPointer = false;
    // On a control: the named parts found below it.
    bool hasFillPart = false;
    bool hasHandlePart = false;
    bool hasTextPart = false;
};

struct UiCanvasLayout {
    Canvas* canvas = nullptr;
    std::vector<UiNode> nodes;  // in drawing order: each parent before its children
};

// Every root canvas of the loaded scenes that is enabled and active in the hierarchy, lowest
// sortingOrder first (ties in scene order), with its active objects in hierarchy order.
std::vector<UiCanvasLayout> LayOutCanvases(Engine& engine);

// What takes the pointer at a window pixel: the element drawn last under it that catches the
// pointer (and is not clipped away there), on the highest canvas that has one.
struct UiHit {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
};
std::optional<UiHit> TopmostAt(const std::vector<UiCanvasLayout>& layouts, Vec2 pixel, int width,
                               int height);

// Sliders and scrollbars run along their longer side: left to right, or bottom to top.
inline bool RunsHorizontally(const UiRect& rect) {
    return rect.size().x >= rect.size().y;
}
// Where along a track a canvas point lies, 0 at the start and 1 at the end, clamped.
float TrackFraction(const UiRect& track, Vec2 canvasPoint);
// The part of a slider's rectangle its value covers, from the start of the track.
UiRect SliderFillRect(const Slider& slider, const UiRect& track);
// A handle of the given rectangle moved along the track so that it centres on the value.
UiRect SliderHandleRect(const Slider& slider, const UiRect& track, const UiRect& handle);
// The span of a scrollbar's handle along the bar; across the bar, `across` is kept.
UiRect ScrollbarHandleRect(const Scrollbar& bar, const UiRect& track, const UiRect& across);

UiRect Intersect(const UiRect& a, const UiRect& b);
// A clip that cuts nothing.
UiRect Unclipped();

}  // namespace engine
