/*
 * Turns the JSON text of a sky material into three colours and paints them as a gradient over the
 * whole viewport. The cache resolves a scene's sky name to a path, reads and parses the asset, and
 * remembers the outcome; the material it returns goes to the pass together with the camera's axes.
 * Parsing reports problems by throwing, and the cache catches them, so a bad asset ends as a log
 * line and an empty result. The pass owns OpenGL objects, so its constructor, draw and destructor
 * all need the context current.
 */
#include "platform/render/sky.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/reflection/json_text.h"
#include "platform/render/scene_assets.h"
#include "platform/render/shader_program.h"

namespace engine {

namespace {

// Only the first three elements are checked and read, so [0.2, 0.4, 0.8, "x"] is accepted. Errors
// carry the key, which tells the reader which colour to mend.
Vec3 ReadColour(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end()) throw std::runtime_error(std::string("no \"") + key + "\" colour");
    if (!it->is_array() || (it->size() != 3 && it->size() != 4))
        throw std::runtime_error(std::string("\"") + key + "\" must be [r, g, b]");
    Vec3 colour;
    for (int i = 0; i < 3; ++i) {
        const auto& channel = (*it)[static_cast<size_t>(i)];
        // A colour channel runs from 0 to 1; 1e300 would otherwise become an infinite colour.
        if (!channel.is_number() || !(channel.get<double>() >= 0.0 && channel.get<double>() <= 1.0))
            throw std::runtime_error(std::string("\"") + key + "\" must hold numbers from 0 to 1");
        colour[i] = channel.get<float>();
    }
    return colour;
}

// The view direction is linear across the screen before it is normalised, so the vertex stage
// hands it over and the fragment stage, which runs for every pixel of the window on a software
// rasteriser, only normalises and blends.
const char* kVertexShader = R"(#version 330 core
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTanHalf;
out vec3 vDirection;
void main() {
    // One triangle that covers the screen: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vDirection = uForward + p.x * uTanHalf.x * uRight + p.y * uTanHalf.y * uUp;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// e is the sine of the angle above the horizon. At e = 0.5 (30 degrees up) fall is 0.5 and its
// cube 0.125, so an eighth of the horizon colour is left. Below, the ground colour is complete at
// e = -1/30, about 2 degrees down.
const char* kFragmentShader = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    float e = vDirection.y * inversesqrt(dot(vDirection, vDirection));
    // Above: the horizon colour gives way quickly, so the band stays narrow and the top colour
    // fills most of the sky. Below: a short blend softens the horizon line.
    float fall = 1.0 - max(e, 0.0);
    vec3 sky = mix(uTop, uHorizon, fall * fall * fall);
    fragColor = vec4(mix(sky, uGround, clamp(-e * 30.0, 0.0, 1.0)), 1.0);
}
)";

}  // namespace

SkyMaterial ParseSkyMaterial(const std::string& text) {
    nlohmann::json j;
    try {
        j = ParseJsonText(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    // find on a non-object returns end(), so without this check an array would be reported as
    // lacking "top".
    if (!j.is_object()) throw std::runtime_error("a sky material is a JSON object");
    return {ReadColour(j, "top"), ReadColour(j, "horizon"), ReadColour(j, "ground")};
}

std::string SkyMaterialPath(const std::string& skybox) {
    // Either a slash or the suffix is enough to keep the text as a path: "sky_city.json" stays as
    // it is and gets no folder.
    if (skybox.find('/') == std::string::npos && !skybox.ends_with(".json"))
        return "materials/" + skybox + ".json";
    return skybox;
}

std::optional<SkyMaterial> SkyMaterialCache::Get(Engine& engine, const std::string& skybox) {
    if (auto it = materials_.find(skybox); it != materials_.end()) return it->second;
    std::optional<SkyMaterial> material;
    const std::string path = SkyMaterialPath(skybox);
    try {
        std::string text = ReadSceneAsset(engine, path);
        try {
            material = ParseSkyMaterial(text);
        } catch (const std::exception& e) {
            // Parse errors don't know their file, so the path is put in front before the outer
            // handler logs them.
            throw std::runtime_error(path + ": " + e.what());
        }
    } catch (const std::exception& e) {
        engine.log().Error(std::string("Renderer: sky material cannot be used, drawing the "
                                       "camera's background colour: ") +
                           e.what());
    }
    // Failures are stored too, as nullopt, which is what keeps a bad sky from being read and
    // logged again on the next call.
    materials_.emplace(skybox, material);
    return material;
}

SkyPass::SkyPass()
    : program_(std::make_unique<ShaderProgram>("sky", kVertexShader, kFragmentShader)) {
    top_ = program_->Uniform("uTop");
    horizon_ = program_->Uniform("uHorizon");
    ground_ = program_->Uniform("uGround");
    right_ = program_->Uniform("uRight");
    up_ = program_->Uniform("uUp");
    forward_ = program_->Uniform("uForward");
    tanHalf_ = program_->Uniform("uTanHalf");
    // Core profile draws need a vertex array bound even when no attribute is read.
    glGenVertexArrays(1, &vao_);
}

SkyPass::~SkyPass() {
    glDeleteVertexArrays(1, &vao_);
}

// Sets no depth state itself; the triangle lies at clip depth 0, so depth testing or writing left
// on would affect it. The program and vertex array stay bound afterwards.
void SkyPass::Draw(const SkyMaterial& material, const SkyView& view) const {
    program_->Use();
    glUniform3fv(top_, 1, &material.top[0]);
    glUniform3fv(horizon_, 1, &material.horizon[0]);
    glUniform3fv(ground_, 1, &material.ground[0]);
    glUniform3fv(right_, 1, &view.right[0]);
    glUniform3fv(up_, 1, &view.up[0]);
    glUniform3fv(forward_, 1, &view.forward[0]);
    // The horizontal extent is the vertical one times the aspect: 0.577 at aspect 2 gives 1.155.
    glUniform2f(tanHalf_, view.tanHalfFovY * view.aspect, view.tanHalfFovY);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace engine
