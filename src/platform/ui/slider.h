#pragma once

#include "platform/assets/registry.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

// A value picked along a track (volume, sensitivity). The value always reads within
// minValue..maxValue, and as a whole number when wholeNumbers is set. A range given the wrong
// way round (min above max) is a reversed track: the value still stays between the two.
class Slider : public Selectable {
  public:
    Slider() : onValueChanged_(*this, "onValueChanged") {}

    float value() const { return Clamp(value_); }
    // Listeners hear of a change only, never of a set that left the value where it was.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }

    // 0 at minValue, 1 at maxValue; 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Changing the range or the rounding re-clamps the value, telling listeners if it moved.
    // Values that are not finite are ignored.
    void SetMinValue(float min);
    void SetMaxValue(float max);
    void SetWholeNumbers(bool whole);

    UiEvent<float>& onValueChanged() { return onValueChanged_; }

    // Data sets the range and the value in any order; the value is kept as written and clamped
    // when read, and settled for good once the element wakes.
    void Awake() override { value_ = value(); }

    static void Describe(TypeInfo<Slider>& t);

  private:
    float Clamp(float input) const;
    void Set(float input, bool notify);
    void Settle(float before);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    UiEvent<float> onValueChanged_;
};

}  // namespace engine
