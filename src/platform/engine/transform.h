#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class GameObject;
class Transform;

// Told when a transform changes, by mirrors of the scene that keep a copy of their own (the
// physics), so that they look again at what changed rather than at everything every step.
class TransformListener {
  public:
    enum Change : unsigned {
        kPose = 1,  // position or rotation
        kScale = 2,
        kParent = 4,
        kInherited = 8,  // the change was made to a transform above this one
    };
    // A change of the transform's own values always reaches its listeners. A pose change made
    // above reaches them only when the transform's world values were read since its last
    // change (until then it is dirty, and whoever reads it sees the newest); scale and parent
    // changes made above always reach them.
    virtual void TransformChanged(Transform& transform, unsigned change) = 0;
    virtual void TransformDestroyed(Transform& transform) = 0;

  protected:
    ~TransformListener() = default;
};

// Position, rotation and scale of one object relative to its parent. World values are derived
// from the parent chain and cached until something above changes.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& degrees);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;

    const Mat4& localToWorld() const;
    // Goes up whenever this transform or one above it changes: a cheap way for the physics and
    // other mirrors of the scene to tell that they need to look again.
    std::uint64_t version() const { return version_; }
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;

    void LookAt(const Vec3& target, const Vec3& worldUp = kUp);
    void LookAt(const Transform& target, const Vec3& worldUp = kUp) {
        LookAt(target.position(), worldUp);
    }
    // Turns this transform about `axis` through `point` by `degrees`, position and rotation.
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void Translate(const Vec3& delta) { SetPosition(position() + delta); }

    Transform* parent() const { return parent_; }
    // With worldPositionStays the object keeps its place in the world; otherwise it keeps its
    // local values under the new parent. A parent that would make a cycle is refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A child path such as "Canvas/PausePanel", one name per level.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    // Moves this object to the end of its parent's children: panels draw it last, on top.
    void SetAsLastSibling();

    // The listener must stay alive until it is removed or told that the transform is gone.
    void AddListener(TransformListener& listener);
    void RemoveListener(TransformListener& listener);

  private:
    // This transform's own values changed.
    void Changed(unsigned change);
    // A transform above changed.
    void Inherit(unsigned change);
    void MarkDirty(unsigned change);
    void UpdateWorld() const;
    friend class GameObject;
    friend class Engine;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    // World values, worked out together from the parent's when first asked for after a change.
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    mutable bool dirty_ = true;
    std::uint64_t version_ = 0;
    std::vector<TransformListener*> listeners_;  // nearly always empty
};

}  // namespace engine
