#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/registry.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Image, [](TypeInfo<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise);
    AddEnumField(t, "type", &Image::type, ImageType::Filled);
    // "type" names the component in data files, so files write the image's type under this.
    AddEnumField(t, "imageType", &Image::type, ImageType::Filled);
    AddEnumField(t, "fillMethod", &Image::fillMethod, FillMethod::Radial360);
    // Through the setter: a value from a file is clamped the same way as one from code.
    AddProperty(t, "fillAmount", &Image::fillAmount, &Image::SetFillAmount);
});

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace engine
