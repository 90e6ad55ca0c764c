#pragma once

#include "platform/assets/registry.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

// A scroll handle: value is the handle's place along the bar, size the share of the bar the
// handle covers, both 0..1. With numberOfSteps above 1 the value snaps to that many evenly
// spaced places (0 and 1 among them); 0 or 1 step means it moves freely.
class Scrollbar : public Selectable {
  public:
    Scrollbar() : onValueChanged_(*this, "onValueChanged") {}

    float value() const { return Snap(value_); }
    // Listeners hear of a change only.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }

    float size() const { return size_; }
    void SetSize(float size);  // clamped to 0..1, NaN reads 0

    int numberOfSteps() const { return numberOfSteps_; }
    // Negative counts read as 0; the value snaps to the new steps at once.
    void SetNumberOfSteps(int steps);

    UiEvent<float>& onValueChanged() { return onValueChanged_; }

    // The steps may be read after the value: settle the snapped value once the element wakes.
    void Awake() override { value_ = value(); }

    static void Describe(TypeInfo<Scrollbar>& t);

  private:
    float Snap(float clamped) const;
    void Set(float input, bool notify);

    float value_ = 0.0f;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
    UiEvent<float> onValueChanged_;
};

}  // namespace engine
