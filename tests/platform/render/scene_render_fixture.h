/*
 * Gives rendering tests a hidden window, an engine with one scene and a renderer, plus helpers to
 * fill the scene and judge the pixels. A test adds a camera, lights and meshes, calls Draw(), and
 * then reads colours from the image that call stored. Pixel() and PixelOf() therefore describe the
 * last drawn frame, and must not be used before the first one. The free functions at the end
 * compare colours as whole bytes from 0 to 255.
 */
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "helpers/temp_dir.h"
#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/screenshot.h"
#include "render_test_support.h"

namespace render_test {

using test_helpers::TempDir;

// Window, drawing, readback and projection all use this one size; if they differed, PixelOf()
// would look at the wrong pixel.
inline constexpr int kWidth = 320;
inline constexpr int kHeight = 180;

// A window, an engine with one empty scene built in code, and the renderer drawing it.
// Members are declared so that the renderer goes before the engine and the GL context last.
class SceneRenderTest : public ::testing::Test {
  protected:
    // The window is built first because the SceneRenderer constructor throws without a current GL
    // context. Derived fixtures can pass an assets folder of their own, which must exist before
    // this constructor runs.
    explicit SceneRenderTest(std::filesystem::path assets = STUNTDRIVE_SOURCE_ASSETS)
        : window_(OffscreenWindow(kWidth, kHeight)),
          engine_({.dataDir = {}, .assetsDir = std::move(assets), .seed = 0, .openStore = false}),
          scene_(&engine_.CreateEmptyScene("render")),
          renderer_(std::make_unique<engine::SceneRenderer>()) {}

    engine::Camera& AddCamera(const engine::Vec3& position, const engine::Vec3& target) {
        engine::GameObject& object = scene_->CreateObject("Camera");
        object.transform().SetPosition(position);
        // Aimed after it is placed, as the direction to the target depends on the position.
        object.transform().LookAt(target);
        return object.AddComponent<engine::Camera>();
    }

    engine::GameObject& AddMesh(const std::string& mesh, const engine::Vec3& position,
                                const engine::Vec3& scale, const glm::vec4& colour,
                                engine::Transform* parent = nullptr) {
        engine::GameObject& object = scene_->CreateObject(mesh, parent);
        // Position and scale are relative to the parent when there is one.
        object.transform().SetLocalPosition(position);
        object.transform().SetLocalScale(scale);
        object.AddComponent<engine::MeshFilter>().mesh = mesh;
        object.AddComponent<engine::MeshRenderer>().color = colour;
        return object;
    }

    engine::Light& AddLight(const engine::Vec3& eulerDegrees) {
        engine::GameObject& object = scene_->CreateObject("Sun");
        object.transform().SetEulerAngles(eulerDegrees);
        return object.AddComponent<engine::Light>();
    }

    // Draws a frame and reads it back; every frame must leave OpenGL without an error.
    engine::RenderStats Draw(const engine::RenderChoices& choices = {}) {
        const engine::RenderStats stats = renderer_->Draw(engine_, kWidth, kHeight, choices);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Replaces the previous frame's pixels; a test comparing two frames has to copy image_
        // first.
        image_ = engine::ReadFramebuffer(kWidth, kHeight);
        return stats;
    }

    glm::ivec3 Pixel(int x, int y) const {
        // Row by row from the top, four bytes a pixel: (2, 1) starts at (1 * 320 + 2) * 4 = 1288.
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {image_.rgba[i], image_.rgba[i + 1], image_.rgba[i + 2]};
    }
    // The pixel a world point lands on in the last frame.
    glm::ivec3 PixelOf(const engine::Camera& camera, const engine::Vec3& world) const {
        // Projects with the camera as it is now, so moving it after Draw() makes the answer point
        // elsewhere in the old picture.
        const auto at = engine::WorldToScreen(camera, world, kWidth, kHeight);
        EXPECT_TRUE(at.has_value());
        // An ASSERT cannot be used in a function returning a value, so the failure is recorded and
        // an impossible colour returned. Likewise, the clamp below keeps the read inside the image
        // after a failed range check.
        if (!at) return glm::ivec3(-1);
        EXPECT_TRUE(at->x >= 0 && at->x < kWidth && at->y >= 0 && at->y < kHeight);
        return Pixel(std::clamp(static_cast<int>(at->x), 0, kWidth - 1),
                     std::clamp(static_cast<int>(at->y), 0, kHeight - 1));
    }

    // Error lines of the renderer, optionally only those naming `mentioning`.
    int RendererErrors(const std::string& mentioning = "") {
        int count = 0;
        for (const auto& line : engine_.log().Lines())
            if (line.level == engine::LogLevel::Error && line.text.starts_with("Renderer:") &&
                line.text.find(mentioning) != std::string::npos)
                ++count;
        return count;
    }

    std::unique_ptr<engine::Window> window_;
    engine::Engine engine_;
    engine::Scene* scene_;
    std::unique_ptr<engine::SceneRenderer> renderer_;
    engine::PixelImage image_;
};

inline bool RedDominant(const glm::ivec3& c) {
    // The floor of 100 rules out dark pixels, whose ratios mean little. (200, 90, 90) passes;
    // (200, 100, 90) does not, as 200 is not more than twice 100.
    return c.r > 100 && c.r > 2 * c.g && c.r > 2 * c.b;
}

inline glm::ivec3 Bytes(const glm::vec3& colour) {
    // Rounds to the nearest byte: 0.25 gives 63.75, so 64; values above 1 end at 255.
    return glm::ivec3(glm::round(glm::clamp(colour, 0.0f, 1.0f) * 255.0f));
}

// The largest difference of one channel.
inline int Difference(const glm::ivec3& a, const glm::ivec3& b) {
    const glm::ivec3 d = glm::abs(a - b);
    return std::max({d.r, d.g, d.b});
}

inline int Brightness(const glm::ivec3& c) {
    // Runs from 0 for black to 765 for white.
    return c.r + c.g + c.b;
}

}  // namespace render_test
