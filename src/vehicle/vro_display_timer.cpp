/*
 * Sums the frame times and writes the result to a text as a clock. Start publishes the component
 * through the static ins reference, so the timer that started last is the one found there.
 */
#include "vehicle/vro_display_timer.h"

#include <cmath>
#include <cstdio>

#include "platform/assets/registry.h"
#include "platform/engine/time.h"

engine::Ref<VRO_DisplayTimer> VRO_DisplayTimer::ins;

void VRO_DisplayTimer::Start() {
    ins = engine::Ref<VRO_DisplayTimer>(this);
}

void VRO_DisplayTimer::Update() {
    currTime += engine::Time::deltaTime();
    // The clock keeps counting even when no text is attached.
    if (engine::Text* text = timer.get()) text->text = FormatTime(currTime);
}

std::string VRO_DisplayTimer::FormatTime(float time) {
    // NaN, infinity and negative times have no sensible clock form, so they all show as 0:00:00.
    if (!std::isfinite(time) || time < 0.0f) time = 0.0f;
    const long long minutes = static_cast<long long>(std::floor(time / 60.0f));
    // Parts are cut, not rounded: 65.5 gives 1, 5 and 50, shown as 1:05:50.
    const long long seconds = static_cast<long long>(time) % 60;
    // In double: 65.5f * 100 must give 6550 hundredths, not 6549.99.
    const long long hundredths =
        static_cast<long long>(static_cast<double>(time) * 100.0 + 1e-6) % 100;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", minutes, seconds, hundredths);
    return buffer;
}

STUNTDRIVE_REGISTER_COMPONENT(VRO_DisplayTimer, [](engine::TypeInfo<VRO_DisplayTimer>& t) {
    t.Field("timer", &VRO_DisplayTimer::timer)
        .Field("currTime", &VRO_DisplayTimer::currTime)
        .Static("ins", &VRO_DisplayTimer::ins)
        .Operation("resettime", &VRO_DisplayTimer::resettime);
});
