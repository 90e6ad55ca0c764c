#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/ref.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Collision;
class Sequence;
class ComponentHooks;

// The hooks the engine calls every frame (or on a pause) on every started component.
enum class ComponentHook : std::uint8_t {
    Update,
    FixedUpdate,
    LateUpdate,
    OnGUI,
    ApplicationPause
};
inline constexpr std::size_t kComponentHookCount = 5;

// Behaviour attached to a GameObject. The engine calls the hooks in the order written in
// docs/frame.md; a component only receives Update and friends while it is enabled and its
// object is active in the hierarchy.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    // The engine running this component's scene: platform code reaches the engine through it.
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lifecycle and event hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty per-frame hooks note that they are not overridden, so that the engine stops
    // calling them (see ComponentHooks); an override must not call them.
    virtual void Update() { MarkHookUnused(ComponentHook::Update); }
    virtual void FixedUpdate() { MarkHookUnused(ComponentHook::FixedUpdate); }
    virtual void LateUpdate() { MarkHookUnused(ComponentHook::LateUpdate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnApplicationPause(bool) { MarkHookUnused(ComponentHook::ApplicationPause); }
    virtual void OnGUI() { MarkHookUnused(ComponentHook::OnGUI); }

    // Runs a timed sequence under this component: its first steps run at once, the rest as its
    // waits end. It stops when this component is destroyed or its object is deactivated.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

    // Delayed calls of a registered operation by name, in scaled time.
    void Invoke(const std::string& operation, float delaySeconds);
    bool IsInvoking(const std::string& operation) const;
    void CancelInvoke(const std::string& operation);
    void CancelInvoke();

    // The registered type name ("VRO_PlayUI"), or the C++ name for unregistered types.
    std::string TypeName() const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

  private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    friend class ComponentHooks;
    void MarkHookUnused(ComponentHook hook) { unusedHooks_ |= HookBit(hook); }
    bool HookUnused(ComponentHook hook) const { return (unusedHooks_ & HookBit(hook)) != 0; }
    static std::uint8_t HookBit(ComponentHook hook) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(hook));
    }
    void RunAwake();
    void SetLive(bool live);  // calls OnEnable/OnDisable on a change
    void RunStart();

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    size_t engineIndex_ = 0;  // slot in the engine's update list
    std::uint8_t unusedHooks_ = 0;
    bool inHooks_ = false;
};

}  // namespace engine
