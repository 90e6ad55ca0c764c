#include "platform/render/shadow_map.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

const char* kCasterVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0);
}
)";

// Depth only: the depth buffer is all the pass keeps.
const char* kCasterFragmentShader = R"(#version 330 core
void main() {}
)";

// How far above the square casters may stand (a tall building's shadow reaches the road) and
// how far below it receivers lie (a level's low end under its start), metres along the sun.
constexpr float kReachTowardsSun = 300.0f;
constexpr float kReachAwayFromSun = 120.0f;

}  // namespace

ShadowMap::ShadowMap()
    : program_("shadow caster", kCasterVertexShader, kCasterFragmentShader),
      lightViewProjectionUniform_(program_.Uniform("uLightViewProjection")) {}

ShadowMap::~ShadowMap() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteTextures(1, &depth_);
}

void ShadowMap::Make(int size) {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteTextures(1, &depth_);
    framebuffer_ = depth_ = 0;
    size_ = size;
    complete_ = false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (size <= 0 || size > largest) return;

    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture blends four neighbouring answers: a soft
    // edge a texel wide for the price of one fetch.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Outside the square everything is lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float far[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

bool ShadowMap::Aim(const Vec3& toLight, const Vec3& focus, float radius, int size) {
    if (size != size_) Make(size);
    if (!complete_ || !(radius > 0.0f)) return false;

    const Vec3 sun = glm::normalize(toLight);
    const Vec3 up = std::fabs(sun.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    // Looking from the origin towards where the light goes: a rotation only, so that the square
    // can be moved in whole texels in the sun's own plane.
    const glm::mat4 view = glm::lookAt(Vec3(0.0f), -sun, up);
    const glm::vec4 centre = view * glm::vec4(focus, 1.0f);
    texelMetres_ = 2.0f * radius / static_cast<float>(size);
    const float x = std::floor(centre.x / texelMetres_) * texelMetres_;
    const float y = std::floor(centre.y / texelMetres_) * texelMetres_;
    // View z grows towards the sun; the ortho box takes the distances in front of the eye.
    const glm::mat4 projection =
        glm::ortho(x - radius, x + radius, y - radius, y + radius, -(centre.z + kReachTowardsSun),
                   -(centre.z - kReachAwayFromSun));
    lightViewProjection_ = projection * view;
    const glm::mat4 toUnit =
        glm::translate(glm::mat4(1.0f), Vec3(0.5f)) * glm::scale(glm::mat4(1.0f), Vec3(0.5f));
    worldToShadow_ = toUnit * lightViewProjection_;
    return true;
}

void ShadowMap::Begin() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides: thin pieces (a sign, a plane) cast from either face.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 4.0f);
    program_.Use();
    glUniformMatrix4fv(lightViewProjectionUniform_, 1, GL_FALSE, &lightViewProjection_[0][0]);
}

void ShadowMap::End() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2],
               previousViewport_[3]);
}

}  // namespace engine
