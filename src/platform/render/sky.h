#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/engine/math.h"

namespace engine {

class Engine;
class ShaderProgram;

// A sky material file: {"top": [r, g, b], "horizon": [r, g, b], "ground": [r, g, b]}, each
// channel 0..1 (a fourth, alpha, number is allowed and ignored).
struct SkyMaterial {
    Vec3 top{0.0f};
    Vec3 horizon{0.0f};
    Vec3 ground{0.0f};
};

// Throws std::runtime_error saying what is wrong with the text.
SkyMaterial ParseSkyMaterial(const std::string& text);

// The asset path of a scene's sky: scenes name the file ("materials/sky_city.json"); a bare
// name ("sky_city") means the file of that name in materials/.
std::string SkyMaterialPath(const std::string& skybox);

// Sky materials by name, each read once. A missing or malformed file is reported once on the
// engine log and answers nullopt from then on, so the camera's background colour shows.
class SkyMaterialCache {
  public:
    std::optional<SkyMaterial> Get(Engine& engine, const std::string& skybox);

  private:
    std::unordered_map<std::string, std::optional<SkyMaterial>> materials_;
};

// The view direction a sky pass looks along, in world space.
struct SkyView {
    Vec3 right{1.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    float tanHalfFovY = 0.57735f;  // 60 degrees
    float aspect = 1.0f;
};

// A full-screen gradient by view direction: ground below the horizon, then a horizon band
// fading into the top colour overhead. Draws with depth off; one draw call.
class SkyPass {
  public:
    SkyPass();
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    void Draw(const SkyMaterial& material, const SkyView& view) const;

  private:
    std::unique_ptr<ShaderProgram> program_;
    GLuint vao_ = 0;
    GLint top_ = -1, horizon_ = -1, ground_ = -1, right_ = -1, up_ = -1, forward_ = -1,
          tanHalf_ = -1;
};

}  // namespace engine
