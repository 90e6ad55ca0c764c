/*
 * Keeps a value inside a range that may be reversed or still loading. value() clamps on each call,
 * and the setters compare the clamped value before and after to decide whether listeners hear of
 * it.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/registry.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Slider, &Slider::Describe);

void Slider::Describe(TypeInfo<Slider>& t) {
    t.Base<Selectable>();
    AddProperty(t, "minValue", &Slider::minValue,
                [](Slider& s, float v) { s.minValue_ = RequireFinite(v); });
    AddProperty(t, "maxValue", &Slider::maxValue,
                [](Slider& s, float v) { s.maxValue_ = RequireFinite(v); });
    AddProperty(t, "wholeNumbers", &Slider::wholeNumbers,
                [](Slider& s, bool v) { s.wholeNumbers_ = v; });
    // Stored unclamped: 5 read ahead of a maxValue of 10 would otherwise be cut to the default
    // maximum of 1.
    AddProperty(t, "value", &Slider::value,
                [](Slider& s, float v) { s.value_ = RequireFinite(v); });
}

float Slider::Clamp(float input) const {
    float low = std::min(minValue_, maxValue_);
    float high = std::max(minValue_, maxValue_);
    if (std::isnan(input)) input = minValue_;
    if (wholeNumbers_) {
        input = std::round(input);
        // Rounding must not step outside the range; a range holding no whole number keeps
        // the plain clamp.
        if (std::ceil(low) <= std::floor(high)) {
            // In 0.5..3.5 an input of 3.5 rounds to 4 and is brought back to 3; 0.2..0.8 holds no
            // whole number, so 0.6 rounds to 1 and ends at 0.8.
            low = std::ceil(low);
            high = std::floor(high);
        }
    }
    return std::clamp(input, low, high);
}

void Slider::Set(float input, bool notify) {
    const float before = value();
    value_ = Clamp(input);
    if (notify && value_ != before) onValueChanged_.Invoke(value_);
}

// Callers pass the value read before they changed the field; read afterwards it would already
// follow the new range.
void Slider::Settle(float before) {
    value_ = value();
    if (value_ != before) onValueChanged_.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0.0f;
    // Both differences change sign on a reversed track: from 10 to 0, a value of 7.5 gives -2.5 /
    // -10 = 0.25.
    return (value() - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetNormalizedValue(float normalized) {
    if (std::isnan(normalized)) return;
    const float t = std::clamp(normalized, 0.0f, 1.0f);
    SetValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::SetMinValue(float min) {
    if (!std::isfinite(min) || min == minValue_) return;
    const float before = value();
    minValue_ = min;
    Settle(before);
}

void Slider::SetMaxValue(float max) {
    if (!std::isfinite(max) || max == maxValue_) return;
    const float before = value();
    maxValue_ = max;
    Settle(before);
}

void Slider::SetWholeNumbers(bool whole) {
    if (whole == wholeNumbers_) return;
    const float before = value();
    wholeNumbers_ = whole;
    Settle(before);
}

}  // namespace engine
