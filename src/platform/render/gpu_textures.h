#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine {

class Engine;

// Textures by asset path (PNG or any image stb_image reads), uploaded once with mipmaps. A
// missing or unreadable image is reported once on the engine log; Get then answers 0 and the
// object is drawn in its plain colour.
class GpuTextureCache {
  public:
    GpuTextureCache() = default;
    ~GpuTextureCache();
    GpuTextureCache(const GpuTextureCache&) = delete;
    GpuTextureCache& operator=(const GpuTextureCache&) = delete;

    GLuint Get(Engine& engine, const std::string& path);

  private:
    std::unordered_map<std::string, GLuint> textures_;  // 0: failed
};

}  // namespace engine
