/*
 * Keeps an object's active state, components and scene membership in step with the transform tree.
 * Activation changes and reparenting both end in RefreshActiveInHierarchy, which recomputes the
 * effective flag from the parent and calls components only when it has changed. Loaders take a
 * second path: they attach components and set flags without callbacks, then wake each object
 * through AwakeComponents.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Handles go first, so nothing reached from a component's destructor sees a half-gone object.
    ReleaseHandles();
    components_.clear();
}

// The trace line goes out before the refresh, so it precedes whatever the component callbacks
// emit. It carries the object's own flag, which can be true while an inactive parent still keeps
// the object off.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Engine& engine = scene_->engine();
    if (engine.trace().active())
        engine.trace().Emit("active", {{"object", Path()}, {"active", active}});
    RefreshActiveInHierarchy();
}

GameObject& GameObject::root() {
    Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject();
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

void GameObject::OnParentChanged() {
    // A hierarchy lives in one scene: an object hung under another scene's object moves to that
    // scene with its children, so unloading a scene never leaves a link into freed objects.
    Scene& rootScene = root().scene();
    if (&rootScene != scene_) {
        Scene& from = *scene_;
        // The list grows while it is walked, so it ends up holding the whole subtree, parents
        // first. It is gathered before anything moves, and only ownership changes hands, so the
        // raw pointers stay valid.
        std::vector<GameObject*> subtree{this};
        for (size_t i = 0; i < subtree.size(); ++i)
            for (Transform* child : subtree[i]->transform_.children())
                subtree.push_back(&child->gameObject());
        for (GameObject* o : subtree)
            if (std::unique_ptr<GameObject> owned = from.Release(*o))
                rootScene.Adopt(std::move(owned));
    }
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    // Reads the parent's effective flag, so a parent must be updated before its children.
    const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy());
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine& engine = scene_->engine();
    // Components may add components or change activation while we walk, so walk by index and
    // re-check the state before each call.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // A callback may flip the state again; that nested call has then already walked the
        // components, so this outer walk stops. For example, a component that deactivates its
        // object while being enabled ends the enabling pass here.
        if (activeInHierarchy_ != now) break;
        if (now) {
            if (!c->awoken_) c->RunAwake();
            if (activeInHierarchy_ && c->enabled_) c->SetLive(true);
        } else {
            c->SetLive(false);
            engine.StopSequences(*c);
        }
    }
    // Copied because callbacks further down may reparent objects and change the list.
    const std::vector<Transform*> children = transform_.children();
    for (Transform* child : children) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActiveSelfUnawakened(bool active) {
    activeSelf_ = active;
    const std::vector<Transform*> pending{&transform_};
    std::vector<Transform*> walk = pending;
    while (!walk.empty()) {
        Transform* t = walk.back();
        walk.pop_back();
        GameObject& o = t->gameObject();
        const Transform* parent = t->parent();
        // A parent is popped and written before its children are pushed, so its flag is already
        // current here. A child with its own flag on under an inactive parent gets false.
        o.activeInHierarchy_ =
            o.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
        for (Transform* child : t->children()) walk.push_back(child);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = AttachUnawakened(std::move(component));
    // On an inactive object nothing runs yet; RefreshActiveInHierarchy wakes the component when
    // the object first turns on.
    if (activeInHierarchy_) {
        c.RunAwake();
        if (activeInHierarchy_ && c.enabled_) c.SetLive(true);
    }
}

Component& GameObject::AttachUnawakened(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    scene_->engine().RegisterComponent(c);
    return c;
}

void GameObject::AwakeComponents() {
    if (!activeInHierarchy_) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!activeInHierarchy_) return;
        // The object may already have been activated, so components that are awake skip this step.
        // Children are not visited.
        if (!c->awoken_) c->RunAwake();
        if (activeInHierarchy_ && c->enabled_) c->SetLive(true);
    }
}

void GameObject::MoveToScene(Scene& scene) {
    scene_ = &scene;
    for (Transform* child : transform_.children()) child->gameObject().MoveToScene(scene);
}

}  // namespace engine
