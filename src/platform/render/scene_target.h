#pragma once

#include <string>

namespace engine {

struct QualityLevel;

// Where the 3D picture is drawn: straight into the window, or, when the quality level asks for
// a lower resolution or for multisampling, into a framebuffer of its own that is then resolved
// and stretched onto the window, under the panels drawn after it. Its GL objects live and die
// with it; build and destroy it with the window's context current.
class SceneTarget {
  public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    struct Size {
        int width = 0;
        int height = 0;
    };
    // Binds the framebuffer the picture goes to and returns the size to draw it at. When the
    // driver refuses the buffers the window is used and `error` says why (once).
    Size Begin(int windowWidth, int windowHeight, const QualityLevel& level, std::string& error);
    // Puts the picture on the window's framebuffer and leaves that bound.
    void End();

  private:
    void Release();
    bool Build(int width, int height, int samples, std::string& error);

    unsigned drawFbo_ = 0, drawColor_ = 0, drawDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0;  // only with multisampling
    int width_ = 0, height_ = 0, samples_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool active_ = false;   // drawing into our own framebuffer this frame
    bool refused_ = false;  // the driver said no once: the window it is from then on
};

}  // namespace engine
