#include "platform/ui/immediate_gui.h"

#include <cmath>

namespace engine {

namespace {
// Only the main thread runs GUI passes; the backend is current for one pass at a time.
GuiBackend* current = nullptr;
}  // namespace

bool GUI::RepeatButton(Rect rect, const Texture2D& texture) {
    return current && current->RepeatButton(rect, texture);
}

bool GUI::PointerOver(const Rect& rect, Vec2 pointerScreen, ScreenSize screen) {
    if (!std::isfinite(pointerScreen.x) || !std::isfinite(pointerScreen.y)) return false;
    // The pixel under the pointer, counted from the top as the GUI counts.
    const float column = std::trunc(pointerScreen.x);
    const float row = static_cast<float>(screen.height) - 1.0f - std::trunc(pointerScreen.y);
    return column >= rect.x && column < rect.x + rect.width && row >= rect.y &&
           row < rect.y + rect.height;
}

GuiPass::GuiPass(GuiBackend& backend) : previous_(current) {
    current = &backend;
}

GuiPass::~GuiPass() {
    current = previous_;
}

}  // namespace engine
