/*
 * Derives world matrix, rotation and scale lazily from the local values along the parent chain.
 * Local setters store a value and call Changed, which tells the listeners and marks the subtree
 * dirty; a world getter then recomputes through UpdateWorld if the flag is set. World setters
 * convert into the parent's space and go through the local setters, so their changes take the same
 * path. The walks rely on one invariant: below a dirty transform everything is dirty, and above a
 * clean one everything is clean.
 */
#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace engine {

namespace {
// Scaling the columns of the rotation matrix applies scale first, then rotation, then translation.
// With scale 2, no rotation and p.x = 5, the local point x = 1 lands at 7.
Mat4 Compose(const Vec3& p, const Quat& q, const Vec3& s) {
    Mat4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p, 1.0f);
    return m;
}
}  // namespace

Transform::~Transform() {
    // A copy, since a listener may remove itself.
    const std::vector<TransformListener*> listeners = listeners_;
    for (TransformListener* listener : listeners) listener->TransformDestroyed(*this);
}

void Transform::AddListener(TransformListener& listener) {
    listeners_.push_back(&listener);
}

// Removes every entry for this listener, so one that was added twice is gone after a single call;
// one that was never added is ignored.
void Transform::RemoveListener(TransformListener& listener) {
    std::erase(listeners_, &listener);
}

void Transform::Changed(unsigned change) {
    // Listeners run before the dirty flag is set, so a world getter called from the callback can
    // still return the values cached before this change. The loop walks the live list, so a
    // callback must not add or remove listeners here.
    for (TransformListener* listener : listeners_) listener->TransformChanged(*this, change);
    MarkDirty(change);
}

void Transform::Inherit(unsigned change) {
    const bool structural =
        (change & (TransformListener::kScale | TransformListener::kParent)) != 0;
    // dirty_ has to be tested before MarkDirty sets it, or inherited pose changes would never be
    // reported.
    if (!dirty_ || structural)
        for (TransformListener* listener : listeners_)
            listener->TransformChanged(*this, change | TransformListener::kInherited);
    MarkDirty(change);
}

void Transform::MarkDirty(unsigned change) {
    // Children of a dirty transform are dirty already, and their versions went up with it:
    // nothing has read them since, so a pose change stops here. A change of scale or parent
    // (rare) goes all the way down, for the listeners below.
    const bool structural =
        (change & (TransformListener::kScale | TransformListener::kParent)) != 0;
    if (dirty_ && !structural) return;
    // The version rises only on the step from clean to dirty: three moves with no read between
    // them raise it once. Whoever compares versions must also read the world values, or later
    // changes will not show.
    if (!dirty_) {
        dirty_ = true;
        ++version_;
    }
    for (Transform* child : children_) child->Inherit(change);
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Changed(TransformListener::kPose);
}
void Transform::SetLocalRotation(const Quat& q) {
    // Keeps the quaternion at unit length, so rounding from repeated turns cannot creep into the
    // matrix as scale.
    localRotation_ = glm::normalize(q);
    Changed(TransformListener::kPose);
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Changed(TransformListener::kScale);
}
Vec3 Transform::localEulerAngles() const {
    return EulerFromQuat(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vec3& d) {
    SetLocalRotation(QuatFromEuler(d));
}

// Climbs only as far as the nearest clean ancestor. A child at local x = 3 under a parent at x =
// 10 with scale 2 gets world x = 16.
void Transform::UpdateWorld() const {
    const Mat4 local = Compose(localPosition_, localRotation_, localScale_);
    if (parent_) {
        if (parent_->dirty_) parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        // A product per axis that ignores rotation, so it is exact only while the axes line up;
        // the matrix above carries the true shape.
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
    if (dirty_) UpdateWorld();
    return world_;
}

Vec3 Transform::position() const {
    return Vec3(localToWorld()[3]);
}
Quat Transform::rotation() const {
    if (dirty_) UpdateWorld();
    return worldRotation_;
}
Vec3 Transform::eulerAngles() const {
    return EulerFromQuat(rotation());
}
Vec3 Transform::lossyScale() const {
    if (dirty_) UpdateWorld();
    return worldScale_;
}

void Transform::SetPosition(const Vec3& p) {
    // Undoes the parent's matrix: world x = 16 under a parent at 10 with scale 2 becomes local 3.
    // The parent's matrix must be invertible, so none of its scales may be zero.
    SetLocalPosition(parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f))
                             : p);
}
void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetEulerAngles(const Vec3& d) {
    SetRotation(QuatFromEuler(d));
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::forward() const {
    return rotation() * kForward;
}
Vec3 Transform::right() const {
    return rotation() * kRight;
}
Vec3 Transform::up() const {
    return rotation() * kUp;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * glm::vec4(local, 1.0f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}
Vec3 Transform::TransformDirection(const Vec3& local) const {
    return rotation() * local;
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // A target at this very position gives no direction to look in, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    const Quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    SetPosition(point + turn * (position() - point));
    // Multiplying on the left turns about the world axis rather than the object's own.
    SetRotation(turn * rotation());
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // IsChildOf also counts the transform itself. A refusal comes before anything has been
    // touched.
    if (parent && (parent == this || parent->IsChildOf(*this))) return false;
    // Read before relinking, since afterwards these getters would answer for the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    Changed(TransformListener::kParent);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // World scale 3 under a parent scale of 2 becomes 1.5; an axis where the parent's scale is
        // zero takes the world scale undivided.
        SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z});
    }
    // Comes last, so the owner sees the new parent and the final local values together.
    owner_.OnParentChanged();
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// "Canvas/PausePanel" takes two passes, one name each. The first child with a matching name wins
// and there is no backtracking into a later sibling of the same name. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->owner_.name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // Moving b in [a, b, c] gives [a, c, b]; the others keep their order. World values do not
    // depend on sibling order, so nothing is marked dirty.
    if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

}  // namespace engine
