#include "platform/render/ui_focus.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "platform/driving/vehicle_controller.h"
#include "platform/engine/engine.h"
#include "platform/render/ui_layout.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"

namespace engine {

namespace {

bool AnyCarDriven(Engine& engine) {
    for (Scene* scene : engine.loadedScenes())
        for (const auto& object : scene->objects())
            for (const VehicleController* car : object->GetComponents<VehicleController>())
                if (car->isActiveAndEnabled()) return true;
    return false;
}

Selectable* FocusableOn(const GameObject& object) {
    for (const auto& c : object.components())
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Toggle*>(c.get()))
            return static_cast<Selectable*>(c.get());
    return nullptr;
}

bool IsWithin(const GameObject& object, const GameObject& ancestor) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

Vec2 Towards(NavDirection direction) {
    switch (direction) {
        case NavDirection::Up:
            return {0.0f, -1.0f};  // window pixels run y down
        case NavDirection::Down:
            return {0.0f, 1.0f};
        case NavDirection::Left:
            return {-1.0f, 0.0f};
        case NavDirection::Right:
            break;
    }
    return {1.0f, 0.0f};
}

// How much a step to the side counts against a candidate, next to the distance itself: a
// neighbour straight ahead wins over a nearer one off to the side.
constexpr float kOffAxisWeight = 2.0f;

}  // namespace

struct UiFocus::Target {
    Selectable* control = nullptr;
    GameObject* panel = nullptr;  // its nearest ancestor that catches the pointer, or the canvas
    Vec2 centre{0.0f};            // window pixels
    // Where the panel is drawn: the canvas's place in the layouts, the node's in the canvas.
    std::pair<size_t, size_t> panelOrder{0, 0};
};

bool PanelNavigationOn(Engine& engine) {
    return engine.clocks().timeScale() < kPanelTimeScale || !AnyCarDriven(engine);
}

bool UiFocus::NavigationOn(Engine& engine) {
    if (engine.clocks().timeScale() < kPanelTimeScale) return true;
    if (carSearchFrame_ != engine.frameCount()) {
        carSearchFrame_ = engine.frameCount();
        carDriven_ = AnyCarDriven(engine);
    }
    return !carDriven_;
}

const Selectable* UiFocus::control() const {
    return shown_ && usable_ ? control_.get() : nullptr;
}

void UiFocus::Hide() {
    shown_ = false;
    held_.reset();
}

void UiFocus::FocusOn(const Target& target) {
    control_ = target.control;
    panel_ = target.panel;
    lastCentre_ = target.centre;
    usable_ = true;
}

const UiFocus::Target* UiFocus::Settle(const std::vector<Target>& targets) {
    if (const Selectable* current = control_.get())
        for (const Target& t : targets)
            if (t.control == current) {
                FocusOn(t);  // it may have moved
                return &t;
            }
    // Nothing to go to now: keep the old control, it may come back with its panel.
    if (targets.empty()) {
        usable_ = false;
        return nullptr;
    }

    const Target* pick = nullptr;
    if (const GameObject* panel = panel_.get()) {
        float best = std::numeric_limits<float>::infinity();
        for (const Target& t : targets) {
            const Vec2 d = t.centre - lastCentre_;
            if (t.panel == panel && glm::dot(d, d) < best) {
                best = glm::dot(d, d);
                pick = &t;
            }
        }
    }
    if (!pick) {
        // A new panel: its first control, on the panel drawn on top.
        for (const Target& t : targets)
            if (!pick || t.panelOrder > pick->panelOrder) pick = &t;
        for (const Target& t : targets)
            if (t.panelOrder == pick->panelOrder) {
                pick = &t;
                break;
            }
    }
    FocusOn(*pick);
    return pick;
}

void UiFocus::Step(const std::vector<Target>& targets, NavDirection direction) {
    const Target* from = Settle(targets);
    if (!from) return;
    const Vec2 axis = Towards(direction);
    // The best candidate inside a 45-degree cone each side of the direction; failing that, the
    // best one ahead at all, so that a control off to the side can still be reached.
    const Target* inCone = nullptr;
    const Target* ahead = nullptr;
    float coneScore = std::numeric_limits<float>::infinity();
    float aheadScore = coneScore;
    for (const Target& t : targets) {
        if (&t == from) continue;
        const Vec2 d = t.centre - from->centre;
        const float along = glm::dot(d, axis);
        if (!(along > 0.5f)) continue;
        const float across = std::abs(d.x * axis.y - d.y * axis.x);
        const float score = glm::length(d) + kOffAxisWeight * across;
        if (score < aheadScore) {
            aheadScore = score;
            ahead = &t;
        }
        if (across <= along && score < coneScore) {
            coneScore = score;
            inCone = &t;
        }
    }
    if (const Target* to = inCone ? inCone : ahead) FocusOn(*to);
}

void UiFocus::Move(Engine& engine, NavDirection direction, int width, int height) {
    const std::vector<Target> targets = UsableControls(engine, width, height);
    if (!shown_) {
        shown_ = true;
        Settle(targets);
        return;
    }
    Step(targets, direction);
}

void UiFocus::Next(Engine& engine, int width, int height, bool backwards) {
    const std::vector<Target> targets = UsableControls(engine, width, height);
    const Target* from = Settle(targets);
    if (!shown_ || !from) {
        shown_ = true;
        return;
    }
    const size_t count = targets.size();
    const size_t at = static_cast<size_t>(from - targets.data());
    FocusOn(targets[(at + (backwards ? count - 1 : 1)) % count]);
}

bool UiFocus::Press(Engine& engine, int width, int height) {
    const std::vector<Target> targets = UsableControls(engine, width, height);
    const Target* focused = Settle(targets);
    if (!shown_) {
        shown_ = true;
        return false;
    }
    if (!focused) return false;
    if (auto* button = dynamic_cast<Button*>(focused->control)) return button->Click();
    if (auto* toggle = dynamic_cast<Toggle*>(focused->control)) return toggle->Click();
    return false;
}

void UiFocus::Hold(Engine& engine, std::optional<NavDirection> direction, int width, int height) {
    held_ = direction;
    if (!direction) return;
    Move(engine, *direction, width, height);
    nextRepeat_ = engine.clocks().realtimeSinceStartup() + kRepeatDelay;
}

void UiFocus::Update(Engine& engine, int width, int height) {
    if (!shown_) return;
    if (!NavigationOn(engine)) {
        Hide();
        return;
    }
    const std::vector<Target> targets = UsableControls(engine, width, height);
    Settle(targets);
    const double now = engine.clocks().realtimeSinceStartup();
    if (held_ && now >= nextRepeat_) {
        Step(targets, *held_);
        // Kept to its beat whatever the frame rate; a long stall does not bring a burst.
        nextRepeat_ += kRepeatInterval;
        if (nextRepeat_ <= now) nextRepeat_ = now + kRepeatInterval;
    }
}

std::vector<UiFocus::Target> UiFocus::UsableControls(Engine& engine, int width, int height) {
    std::vector<Target> targets;
    if (width <= 0 || height <= 0) return targets;
    const std::vector<UiCanvasLayout> layouts = LayOutCanvases(engine);
    for (size_t c = 0; c < layouts.size(); ++c) {
        const UiCanvasLayout& layout = layouts[c];
        const CanvasMapping mapping = CanvasMapping::For(*layout.canvas, width, height);
        // Nodes come parents first, so every ancestor of a node is indexed before it.
        std::unordered_map<const GameObject*, size_t> nodeOf;
        for (size_t n = 0; n < layout.nodes.size(); ++n) {
            const UiNode& node = layout.nodes[n];
            nodeOf[node.object] = n;
            Selectable* control = FocusableOn(*node.object);
            if (!control || !control->IsInteractable()) continue;
            const Vec2 centre = mapping.ToPixels(node.rect.center());
            if (!(centre.x >= 0.0f && centre.x <= float(width) && centre.y >= 0.0f &&
                  centre.y <= float(height)))
                continue;
            const std::optional<UiHit> hit = TopmostAt(layouts, centre, width, height);
            if (!hit || !IsWithin(*hit->object, *node.object)) continue;  // covered or clipped
            size_t panel = 0;                                             // the canvas itself
            for (const Transform* t = node.object->transform().parent(); t; t = t->parent()) {
                const auto above = nodeOf.find(&t->gameObject());
                if (above == nodeOf.end()) break;
                if (layout.nodes[above->second].catchesPointer) {
                    panel = above->second;
                    break;
                }
            }
            targets.push_back({control, layout.nodes[panel].object, centre, {c, panel}});
        }
    }
    return targets;
}

}  // namespace engine
