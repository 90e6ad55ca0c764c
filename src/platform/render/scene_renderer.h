#pragma once

#include <limits>
#include <memory>

#include "platform/render/camera_projection.h"

namespace engine {

class Engine;

struct RenderStats {
    int objectsDrawn = 0;
    int objectsCulled = 0;  // outside the camera's view, or scaled to nothing
    int drawCalls = 0;      // the sky's and the shadow pass's included
    int shadowCasters = 0;  // copies drawn into the sun's depth picture
};

// What a quality level asks of the 3D picture.
struct RenderChoices {
    float drawDistance = std::numeric_limits<float>::infinity();  // metres; nothing farther
    int shadowMapSize = 0;  // texels a side of the sun's depth picture; 0 draws no shadows
};

// Draws the loaded scenes in 3D: the sky, then every visible mesh, batched by mesh and texture
// into instanced draws so that a level of a few thousand pieces costs a handful of calls.
// Every GL object it makes lives and dies with it; build and destroy it with the window's
// context current.
class SceneRenderer {
  public:
    // Needs a current GL 3.3 core context; throws std::runtime_error on a shader or GL failure.
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the current framebuffer's width x height viewport and draws every loaded scene
    // (engine.loadedScenes()) from the active camera. Without a camera: only the sky/background.
    RenderStats Draw(Engine& engine, int width, int height, const RenderChoices& choices = {});

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
