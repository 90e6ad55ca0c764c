#include "platform/driving/smooth_follow.h"

#include <algorithm>

#include "platform/assets/registry.h"
#include "platform/driving/scene_lookup.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

namespace engine {

void SmoothFollow::OnEnable() {
    placed_ = false;
}

void SmoothFollow::LateUpdate() {
    if (!target) target = driving::FindActiveWithTag(engine(), "Player");
    GameObject* followed = target.get();
    if (!followed) return;
    Transform& self = transform();
    const Vec3 now = self.position();
    // Someone else has moved the camera since this component last did: they are driving it
    // (a stunt view), so it keeps its hands off until it is enabled again.
    if (placed_ && glm::length(now - placedAt_) > 1e-4f) return;
    const Transform& t = followed->transform();
    const Vec3 wanted = t.TransformPoint(Vec3(0.0f, height, -distance));
    const float k = std::clamp(damping * Time::deltaTime(), 0.0f, 1.0f);
    self.SetPosition(now + (wanted - now) * k);
    self.LookAt(t.position());
    placed_ = true;
    placedAt_ = self.position();
}

STUNTDRIVE_REGISTER_COMPONENT(SmoothFollow, [](TypeInfo<SmoothFollow>& t) {
    t.Field("target", &SmoothFollow::target)
        .Field("distance", &SmoothFollow::distance)
        .Field("height", &SmoothFollow::height)
        .Field("damping", &SmoothFollow::damping);
});

}  // namespace engine
