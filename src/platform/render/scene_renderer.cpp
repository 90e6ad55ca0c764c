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
#include "platform/render/shadow_map.h"
#include "platform/render/sky.h"

namespace engine {

namespace {

// Lighting is worked out per vertex: every vertex of a face carries the face's normal and gets
// the same answer, so the faces stay flat and the software rasteriser's fragment work stays a
// multiply, an optional texture fetch and, with shadows, one compared depth fetch. The sun's
// share is kept apart from the sky's so that a shadow takes away only the sun's.
const char* kMeshVertexShader = R"(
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
uniform bool uOnTop;
uniform vec2 uTiling;
// Few outputs: the software rasteriser sets up every one of them for every triangle, and the
// scenery is thousands of small pieces. Without shadows the sun's and the sky's light arrive
// as one colour.
flat out vec4 vColor;  // lit colour and alpha; with shadows the sky's light only
out vec2 vUv;          // kSide on the faces a top texture does not dress
out vec3 vFromEye;
#ifdef SHADOWS
uniform mat4 uWorldToShadow;
uniform float uNormalOffset;
flat out vec3 vSunLight;
out vec3 vShadow;
#endif
const vec2 kSide = vec2(-1e6);
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    vFromEye = world.xyz - uCamera;
    vec3 n = normalize(aNormalMatrix * aNormal);
    float lit = max(dot(n, uToLight), 0.0);
    // Ambient light from the sky: faces turned up get more than walls, walls more than
    // undersides, so shapes keep their form on the side away from the sun.
    float skyward = 0.75 + 0.25 * n.y;
    vec3 base = aColor.rgb * uLightColor;
#ifdef SHADOWS
    vColor = vec4(base * uAmbient * skyward, aColor.a);
    vSunLight = base * uDiffuse * lit;
    // Looked up a little off the face, along its normal: a lit face never shadows itself.
    vShadow = (uWorldToShadow * vec4(world.xyz + n * uNormalOffset, 1.0)).xyz;
#else
    vColor = vec4(base * (uAmbient * skyward + uDiffuse * lit), aColor.a);
#endif
    vUv = aUv;
    if (uOnTop) {
        // The piece's own axes in metres: a road's surface tiles along its length however far
        // it is stretched. Which faces look up is judged on the stretched piece, so a long,
        // low ramp's slope counts as a top.
        vec3 size = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
        vec3 facing = abs(aNormal / max(size, vec3(1e-6)));
        bool top = aNormal.y > 0.0 && facing.y >= facing.x && facing.y >= facing.z;
        vUv = top ? vec2(uTiling.x > 0.0 ? aPosition.x * size.x / uTiling.x : aPosition.x + 0.5,
                         uTiling.y > 0.0 ? aPosition.z * size.z / uTiling.y : aPosition.z + 0.5)
                  : kSide;
    }
}
)";

const char* kMeshFragmentShader = R"(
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
#ifdef SHADOWS
uniform sampler2DShadow uShadowMap;
flat in vec3 vSunLight;
in vec3 vShadow;
// 1 in the sun, 0 in shadow; towards the square's edges the shadow fades out, so its border
// never shows as a line on the ground.
float Sunlit() {
    vec2 inside = min(vShadow.xy, 1.0 - vShadow.xy);
    float reach = clamp(min(inside.x, inside.y) * 8.0, 0.0, 1.0);
    if (reach <= 0.0 || vShadow.z >= 1.0) return 1.0;
    return mix(1.0, texture(uShadowMap, vShadow), reach);
}
#endif
void main() {
    vec4 colour = vColor;
#ifdef SHADOWS
    colour.rgb += vSunLight * Sunlit();
#endif
    // The faces a top texture does not dress take its smallest mipmap: its mean colour.
    if (uTextured)
        colour *= vUv.x > -1e5 ? texture(uTexture, vUv) : textureLod(uTexture, vec2(0.5), 16.0);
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

std::string Variant(const char* source, bool shadows) {
    return std::string("#version 330 core\n") + (shadows ? "#define SHADOWS\n" : "") + source;
}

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
    bool onTop;  // the texture laid on the upward faces, tiled
    float tileX, tileZ;
    auto operator<=>(const BatchKey&) const = default;
};

struct Batch {
    std::vector<InstanceData> instances;
    std::vector<float> distances;  // blended batches only: drawn far to near
    std::size_t offset = 0;        // bytes into this frame's instance buffer
};

// The mesh program in one of its two builds, with its uniforms.
struct MeshProgram {
    explicit MeshProgram(bool withShadows)
        : program(withShadows ? "mesh with shadows" : "mesh",
                  Variant(kMeshVertexShader, withShadows).c_str(),
                  Variant(kMeshFragmentShader, withShadows).c_str()),
          shadows(withShadows) {}

    ShaderProgram program;
    bool shadows;
    GLint viewProjection = program.Uniform("uViewProjection");
    GLint toLight = program.Uniform("uToLight");
    GLint lightColour = program.Uniform("uLightColor");
    GLint diffuse = program.Uniform("uDiffuse");
    GLint ambient = program.Uniform("uAmbient");
    GLint textured = program.Uniform("uTextured");
    GLint textureUnit = program.Uniform("uTexture");
    GLint onTop = program.Uniform("uOnTop");
    GLint tiling = program.Uniform("uTiling");
    GLint cameraPosition = program.Uniform("uCamera");
    GLint fog = program.Uniform("uFog");
    GLint skyTop = program.Uniform("uSkyTop");
    GLint skyHorizon = program.Uniform("uSkyHorizon");
    GLint skyGround = program.Uniform("uSkyGround");
    GLint worldToShadow = program.Uniform("uWorldToShadow");
    GLint normalOffset = program.Uniform("uNormalOffset");
    GLint shadowUnit = program.Uniform("uShadowMap");
};

// How much of the ground around the camera's view gets shadows: more with a larger depth
// picture, each texel still a few centimetres.
float ShadowRadius(int shadowMapSize) {
    return 40.0f + static_cast<float>(shadowMapSize) / 64.0f;
}

}  // namespace

struct SceneRenderer::Impl {
    MeshProgram plain{false};
    MeshProgram shadowed{true};
    SkyPass sky;
    SkyMaterialCache skies;
    GpuMeshCache meshes;
    GpuTextureCache textures;
    ShadowMap shadowMap;
    GLuint instanceBuffer = 0;

    // Kept between frames so that their storage is reused.
    std::map<BatchKey, Batch> batches;
    std::map<std::pair<const GpuMesh*, bool>, Batch> casters;  // by mesh and mirrored
    std::vector<InstanceData> frameInstances;
    std::vector<std::size_t> order;

    Impl() { glGenBuffers(1, &instanceBuffer); }
    ~Impl() { glDeleteBuffers(1, &instanceBuffer); }

    // `lightViewProjection` null: no shadow pass this frame, so no casters are gathered.
    void Collect(Engine& engine, const glm::mat4& viewProjection, const Vec3& eye,
                 const glm::mat4* lightViewProjection, RenderStats& stats);
    void Upload();
    void DrawCasters(RenderStats& stats);
    void DrawBatches(const MeshProgram& program, bool blended, RenderStats& stats);
};

void SceneRenderer::Impl::Collect(Engine& engine, const glm::mat4& vp, const Vec3& eye,
                                  const glm::mat4* lightVp, RenderStats& stats) {
    for (auto& [key, batch] : batches) {
        batch.instances.clear();
        batch.distances.clear();
    }
    for (auto& [key, batch] : casters) batch.instances.clear();
    const Frustum frustum(vp);
    const std::optional<Frustum> sunView =
        lightVp ? std::optional<Frustum>(Frustum(*lightVp)) : std::nullopt;
    for (Scene* scene : engine.loadedScenes()) {
        if (!scene) continue;
        for (const auto& object : scene->objects()) {
            if (!object->activeInHierarchy()) continue;
            const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
            if (!renderer || !renderer->enabled()) continue;
            const MeshFilter* filter = object->GetComponent<MeshFilter>();
            if (!filter) continue;
            const GpuMesh* mesh = meshes.Get(filter->mesh, engine);
            if (!mesh) continue;

            const glm::mat4& model = object->transform().localToWorld();
            const Vec3 centre = Vec3(model * glm::vec4(mesh->boundsCentre(), 1.0f));
            const glm::mat3 linear(model);
            const float det = glm::determinant(linear);
            // Scaled to nothing or broken by a NaN.
            if (!std::isfinite(det) || std::fabs(det) < 1e-12f || !std::isfinite(centre.x) ||
                !std::isfinite(centre.y) || !std::isfinite(centre.z)) {
                ++stats.objectsCulled;
                continue;
            }
            const float radius = mesh->boundsRadius() * MaxStretch(model);
            const bool seen = frustum.IntersectsSphere(centre, radius);
            // A see-through piece (a lamp's beam, a trigger's glow) casts no shadow.
            const bool blended = renderer->color.a < 0.999f;
            const bool casts = sunView && renderer->castShadows && !blended &&
                               sunView->IntersectsSphere(centre, radius);
            if (!seen) ++stats.objectsCulled;
            if (!seen && !casts) continue;

            const glm::mat3 normal = glm::transpose(glm::inverse(linear));
            const InstanceData instance{model, {normal[0], normal[1], normal[2]}, renderer->color};
            if (casts) casters[{mesh, det < 0.0f}].instances.push_back(instance);
            if (!seen) continue;
            const GLuint texture =
                renderer->texture.empty() ? 0 : textures.Get(engine, renderer->texture);
            const bool onTop = texture && renderer->textureOnTop;
            Batch& batch = batches[BatchKey{mesh, texture, det < 0.0f, blended, onTop,
                                            onTop ? renderer->textureTiling.x : 0.0f,
                                            onTop ? renderer->textureTiling.y : 0.0f}];
            batch.instances.push_back(instance);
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
    const auto append = [this](Batch& batch) {
        batch.offset = frameInstances.size() * sizeof(InstanceData);
        frameInstances.insert(frameInstances.end(), batch.instances.begin(), batch.instances.end());
    };
    for (auto& [key, batch] : batches) append(batch);
    for (auto& [key, batch] : casters) append(batch);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frameInstances.size() * sizeof(InstanceData)),
                 frameInstances.empty() ? nullptr : frameInstances.data(), GL_STREAM_DRAW);
}

void SceneRenderer::Impl::DrawCasters(RenderStats& stats) {
    for (const auto& [key, batch] : casters) {
        if (batch.instances.empty()) continue;
        key.first->BindWithInstances(instanceBuffer, batch.offset);
        glDrawElementsInstanced(GL_TRIANGLES, key.first->indexCount(), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instances.size()));
        ++stats.drawCalls;
        stats.shadowCasters += static_cast<int>(batch.instances.size());
    }
}

void SceneRenderer::Impl::DrawBatches(const MeshProgram& program, bool blended,
                                      RenderStats& stats) {
    for (const auto& [key, batch] : batches) {
        if (key.blended != blended || batch.instances.empty()) continue;
        // The view matrix mirrors the left-handed world, which turns outward faces clockwise.
        glFrontFace(key.mirrored ? GL_CCW : GL_CW);
        glUniform1i(program.textured, key.texture ? 1 : 0);
        glUniform1i(program.onTop, key.onTop ? 1 : 0);
        glUniform2f(program.tiling, key.tileX, key.tileZ);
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

RenderStats SceneRenderer::Draw(Engine& engine, int width, int height,
                                const RenderChoices& choices) {
    RenderStats stats;
    if (width <= 0 || height <= 0) return stats;
    Impl& r = *impl_;

    Camera* camera = FindActiveCamera(engine);
    std::optional<SkyMaterial> sky;
    if (const std::string* name = SceneSky(engine)) sky = r.skies.Get(engine, *name);
    const Sun sun = FindSun(engine);
    const float drawDistance = choices.drawDistance;

    // The sun's depth picture first: it draws into a target of its own.
    bool shadows = false;
    glm::mat4 vp(1.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (camera) {
        vp = ProjectionMatrix(*camera, aspect, drawDistance) * ViewMatrix(camera->transform());
        const Vec3 eye = camera->transform().position();
        if (choices.shadowMapSize > 0 && sun.diffuse > 0.0f) {
            // Centred ahead of the camera on the level, where the car and what it drives over
            // are; the square's near half still covers the ground under the camera.
            const float radius = ShadowRadius(choices.shadowMapSize);
            Vec3 ahead = camera->transform().forward();
            ahead.y = 0.0f;
            const float flat = glm::length(ahead);
            const Vec3 focus = eye + (flat > 1e-4f ? ahead / flat : Vec3(0.0f)) * radius * 0.5f;
            shadows = r.shadowMap.Aim(sun.toLight, focus, radius, choices.shadowMapSize);
        }
        r.Collect(engine, vp, eye, shadows ? &r.shadowMap.lightViewProjection() : nullptr, stats);
        r.Upload();
        if (shadows) {
            r.shadowMap.Begin();
            r.DrawCasters(stats);
            r.shadowMap.End();
        }
    }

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
        const MeshProgram& p = shadows ? r.shadowed : r.plain;
        p.program.Use();
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &vp[0][0]);
        glUniform3fv(p.toLight, 1, &sun.toLight[0]);
        glUniform3fv(p.lightColour, 1, &sun.colour[0]);
        glUniform1f(p.diffuse, sun.diffuse);
        glUniform1f(p.ambient, sun.ambient);
        glUniform1i(p.textureUnit, 0);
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
        glUniform3fv(p.cameraPosition, 1, &eye[0]);
        glUniform2fv(p.fog, 1, &fogRange[0]);
        glUniform3fv(p.skyTop, 1, &top[0]);
        glUniform3fv(p.skyHorizon, 1, &horizon[0]);
        glUniform3fv(p.skyGround, 1, &below[0]);
        if (shadows) {
            glUniformMatrix4fv(p.worldToShadow, 1, GL_FALSE, &r.shadowMap.worldToShadow()[0][0]);
            glUniform1f(p.normalOffset, r.shadowMap.texelMetres() * 1.5f);
            glUniform1i(p.shadowUnit, 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, r.shadowMap.depthTexture());
        }
        glActiveTexture(GL_TEXTURE0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        r.DrawBatches(p, false, stats);

        // See-through objects after the solid ones, testing depth without writing it; the
        // destination alpha stays opaque so screenshots do not come out with holes.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        r.DrawBatches(p, true, stats);
        if (shadows) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
        }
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
