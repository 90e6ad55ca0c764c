#include "platform/render/scene_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"
#include "platform/render/gpu_meshes.h"
#include "platform/render/gpu_textures.h"
#include "platform/render/shader_program.h"
#include "platform/render/sky.h"

namespace engine {

namespace {

// Lighting is worked out per vertex: every vertex of a face carries the face's normal and gets
// the same answer, so the faces stay flat and the software rasteriser's fragment work stays a
// multiply and an optional texture fetch.
const char* kMeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uDiffuse;
uniform float uAmbient;
uniform vec3 uCamera;
flat out vec4 vColor;
out vec2 vUv;
out vec3 vFromEye;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    vFromEye = world.xyz - uCamera;
    vec3 n = normalize(aNormalMatrix * aNormal);
    float lit = max(dot(n, uToLight), 0.0);
    // Ambient light from the sky: faces turned up get more than walls, walls more than
    // undersides, so shapes keep their form on the side away from the sun.
    float skyward = 0.75 + 0.25 * n.y;
    vColor = vec4(aColor.rgb * uLightColor * (uAmbient * skyward + uDiffuse * lit), aColor.a);
    vUv = aUv;
}
)";

const char* kMeshFragmentShader = R"(#version 330 core
flat in vec4 vColor;
in vec2 vUv;
in vec3 vFromEye;
uniform sampler2D uTexture;
uniform bool uTextured;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec2 uFog;  // where the haze begins and where it hides everything, metres
out vec4 fragColor;
void main() {
    vec4 colour = vColor;
    if (uTextured) colour *= texture(uTexture, vUv);
    // Per fragment: the ground's slabs are kilometres wide, and a haze worked out at their far
    // corners would cover them whole. A smooth ramp hides the draw distance's edge, into the
    // colour the sky has behind the fragment (the sky pass's own gradient), so that what fades
    // out meets the sky without a seam, above the horizon and below it.
    float distanceFromEye = length(vFromEye);
    float haze = smoothstep(uFog.x, uFog.y, distanceFromEye);
    float e = vFromEye.y / max(distanceFromEye, 1e-4);
    float fall = 1.0 - max(e, 0.0);
    vec3 sky = mix(uSkyTop, uSkyHorizon, fall * fall * fall);
    sky = mix(sky, uSkyGround, clamp(-e * 30.0, 0.0, 1.0));
    fragColor = vec4(mix(colour.rgb, sky, haze), colour.a);
}
)";

// Until a scene brings its own Light: the sun of the game's levels, high behind the left
// shoulder of a car driving along +Z.
constexpr Vec3 kDefaultSunEuler{50.0f, -30.0f, 0.0f};
constexpr glm::vec4 kDefaultBackground{0.45f, 0.65f, 0.9f, 1.0f};  // a default Camera's

struct Sun {
    Vec3 toLight;
    Vec3 colour;
    float diffuse;
    float ambient;
};

Sun FindSun(Engine& engine) {
    for (Scene* scene : engine.loadedScenes()) {
        if (!scene) continue;
        for (const auto& object : scene->objects()) {
            if (!object->activeInHierarchy()) continue;
            for (Light* light : object->GetComponents<Light>()) {
                if (!light->enabled()) continue;
                const float ambient = std::clamp(light->ambient, 0.0f, 1.0f);
                const Vec3 forward = object->transform().forward();
                return {glm::length(forward) > 0 ? -glm::normalize(forward) : kUp,
                        Vec3(light->color), std::max(light->intensity, 0.0f) * (1.0f - ambient),
                        ambient};
            }
        }
    }
    return {-(QuatFromEuler(kDefaultSunEuler) * kForward), Vec3(1.0f, 0.96f, 0.9f), 0.65f, 0.35f};
}

const std::string* SceneSky(Engine& engine) {
    for (Scene* scene : engine.loadedScenes())
        if (scene && !scene->skybox().empty()) return &scene->skybox();
    return nullptr;
}

// How far the matrix can stretch a vector. A turned and scaled piece has perpendicular columns
// and its longest column is the answer; a shear (a turned child under a squashed parent) can
// stretch further, and then the Frobenius norm is a safe bound.
float MaxStretch(const glm::mat4& m) {
    const Vec3 c[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    const float sq[3] = {glm::dot(c[0], c[0]), glm::dot(c[1], c[1]), glm::dot(c[2], c[2])};
    auto square = [&](int i, int j) {
        const float d = glm::dot(c[i], c[j]);
        return d * d <= 1e-8f * sq[i] * sq[j];
    };
    if (square(0, 1) && square(0, 2) && square(1, 2))
        return std::sqrt(std::max({sq[0], sq[1], sq[2]}));
    return std::sqrt(sq[0] + sq[1] + sq[2]);
}

// What one instanced draw shares. Mirrored objects (negative scale) wind the other way round,
// so they cannot share a draw with the rest under back-face culling.
struct BatchKey {
    const GpuMesh* mesh;
    GLuint texture;
    bool mirrored;
    bool blended;
    auto operator<=>(const BatchKey&) const = default;
};

struct Batch {
    std::vector<InstanceData> instances;
    std::vector<float> distances;  // blended batches only: drawn far to near
    std::size_t offset = 0;        // bytes into this frame's instance buffer
};

}  // namespace

struct SceneRenderer::Impl {
    ShaderProgram meshProgram{"mesh", kMeshVertexShader, kMeshFragmentShader};
    SkyPass sky;
    SkyMaterialCache skies;
    GpuMeshCache meshes;
    GpuTextureCache textures;
    GLuint instanceBuffer = 0;

    GLint viewProjection = meshProgram.Uniform("uViewProjection");
    GLint toLight = meshProgram.Uniform("uToLight");
    GLint lightColour = meshProgram.Uniform("uLightColor");
    GLint diffuse = meshProgram.Uniform("uDiffuse");
    GLint ambient = meshProgram.Uniform("uAmbient");
    GLint textured = meshProgram.Uniform("uTextured");
    GLint textureUnit = meshProgram.Uniform("uTexture");
    GLint cameraPosition = meshProgram.Uniform("uCamera");
    GLint fog = meshProgram.Uniform("uFog");
    GLint skyTop = meshProgram.Uniform("uSkyTop");
    GLint skyHorizon = meshProgram.Uniform("uSkyHorizon");
    GLint skyGround = meshProgram.Uniform("uSkyGround");

    // Kept between frames so that their storage is reused.
    std::map<BatchKey, Batch> batches;
    std::vector<InstanceData> frameInstances;
    std::vector<std::size_t> order;

    Impl() { glGenBuffers(1, &instanceBuffer); }
    ~Impl() { glDeleteBuffers(1, &instanceBuffer); }

    void Collect(Engine& engine, const glm::mat4& viewProjection, const Vec3& eye,
                 RenderStats& stats);
    void Upload();
    void DrawBatches(bool blended, RenderStats& stats);
};

void SceneRenderer::Impl::Collect(Engine& engine, const glm::mat4& vp, const Vec3& eye,
                                  RenderStats& stats) {
    for (auto& [key, batch] : batches) {
        batch.instances.clear();
        batch.distances.clear();
    }
    const Frustum frustum(vp);
    for (Scene* scene : engine.loadedScenes()) {
        if (!scene) continue;
        for (const auto& object : scene->objects()) {
            if (!object->activeInHierarchy()) continue;
            const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
            if (!renderer || !renderer->enabled()) continue;
            const MeshFilter* filter = object->GetComponent<MeshFilter>();
            if (!filter) continue;
            const GpuMesh* mesh = meshes.Get(filter->mesh, engine.log());
            if (!mesh) continue;

            const glm::mat4& model = object->transform().localToWorld();
            const Vec3 centre = Vec3(model * glm::vec4(mesh->boundsCentre(), 1.0f));
            const glm::mat3 linear(model);
            const float det = glm::determinant(linear);
            // Scaled to nothing, broken by a NaN, or out of view.
            if (!std::isfinite(det) || std::fabs(det) < 1e-12f || !std::isfinite(centre.x) ||
                !std::isfinite(centre.y) || !std::isfinite(centre.z) ||
                !frustum.IntersectsSphere(centre, mesh->boundsRadius() * MaxStretch(model))) {
                ++stats.objectsCulled;
                continue;
            }

            const GLuint texture =
                renderer->texture.empty() ? 0 : textures.Get(engine, renderer->texture);
            const bool blended = renderer->color.a < 0.999f;
            Batch& batch = batches[BatchKey{mesh, texture, det < 0.0f, blended}];
            const glm::mat3 normal = glm::transpose(glm::inverse(linear));
            batch.instances.push_back({model, {normal[0], normal[1], normal[2]}, renderer->color});
            if (blended) batch.distances.push_back(glm::length(centre - eye));
        }
    }

    for (auto& [key, batch] : batches) {
        if (!key.blended || batch.instances.size() < 2) continue;
        order.resize(batch.instances.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&batch](std::size_t a, std::size_t b) {
            return batch.distances[a] > batch.distances[b];
        });
        std::vector<InstanceData> sorted;
        sorted.reserve(order.size());
        for (std::size_t i : order) sorted.push_back(batch.instances[i]);
        batch.instances.swap(sorted);
    }
}

void SceneRenderer::Impl::Upload() {
    // One buffer for the whole frame, refilled each frame (the driver renames it, so the
    // previous frame's draws never stall on it).
    frameInstances.clear();
    for (auto& [key, batch] : batches) {
        batch.offset = frameInstances.size() * sizeof(InstanceData);
        frameInstances.insert(frameInstances.end(), batch.instances.begin(), batch.instances.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frameInstances.size() * sizeof(InstanceData)),
                 frameInstances.empty() ? nullptr : frameInstances.data(), GL_STREAM_DRAW);
}

void SceneRenderer::Impl::DrawBatches(bool blended, RenderStats& stats) {
    for (const auto& [key, batch] : batches) {
        if (key.blended != blended || batch.instances.empty()) continue;
        // The view matrix mirrors the left-handed world, which turns outward faces clockwise.
        glFrontFace(key.mirrored ? GL_CCW : GL_CW);
        glUniform1i(textured, key.texture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, key.texture);
        key.mesh->BindWithInstances(instanceBuffer, batch.offset);
        glDrawElementsInstanced(GL_TRIANGLES, key.mesh->indexCount(), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instances.size()));
        ++stats.drawCalls;
        stats.objectsDrawn += static_cast<int>(batch.instances.size());
    }
}

SceneRenderer::SceneRenderer() {
    if (!SDL_GL_GetCurrentContext())
        throw std::runtime_error("SceneRenderer: no OpenGL context is current on this thread");
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33)
        throw std::runtime_error("SceneRenderer: OpenGL 3.3 is needed, the context offers " +
                                 std::to_string(major) + "." + std::to_string(minor));
    // Errors left behind by earlier code are not ours to report.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    impl_ = std::make_unique<Impl>();
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        throw std::runtime_error("SceneRenderer: OpenGL error " + std::to_string(error) +
                                 " while setting up");
}

SceneRenderer::~SceneRenderer() = default;

RenderStats SceneRenderer::Draw(Engine& engine, int width, int height, float drawDistance) {
    RenderStats stats;
    if (width <= 0 || height <= 0) return stats;
    Impl& r = *impl_;

    Camera* camera = FindActiveCamera(engine);
    std::optional<SkyMaterial> sky;
    if (const std::string* name = SceneSky(engine)) sky = r.skies.Get(engine, *name);

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const glm::vec4 background = camera ? camera->backgroundColor : kDefaultBackground;
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (sky) {
        SkyView view;
        view.aspect = aspect;
        if (camera) {
            const Quat rotation = glm::normalize(camera->transform().rotation());
            view.right = rotation * kRight;
            view.up = rotation * kUp;
            view.forward = rotation * kForward;
            view.tanHalfFovY =
                std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)) * 0.5f);
        }
        r.sky.Draw(*sky, view);
        ++stats.drawCalls;
    }

    if (camera) {
        const glm::mat4 vp =
            ProjectionMatrix(*camera, aspect, drawDistance) * ViewMatrix(camera->transform());
        r.Collect(engine, vp, camera->transform().position(), stats);
        r.Upload();

        const Sun sun = FindSun(engine);
        r.meshProgram.Use();
        glUniformMatrix4fv(r.viewProjection, 1, GL_FALSE, &vp[0][0]);
        glUniform3fv(r.toLight, 1, &sun.toLight[0]);
        glUniform3fv(r.lightColour, 1, &sun.colour[0]);
        glUniform1f(r.diffuse, sun.diffuse);
        glUniform1f(r.ambient, sun.ambient);
        glUniform1i(r.textureUnit, 0);
        // Distance haze into the sky behind (or the background), from six tenths of the draw
        // distance to just short of it; none without a draw distance.
        const Vec3 eye = camera->transform().position();
        const glm::vec3 flat(background);
        const glm::vec3 top = sky ? glm::vec3(sky->top) : flat;
        const glm::vec3 horizon = sky ? glm::vec3(sky->horizon) : flat;
        const glm::vec3 below = sky ? glm::vec3(sky->ground) : flat;
        const bool hazy = std::isfinite(drawDistance) && drawDistance > 0.0f;
        const glm::vec2 fogRange =
            hazy ? glm::vec2(drawDistance * 0.6f, drawDistance * 0.95f) : glm::vec2(1e30f, 2e30f);
        glUniform3fv(r.cameraPosition, 1, &eye[0]);
        glUniform2fv(r.fog, 1, &fogRange[0]);
        glUniform3fv(r.skyTop, 1, &top[0]);
        glUniform3fv(r.skyHorizon, 1, &horizon[0]);
        glUniform3fv(r.skyGround, 1, &below[0]);
        glActiveTexture(GL_TEXTURE0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        r.DrawBatches(false, stats);

        // See-through objects after the solid ones, testing depth without writing it; the
        // destination alpha stays opaque so screenshots do not come out with holes.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        r.DrawBatches(true, stats);
    }

    // Leave the state as the panels drawn on top expect to find it.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    return stats;
}

}  // namespace engine
