#include "platform/render/gpu_textures.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/graphics/texture2d.h"
#include "platform/render/scene_assets.h"

namespace engine {

namespace {

GLuint Upload(Engine& engine, const std::string& path) {
    // The same checked PNG decoder as every other image the game reads: the size is known from
    // the header before any pixel is decoded.
    const std::string bytes = ReadSceneAsset(engine, path);
    const std::shared_ptr<const Texture2D> image = Texture2D::Decode(bytes, path);
    const int width = image->width(), height = image->height();
    // Texture2D keeps the bottom row first; the meshes' texture coordinates expect the file's
    // top row first, as the decoder used to hand it over.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(image->rgba().size());
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * row,
                    image->rgba().data() + static_cast<size_t>(height - 1 - y) * row, row);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        throw std::runtime_error(path + ": larger than the driver's largest texture");

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mipmap level a fetch: the software renderer pays for every fetch, and the ground
    // and the road fill most of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

GpuTextureCache::~GpuTextureCache() {
    for (const auto& [path, texture] : textures_)
        if (texture) glDeleteTextures(1, &texture);
}

GLuint GpuTextureCache::Get(Engine& engine, const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    GLuint texture = 0;
    try {
        texture = Upload(engine, path);
    } catch (const std::exception& e) {
        engine.log().Error(std::string("Renderer: texture ") + e.what() +
                           "; drawing the plain colour instead");
    }
    textures_.emplace(path, texture);
    return texture;
}

}  // namespace engine
