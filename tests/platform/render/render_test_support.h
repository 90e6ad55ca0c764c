#pragma once

#include <memory>

#include "platform/render/window.h"

namespace render_test {

// A hidden 320 x 180 window with its GL context, off-screen when there is no display. Rendering
// tests run in CI on Mesa's software renderer, so failing to get one is a failure, not a skip.
inline std::unique_ptr<engine::Window> OffscreenWindow(int width = 320, int height = 180) {
    engine::Window::PreferOffscreenWithoutDisplay();
    engine::Window::Options options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    return std::make_unique<engine::Window>(options);
}

}  // namespace render_test
