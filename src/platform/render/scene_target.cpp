/*
 * Gives the 3D picture a framebuffer of its own for a frame and copies it to the window
 * afterwards. Begin works out the size and sample count from the quality level, has Build make new
 * renderbuffers when these differ from the ones held, and returns the size to draw at. The caller
 * then draws, and End blits the colour to the window. active_ carries the choice from Begin to
 * End: when the window itself was bound, End only rebinds it and sets the viewport.
 */
#include "platform/render/scene_target.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/quality_levels.h"

namespace engine {

SceneTarget::~SceneTarget() {
    Release();
}

// OpenGL ignores the name 0 in a delete, so a half-built set can be passed whole. Zeroing the
// names makes a second call harmless and has the next Begin that needs buffers rebuild them.
void SceneTarget::Release() {
    const GLuint fbos[] = {drawFbo_, resolveFbo_};
    const GLuint buffers[] = {drawColor_, drawDepth_, resolveColor_};
    if (drawFbo_ || resolveFbo_) glDeleteFramebuffers(2, fbos);
    if (drawColor_ || drawDepth_ || resolveColor_) glDeleteRenderbuffers(3, buffers);
    drawFbo_ = drawColor_ = drawDepth_ = resolveFbo_ = resolveColor_ = 0;
    width_ = height_ = samples_ = 0;
}

bool SceneTarget::Build(int width, int height, int samples, std::string& error) {
    Release();
    const auto storage = [&](GLuint buffer, GLenum format, int n) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (n > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    glGenFramebuffers(1, &drawFbo_);
    glGenRenderbuffers(1, &drawColor_);
    glGenRenderbuffers(1, &drawDepth_);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    storage(drawColor_, GL_RGBA8, samples);
    storage(drawDepth_, GL_DEPTH_COMPONENT24, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && samples > 1) {
        // A multisampled picture is resolved at its own size first: a blit that resolves
        // cannot also stretch.
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        storage(resolveColor_, GL_RGBA8, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor_);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the graphics driver refuses a " + std::to_string(width) + " x " +
                std::to_string(height) + " picture with " + std::to_string(samples) +
                " samples; the 3D picture is drawn straight into the window";
        Release();
        return false;
    }
    // Recorded only on success, because Begin compares the next request with these to decide
    // whether the buffers can be kept.
    width_ = width;
    height_ = height;
    samples_ = samples;
    return true;
}

SceneTarget::Size SceneTarget::Begin(int windowWidth, int windowHeight, const QualityLevel& level,
                                     std::string& error) {
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    active_ = false;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // 0 means no multisampling: a level of 1 gives 0, and a level of 8 on a driver limited to 4
    // gives 4.
    const int samples = level.msaaSamples > 1 ? std::min(level.msaaSamples, int(maxSamples)) : 0;
    const float scale = std::clamp(level.renderScale, 0.25f, 1.0f);
    // A 1920 x 1080 window at scale 0.5 gives 960 x 540. The floor of 1 keeps a tiny window from
    // asking for an empty buffer.
    const int width = std::max(1, static_cast<int>(std::lround(windowWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(windowHeight * scale)));
    // Full scale without multisampling would only add a copy, so the window is used directly.
    // Testing refused_ here keeps a failed Build from being tried again every frame.
    const bool own = !refused_ && windowWidth > 0 && windowHeight > 0 &&
                     (samples > 1 || width != windowWidth || height != windowHeight);
    if (!own) {
        Release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return {windowWidth, windowHeight};
    }
    if ((width != width_ || height != height_ || samples != samples_ || !drawFbo_) &&
        !Build(width, height, samples, error)) {
        refused_ = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return {windowWidth, windowHeight};
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    active_ = true;
    return {width, height};
}

void SceneTarget::End() {
    if (active_) {
        GLuint source = drawFbo_;
        if (resolveFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            source = resolveFbo_;
        }
        // This blit does the stretching, hence the linear filter. Only colour is copied; the
        // window's depth buffer is left as it was.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth_, windowHeight_,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        active_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The scene may have been drawn at a smaller size, so whatever follows gets the full window
    // back.
    glViewport(0, 0, windowWidth_, windowHeight_);
}

}  // namespace engine
