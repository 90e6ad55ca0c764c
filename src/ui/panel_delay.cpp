/*
 * Grows a fill value from 0 to 1 by each frame's share of TimeDelay, copies it to the bar and
 * latches check once full. OnEnable rearms it at every activation, and FrameSeconds is the only
 * step the real-time variant replaces.
 */
#include "ui/panel_delay.h"

#include <algorithm>

#include "platform/assets/registry.h"
#include "platform/engine/time.h"

void panelDelay::OnEnable() {
    check = false;
    fill_ = 0.0f;
    if (engine::Image* bar = Bar.get()) bar->SetFillAmount(0.0f);
}

float panelDelay::FrameSeconds() const {
    return engine::Time::deltaTime();
}

float panelDelayRealTime::FrameSeconds() const {
    return engine::Time::unscaledDeltaTime();
}

void panelDelay::Update() {
    // With TimeDelay 2, a frame of 0.5 s adds 0.25. Setting check from outside holds the bar where
    // it is.
    if (!check && fill_ < 1.0f) {
        // A delay of 0 fills the bar in the first frame.
        fill_ = TimeDelay > 0.0f ? std::min(1.0f, fill_ + FrameSeconds() / TimeDelay) : 1.0f;
        if (engine::Image* bar = Bar.get()) bar->SetFillAmount(fill_);
    }
    if (fill_ >= 1.0f) {
        if (AutoClose) gameObject().SetActive(false);
        check = true;
    }
}

namespace {
template <class T>
void DescribeDelay(engine::TypeInfo<T>& t) {
    t.Field("check", &T::check)
        .Field("Bar", &T::Bar)
        .Field("TimeDelay", &T::TimeDelay)
        .Field("AutoClose", &T::AutoClose);
}
}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(panelDelay, &DescribeDelay<panelDelay>);
STUNTDRIVE_REGISTER_COMPONENT(panelDelayRealTime, [](engine::TypeInfo<panelDelayRealTime>& t) {
    DescribeDelay(t);
    t.Base<panelDelay>();
});
