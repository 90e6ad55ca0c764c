/*
 * Keeps a handle position that snaps on every value() call, so a change is judged between snapped
 * values, not raw input.
 */
#include "platform/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/registry.h"

namespace engine {

namespace {
float Clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(Scrollbar, &Scrollbar::Describe);

void Scrollbar::Describe(TypeInfo<Scrollbar>& t) {
    t.Base<Selectable>();
    // Kept unsnapped until read, so the step count may come later in the file.
    AddProperty(t, "value", &Scrollbar::value,
                [](Scrollbar& s, float v) { s.value_ = Clamp01(v); });
    AddProperty(t, "size", &Scrollbar::size, &Scrollbar::SetSize);
    AddProperty(t, "numberOfSteps", &Scrollbar::numberOfSteps, [](Scrollbar& s, int steps) {
        // Loading refuses a negative count, while SetNumberOfSteps takes it as 0.
        if (steps < 0) throw DataError("expected 0 or more steps, found " + std::to_string(steps));
        s.numberOfSteps_ = steps;
    });
}

float Scrollbar::Snap(float clamped) const {
    // One step would make intervals 0 and divide by it.
    if (numberOfSteps_ <= 1) return clamped;
    const float intervals = static_cast<float>(numberOfSteps_ - 1);
    // With 5 steps there are 4 intervals: 0.6 becomes 2.4, rounds to 2 and gives 0.5.
    return std::round(clamped * intervals) / intervals;
}

void Scrollbar::Set(float input, bool notify) {
    const float before = value();
    value_ = Snap(Clamp01(input));
    if (notify && value_ != before) onValueChanged_.Invoke(value_);
}

void Scrollbar::SetSize(float size) {
    size_ = Clamp01(size);
}

void Scrollbar::SetNumberOfSteps(int steps) {
    steps = std::max(steps, 0);
    if (steps == numberOfSteps_) return;
    // Read before the count changes, since value() snaps with the current count: going from 5
    // steps to 3 moves 0.75 to 1 and notifies.
    const float before = value();
    numberOfSteps_ = steps;
    value_ = value();
    if (value_ != before) onValueChanged_.Invoke(value_);
}

}  // namespace engine
