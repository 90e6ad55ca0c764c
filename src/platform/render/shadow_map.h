#pragma once

#include <epoxy/gl.h>

#include "platform/engine/math.h"
#include "platform/render/shader_program.h"

namespace engine {

// The sun's shadow: a depth picture of the casters seen from the sun, over a square of ground
// around the point the camera looks at. Only that square gets shadows (a car's, the ramps' and
// the nearby scenery's); the square follows the camera in whole texels, so that still shadows
// do not crawl while the camera moves.
class ShadowMap {
  public:
    ShadowMap();
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Aims the sun's view: `toLight` (unit) points at the sun, the square of half-width
    // `radius` metres is centred on `focus`, the depth picture is `size` texels a side (made
    // again when the size changes). Returns false when the driver refuses that size; there is
    // then no shadow this frame.
    bool Aim(const Vec3& toLight, const Vec3& focus, float radius, int size);

    // The depth pass: binds the depth picture as the target and the caster program (instance
    // attributes as the scene's meshes bind them). End restores the framebuffer and viewport
    // that were bound before Begin.
    void Begin();
    void End();

    // World to the depth picture's coordinates (x, y in 0..1 across the square, z its depth in
    // 0..1), for the receivers.
    const glm::mat4& worldToShadow() const { return worldToShadow_; }
    // World to the sun's clip space: what the casters are culled against.
    const glm::mat4& lightViewProjection() const { return lightViewProjection_; }
    GLuint depthTexture() const { return depth_; }
    // Metres a texel covers on the ground: how far receivers step along their normal before
    // they look themselves up, so that a lit face does not shadow itself.
    float texelMetres() const { return texelMetres_; }

  private:
    void Make(int size);

    ShaderProgram program_;
    GLint lightViewProjectionUniform_ = -1;
    GLuint depth_ = 0;
    GLuint framebuffer_ = 0;
    int size_ = 0;
    bool complete_ = false;
    glm::mat4 lightViewProjection_{1.0f};
    glm::mat4 worldToShadow_{1.0f};
    float texelMetres_ = 0.0f;
    GLint previousFramebuffer_ = 0;
    GLint previousViewport_[4] = {0, 0, 0, 0};
};

}  // namespace engine
