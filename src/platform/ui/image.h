#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace engine {

// How the sprite covers the rectangle.
enum class ImageType : int { Simple, Sliced, Tiled, Filled };
// For filled images: how the drawn part grows with fillAmount.
enum class FillMethod : int { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A sprite (or a plain tinted rectangle when there is none). Filled images draw only part of
// the sprite, which is how progress bars and countdown rings are made.
class Image : public Graphic {
  public:
    std::string sprite;  // an asset path under assets/, empty for a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;  // which edge or corner the fill starts from, per fill method
    bool fillClockwise = true;

    // Always within 0..1; NaN reads as 0.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
