#pragma once

#include <memory>
#include <type_traits>

namespace engine {

class Object;

// The shared slot every weak handle of one object points at; the object clears it when it is
// destroyed, so every handle then tests false instead of dangling.
struct HandleSlot {
    Object* object = nullptr;
};

// A weak reference to an engine object (a GameObject or a Component). It tests false once the
// object is destroyed. Handles are main-thread values: the engine destroys objects only there.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object);  // NOLINT: a raw engine object converts to a handle implicitly
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : slot_(other.slot()) {}

    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    const std::shared_ptr<HandleSlot>& slot() const { return slot_; }
    void reset() { slot_.reset(); }

  private:
    std::shared_ptr<HandleSlot> slot_;
};

// The base of everything that weak handles can point at.
class Object {
  public:
    Object() : slot_(std::make_shared<HandleSlot>(HandleSlot{this})) {}
    virtual ~Object() { slot_->object = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<HandleSlot>& handleSlot() const { return slot_; }
    // True once Destroy was requested; the object goes away at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

    // Cuts every handle at once (used when destruction begins, before members go away).
    void ReleaseHandles() { slot_->object = nullptr; }

  protected:
    bool destroyRequested_ = false;
    friend class Engine;

  private:
    std::shared_ptr<HandleSlot> slot_;
};

template <class T>
Ref<T>::Ref(T* object) {
    if (object) slot_ = static_cast<const Object*>(object)->handleSlot();
}

template <class T>
T* Ref<T>::get() const {
    if (!slot_ || !slot_->object) return nullptr;
    // A handle is only ever made from a T (or a type derived from it), so the cast is exact.
    return static_cast<T*>(slot_->object);
}

}  // namespace engine
