#pragma once

#include <array>
#include <limits>
#include <optional>

#include "platform/engine/math.h"

namespace engine {

class Camera;
class Engine;
class Transform;

// The camera that draws: the first enabled Camera on an object active in the hierarchy, the
// active scene first, then the other loaded scenes.
Camera* FindActiveCamera(Engine& engine);

// World to camera space in OpenGL's convention (x right, y up, looking down -z) for a camera
// that looks along its transform's forward (+Z local) with +Y up. The game's world is
// left-handed, so this matrix mirrors z; front faces wind clockwise on screen after it.
glm::mat4 ViewMatrix(const Transform& cameraTransform);
// `farLimit` draws nothing beyond that distance even when the camera sees farther (the
// quality level's draw distance).
glm::mat4 ProjectionMatrix(const Camera& camera, float aspect,
                           float farLimit = std::numeric_limits<float>::infinity());

// Window pixels (origin top-left) of a world point; nullopt when behind the camera. Points in
// front of the camera but outside the view give coordinates outside the window.
std::optional<glm::vec2> WorldToScreen(const Camera& camera, const Vec3& world, int width,
                                       int height);

// The six planes of a view-projection matrix, facing inwards, for culling bounding spheres.
class Frustum {
  public:
    explicit Frustum(const glm::mat4& viewProjection);
    bool IntersectsSphere(const Vec3& centre, float radius) const;

  private:
    std::array<glm::vec4, 6> planes_;
};

}  // namespace engine
