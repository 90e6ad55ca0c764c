/*
 * Turns the loaded scenes' canvas trees into flat lists of placed rectangles and finds what lies
 * under a pixel. LayOutCanvases sorts the root canvases, then a Walker descends each tree, passing
 * rectangle, clip and nearest control down and using the track helpers to place that control's
 * named parts. Nodes are appended parent first, in drawing order, so TopmostAt searches the same
 * lists backwards. A layout is a snapshot holding raw pointers: control values are read during the
 * walk, and the objects must outlive it.
 */
#include "platform/render/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace engine {

Vec2 CanvasMapping::ToCanvas(Vec2 pixel) const {
    // The negated test also catches a NaN scale, which `scale <= 0` would let through.
    if (!(scale > 0.0f)) return Vec2(std::numeric_limits<float>::quiet_NaN());
    return {(pixel.x - offset.x) / scale, (offset.y - pixel.y) / scale};
}

CanvasMapping CanvasMapping::For(const Canvas& canvas, int width, int height) {
    const Vec2 reference = canvas.referenceResolution;
    const Vec2 window{static_cast<float>(width), static_cast<float>(height)};
    CanvasMapping mapping;
    if (!(reference.x > 0.0f && reference.y > 0.0f) || width <= 0 || height <= 0) {
        mapping.scale = 0.0f;
        return mapping;
    }
    // The smaller ratio lets both sides fit. An 800x600 reference in a 1000x600 window gets
    // min(1.25, 1) = 1 and a margin of (100, 0), so offset is (100, 600): pixel (100, 600) maps to
    // canvas (0, 0) and pixel (100, 0) to (0, 600).
    mapping.scale = std::min(window.x / reference.x, window.y / reference.y);
    const Vec2 shown = reference * mapping.scale;
    const Vec2 margin = (window - shown) * 0.5f;
    mapping.offset = {margin.x, margin.y + shown.y};
    return mapping;
}

// Rectangles that do not overlap give a result whose min exceeds its max. It is not normalised,
// and intersecting it further cannot turn it back into a real area.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

UiRect Unclipped() {
    // Large but finite, since subtracting one infinity from another would give NaN.
    constexpr float far = 1e30f;
    return {{-far, -far}, {far, far}};
}

float TrackFraction(const UiRect& track, Vec2 canvasPoint) {
    const int axis = RunsHorizontally(track) ? 0 : 1;
    const float length = track.size()[axis];
    if (!(length > 0.0f)) return 0.0f;
    const float t = (canvasPoint[axis] - track.min[axis]) / length;
    // A NaN point, as ToCanvas gives for a window with no area, would pass through std::clamp
    // unchanged, so it is turned into 0 first.
    return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

UiRect SliderFillRect(const Slider& slider, const UiRect& track) {
    const int axis = RunsHorizontally(track) ? 0 : 1;
    const float t = std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    UiRect fill = track;
    // Only the far end moves: on a track from 100 to 300, a value of 0.25 ends the fill at 150.
    fill.max[axis] = track.min[axis] + track.size()[axis] * t;
    return fill;
}

UiRect SliderHandleRect(const Slider& slider, const UiRect& track, const UiRect& handle) {
    const int axis = RunsHorizontally(track) ? 0 : 1;
    const float t = std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    // Distance from the handle's own centre to the value's point. On a track from 100 to 300 at
    // 0.25, a handle spanning 90 to 110 shifts by 50 to 140 to 160. Its size is kept, so at either
    // end half of it can overhang the track.
    const float shift = track.min[axis] + track.size()[axis] * t - handle.center()[axis];
    UiRect moved = handle;
    moved.min[axis] += shift;
    moved.max[axis] += shift;
    return moved;
}

UiRect ScrollbarHandleRect(const Scrollbar& bar, const UiRect& track, const UiRect& across) {
    const int axis = RunsHorizontally(track) ? 0 : 1;
    const float length = track.size()[axis];
    UiRect handle = across;
    // The value spreads over the room the handle leaves free. With a track from 0 to 200, size 0.2
    // and value 0.5, the handle spans 80 to 120; at value 1 it ends exactly at the track's end.
    // Neither number is clamped here.
    handle.min[axis] = track.min[axis] + bar.value() * (1.0f - bar.size()) * length;
    handle.max[axis] = handle.min[axis] + bar.size() * length;
    return handle;
}

namespace {

// The nearest control above an object, whose named parts it may be.
struct ControlAbove {
    const Component* control = nullptr;
    UiRect rect;
    // An index into the node list rather than a pointer, because the list reallocates as
    // descendants are appended.
    size_t node = 0;
};

// The first match in component order wins. Whether it is enabled is not considered, so a disabled
// control still places its parts.
const Component* ControlOn(const GameObject& object) {
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        if (dynamic_cast<const Slider*>(component) || dynamic_cast<const Scrollbar*>(component) ||
            dynamic_cast<const Toggle*>(component) || dynamic_cast<const InputField*>(component))
            return component;
    }
    return nullptr;
}

bool CatchesPointer(const GameObject& object) {
    bool hasGraphic = false;
    for (const Graphic* graphic : object.GetComponents<Graphic>()) {
        if (!graphic->enabled()) continue;
        hasGraphic = true;
        if (graphic->raycastTarget) return true;
    }
    // An enabled graphic that is no raycast target settles the matter, even on a slider; disabled
    // graphics count as absent.
    if (hasGraphic) return false;
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        const bool drawsItself = dynamic_cast<const Slider*>(component) ||
                                 dynamic_cast<const Scrollbar*>(component) ||
                                 dynamic_cast<const InputField*>(component);
        if (drawsItself && component->enabled()) return true;
    }
    return false;
}

class Walker {
  public:
    explicit Walker(std::vector<UiNode>& nodes) : nodes_(nodes) {}

    void Visit(GameObject& object, const UiRect& parentRect, const UiRect& clip,
               const ControlAbove& above, bool isRoot) {
        if (!object.activeInHierarchy()) return;
        // A disabled nested canvas drops its whole subtree, as an inactive object does.
        if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && !canvas->enabled())
            return;
        UiNode node;
        node.object = &object;
        node.clip = clip;
        if (isRoot)
            node.rect = object.GetComponent<Canvas>()->area();
        else if (const RectTransform* rt = object.GetComponent<RectTransform>())
            node.rect = rt->RectIn(parentRect);
        else
            node.rect = parentRect;
        // Runs before the node is stored because it may change its rect and clip, which the
        // children inherit. A hidden part takes its descendants with it.
        if (above.control && !TakePart(object, above, node)) return;
        node.catchesPointer = CatchesPointer(object);

        nodes_.push_back(node);
        // Objects without a control hand on the one above, so a part may sit several levels below
        // its control; a nested control takes over for its own subtree.
        ControlAbove next = above;
        if (const Component* control = ControlOn(object))
            next = {control, node.rect, nodes_.size() - 1};
        // Starts from the node's clip, so a slider's cut fill also cuts what lies inside it. A
        // scroll view clips its children but not itself.
        UiRect childClip = node.clip;
        if (const ScrollRect* scroll = object.GetComponent<ScrollRect>();
            scroll && scroll->enabled())
            childClip = Intersect(childClip, node.rect);
        for (Transform* child : object.transform().children())
            Visit(child->gameObject(), node.rect, childClip, next, false);
    }

  private:
    // Applies what a named part of the control above shows; false when it shows nothing now.
    bool TakePart(GameObject& object, const ControlAbove& above, UiNode& node) {
        const std::string& name = object.name();
        // This reference holds only while nothing is appended to the list.
        UiNode& control = nodes_[above.node];
        if (const auto* slider = dynamic_cast<const Slider*>(above.control)) {
            if (name == kFillPart) {
                // The fill keeps its full rectangle and is cut by the clip, so its contents are
                // not squeezed as the value falls.
                node.clip = Intersect(node.clip, SliderFillRect(*slider, above.rect));
                control.hasFillPart = true;
            } else if (name == kHandlePart) {
                node.rect = SliderHandleRect(*slider, above.rect, node.rect);
                control.hasHandlePart = true;
            }
        } else if (const auto* bar = dynamic_cast<const Scrollbar*>(above.control)) {
            if (name == kHandlePart) {
                node.rect = ScrollbarHandleRect(*bar, above.rect, node.rect);
                control.hasHandlePart = true;
            }
        } else if (const auto* toggle = dynamic_cast<const Toggle*>(above.control)) {
            if (name == kCheckmarkPart && !toggle->isOn()) return false;
        } else if (const auto* field = dynamic_cast<const InputField*>(above.control)) {
            if (name == kPlaceholderPart && !field->text().empty()) return false;
            if (name == kTextPart && object.GetComponent<Text>()) {
                node.fieldText = field;
                control.hasTextPart = true;
            }
        }
        return true;
    }

    std::vector<UiNode>& nodes_;
};

}  // namespace

std::vector<UiCanvasLayout> LayOutCanvases(Engine& engine) {
    std::vector<UiCanvasLayout> layouts;
    for (Scene* scene : engine.loadedScenes()) {
        for (const auto& object : scene->objects()) {
            Canvas* canvas = object->GetComponent<Canvas>();
            if (!canvas || !canvas->enabled() || !object->activeInHierarchy() ||
                !canvas->isRootCanvas())
                continue;
            layouts.push_back({canvas, {}});
        }
    }
    // Stability keeps canvases of equal sortingOrder in the order the scenes listed them.
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const UiCanvasLayout& a, const UiCanvasLayout& b) {
                         return a.canvas->sortingOrder < b.canvas->sortingOrder;
                     });
    // The list of layouts no longer grows here, so each Walker's reference to its nodes stays
    // valid.
    for (UiCanvasLayout& layout : layouts) {
        Walker walker(layout.nodes);
        GameObject& root = layout.canvas->gameObject();
        walker.Visit(root, layout.canvas->area(), Unclipped(), {}, true);
    }
    return layouts;
}

std::optional<UiHit> TopmostAt(const std::vector<UiCanvasLayout>& layouts, Vec2 pixel, int width,
                               int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    for (auto layout = layouts.rbegin(); layout != layouts.rend(); ++layout) {
        // Each canvas has its own reference resolution, so the pixel is converted anew for each
        // one. A canvas with no hit lets the search go on to the one beneath.
        const Vec2 p = CanvasMapping::For(*layout->canvas, width, height).ToCanvas(pixel);
        for (auto node = layout->nodes.rbegin(); node != layout->nodes.rend(); ++node)
            if (node->catchesPointer && node->rect.Contains(p) && node->clip.Contains(p))
                return UiHit{node->object, layout->canvas};
    }
    return std::nullopt;
}

}  // namespace engine
