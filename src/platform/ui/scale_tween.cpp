#include "platform/ui/scale_tween.h"

#include <cmath>
#include <numbers>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(ScaleTween, [](TypeInfo<ScaleTween>& t) {
    t.Field("scaleTo", &ScaleTween::scaleTo).Field("duration", &ScaleTween::duration);
});

void ScaleTween::OnEnable() {
    rest_ = transform().localScale();
    phase_ = 0.0;
}

void ScaleTween::Update() {
    if (!(duration > 0.0f) || !std::isfinite(duration) || !std::isfinite(scaleTo)) {
        // A tuning slip in the data: hold still at rest rather than divide by it, and say so
        // once instead of every frame.
        if (!reportedBadTuning_)
            engine().log().Error("ScaleTween '" + gameObject().Path() +
                                 "': duration must be a positive number of seconds and scaleTo "
                                 "a finite factor");
        reportedBadTuning_ = true;
        transform().SetLocalScale(rest_);
        return;
    }
    phase_ = std::fmod(phase_ + Time::deltaTime(), static_cast<double>(duration));
    // Cosine ease: starts and ends each cycle at rest with no jolt, peaks at half the period.
    const double swell = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * phase_ / duration));
    const float factor = 1.0f + (scaleTo - 1.0f) * static_cast<float>(swell);
    transform().SetLocalScale(rest_ * factor);
}

void ScaleTween::OnDisable() {
    transform().SetLocalScale(rest_);
}

}  // namespace engine
