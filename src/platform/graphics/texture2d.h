#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class Engine;

// An image the game reads pixels from (the garage's paint picker), decoded once into RGBA8.
// Pixel coordinates follow the engine's texture convention: y = 0 is the bottom row. Reads wrap
// around (repeat), so any integer coordinate samples a pixel.
class Texture2D {
  public:
    // `rgba` holds width × height pixels of four bytes, the bottom row first. Throws
    // std::invalid_argument when the sizes do not match or are not positive.
    Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

    // Decodes a PNG file held in memory; no other format is read. The size is checked from the
    // header before anything is decoded. Throws DataError naming `name` when the bytes are not
    // a PNG it can use.
    static std::shared_ptr<const Texture2D> Decode(std::string_view bytes, const std::string& name);
    // Reads and decodes an image under the engine's assets folder (through the asset streaming
    // service when the engine has one). Throws DataError naming the file.
    static std::shared_ptr<const Texture2D> Load(Engine& engine, const std::string& path);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Colour 0..1 of the pixel at column x, row y (from the bottom), wrapped into the image.
    glm::vec4 GetPixel(int x, int y) const;
    // The pixels as given to the constructor: RGBA8, bottom row first (as OpenGL takes them).
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // Different for every texture made in this process, so caches of uploaded copies can never
    // mistake a new texture for a freed one at the same address.
    std::uint64_t id() const { return id_; }

    // Larger images are refused before decoding: a picker or a sprite is far smaller.
    static constexpr int kMaxSide = 8192;
    static constexpr size_t kMaxDecodedBytes = size_t{64} << 20;

  private:
    std::string name_;
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    std::uint64_t id_;
};

}  // namespace engine
