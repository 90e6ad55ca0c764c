#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// An 8-bit RGBA picture, top row first (as image files store it, unlike OpenGL).
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The width x height pixels at the lower left of the current default framebuffer (what the last
// draw left in the back buffer). A screenshot is opaque: alpha is 255 whatever the window
// stores there.
PixelImage ReadFramebuffer(int width, int height);

// Writes a PNG. A missing folder, an unwritable path or an inconsistent image answers false
// with the reason in `error` (when given); an existing file is only ever replaced whole.
bool WritePng(const std::filesystem::path& file, const PixelImage& image, std::string* error);

}  // namespace engine
