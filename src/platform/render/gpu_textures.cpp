#include "platform/render/gpu_textures.h"

#include <stb_image.h>

#include <climits>
#include <exception>
#include <memory>
#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/render/scene_assets.h"

namespace engine {

namespace {

GLuint Upload(Engine& engine, const std::string& path) {
    const std::string bytes = ReadSceneAsset(engine, path);
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        throw std::runtime_error(path + ": file too large");
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels)
        throw std::runtime_error(path + ": not a readable image (" + stbi_failure_reason() + ")");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        throw std::runtime_error(path + ": larger than the driver's largest texture");

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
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
