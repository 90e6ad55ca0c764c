#include "platform/render/camera_projection.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"

namespace engine {

Camera* FindActiveCamera(Engine& engine) {
    for (Scene* scene : engine.loadedScenes()) {
        if (!scene) continue;
        for (const auto& object : scene->objects()) {
            if (!object->activeInHierarchy()) continue;
            for (Camera* camera : object->GetComponents<Camera>())
                if (camera->enabled()) return camera;
        }
    }
    return nullptr;
}

glm::mat4 ViewMatrix(const Transform& cameraTransform) {
    // Scale is left out on purpose: a scaled parent must not zoom or squash the picture.
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), cameraTransform.position()) *
                                    glm::mat4_cast(glm::normalize(cameraTransform.rotation()));
    return glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) * glm::inverse(cameraToWorld);
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect, float farLimit) {
    // Values a designer can type into a scene file must not produce NaNs in the matrix.
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    const float nearClip = camera.nearClip > 1e-4f ? camera.nearClip : 1e-4f;
    const float wanted = std::min(camera.farClip, farLimit);
    const float farClip = wanted > nearClip * 1.001f ? wanted : nearClip * 1.001f;
    const float safeAspect = aspect > 1e-4f && std::isfinite(aspect) ? aspect : 1.0f;
    return glm::perspective(glm::radians(fov), safeAspect, nearClip, farClip);
}

std::optional<glm::vec2> WorldToScreen(const Camera& camera, const Vec3& world, int width,
                                       int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::vec4 clip =
        ProjectionMatrix(camera, aspect) * ViewMatrix(camera.transform()) * glm::vec4(world, 1.0f);
    // w is the distance along the view direction: zero or less is level with or behind the eye.
    if (clip.w <= 1e-6f) return std::nullopt;
    const float ndcX = clip.x / clip.w, ndcY = clip.y / clip.w;
    return glm::vec2((ndcX * 0.5f + 0.5f) * static_cast<float>(width),
                     (0.5f - ndcY * 0.5f) * static_cast<float>(height));
}

Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix combined as in Gribb and Hartmann's plane extraction.
    const glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& plane : planes_) {
        const float length = glm::length(glm::vec3(plane));
        if (length > 0.0f) plane /= length;
    }
}

bool Frustum::IntersectsSphere(const Vec3& centre, float radius) const {
    for (const glm::vec4& plane : planes_)
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
    return true;
}

}  // namespace engine
