/*
 * Draws a colour image in a corner of the screen and turns a press on it into the colour of the
 * pixel under the pointer. Awake loads the image and its size. On each GUI pass the position is
 * worked out again from the current screen size, and while the image is held, PickAt reads the
 * pixel and publishes it in the colour fields. A missing texture_ is the one sign that there is
 * nothing to draw or read.
 */
#include "garage/color_picker.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/graphics/texture2d.h"
#include "platform/ui/immediate_gui.h"

namespace {

// Far beyond any screen, and small enough that no sum below can overflow.
constexpr float kPointerLimit = 1.0e7f;

// Clamping comes first because converting a float beyond the range of int is undefined. NaN passes
// through clamp unchanged, so callers must rule it out before calling.
int Truncate(float coordinate) {
    return static_cast<int>(std::clamp(coordinate, -kPointerLimit, kPointerLimit));
}

}  // namespace

void ColorPicker::Awake() {
    displayPicker = colorPicker;
    // Cleared before loading, so a failed Awake leaves no old image or size behind.
    texture_.reset();
    textureWidth = textureHeight = 0;
    auto& engine = engine::Engine::Current();
    if (colorPicker.empty()) {
        engine.log().Error("ColorPicker: no picker image is set; the picker is not shown");
        return;
    }
    // A load failure is logged and ends here, so a bad image costs only the picker and not the
    // scene.
    try {
        texture_ = engine::Texture2D::Load(engine, colorPicker.path);
    } catch (const std::exception& e) {
        engine.log().Error(std::string("ColorPicker: ") + e.what() + "; the picker is not shown");
        return;
    }
    textureWidth = texture_->width();
    textureHeight = texture_->height();
}

void ColorPicker::Place(engine::ScreenSize screen) {
    positionLeft = screen.width - textureWidth;
    positionTop = screen.height - textureHeight;
}

void ColorPicker::OnGUI() {
    auto& engine = engine::Engine::Current();
    const engine::ScreenSize screen = engine.device().screen();
    Place(screen);
    if (!showPicker || !texture_) return;
    const engine::Rect rect{static_cast<float>(positionLeft),
                            static_cast<float>(screen.height - textureHeight),
                            static_cast<float>(textureWidth), static_cast<float>(textureHeight)};
    if (engine::GUI::RepeatButton(rect, *texture_))
        PickAt(engine.input().pointerPosition(), screen);
}

// Places the picker itself, so it gives the right pixel even when no GUI pass has run for this
// screen size.
bool ColorPicker::PickAt(engine::Vec2 pointerScreen, engine::ScreenSize screen) {
    Place(screen);
    if (!texture_ || std::isnan(pointerScreen.x) || std::isnan(pointerScreen.y)) return false;
    // The row counts from the picker's bottom edge, which sits on the screen's; the texture
    // wraps, so the row below 0 that the picker's top pixel gives is the image's top row.
    const int column = Truncate(pointerScreen.x) - positionLeft;
    // With a 1080 pixel high screen and a 256 pixel high image, positionTop is 824. A pointer at y
    // = 10 gives 10 + 824 - 1080 = -246, which wraps to row 10 from the bottom.
    const int row = Truncate(pointerScreen.y) + positionTop - screen.height;
    const glm::vec4 pixel = texture_->GetPixel(column, row);
    clickDown = true;
    setColor = pixel;
    lastSetColor = pixel;
    return true;
}

STUNTDRIVE_REGISTER_COMPONENT(ColorPicker, [](engine::TypeInfo<ColorPicker>& t) {
    using P = ColorPicker;
    t.Field("showPicker", &P::showPicker)
        .Field("setColor", &P::setColor)
        .Field("colorPicker", &P::colorPicker)
        .Field("clickDown", &P::clickDown)
        .Field("lastSetColor", &P::lastSetColor)
        .Field("displayPicker", &P::displayPicker)
        .Field("positionLeft", &P::positionLeft)
        .Field("positionTop", &P::positionTop)
        .Field("textureWidth", &P::textureWidth)
        .Field("textureHeight", &P::textureHeight);
});
