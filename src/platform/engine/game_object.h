#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/ref.h"
#include "platform/engine/transform.h"

namespace engine {

class Component;
class Scene;

// A scene object: a name, a tag, an active flag, a transform and its components.
// Objects are owned by their scene and created through Scene::CreateObject.
class GameObject final : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation reaches every component below: OnEnable/OnDisable, and deactivation stops the
    // timed sequences of the components it turns off.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    // Walks up to the top of the hierarchy and returns the object there.
    GameObject& root();
    std::string Path() const;  // "Canvas/PausePanel"

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // Adds a component without running its lifecycle yet; the loader wires fields first.
    Component& AttachUnawakened(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (includeInactive || activeInHierarchy_)
            if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // For loaders, before any component of the tree has woken: sets the flag and the hierarchy
    // state below without lifecycle calls.
    void SetActiveSelfUnawakened(bool active);
    // Runs Awake/OnEnable on components that were attached unawakened.
    void AwakeComponents();

  private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActiveInHierarchy();
    void MoveToScene(Scene& scene);  // with its children, for objects that survive loads

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
