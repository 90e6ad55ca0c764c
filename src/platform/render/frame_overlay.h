#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/render/scene_renderer.h"

namespace engine {

// The F3 overlay: frame time, physics time and what the renderer drew, averaged over the last
// second so the figures can be read.
class FrameOverlay {
  public:
    // One frame's figures, seconds of wall time.
    void Record(double frameSeconds, double physicsSeconds, const RenderStats& stats);
    // The graphics quality level in force, and whether the player pinned it.
    void SetQuality(int level, std::string name, bool pinned);
    // Inside an ImGui frame.
    void Draw() const;

    double averageFrameSeconds() const;
    double averagePhysicsSeconds() const;

  private:
    static constexpr size_t kSamples = 60;
    std::array<double, kSamples> frame_{};
    std::array<double, kSamples> physics_{};
    size_t count_ = 0;
    size_t next_ = 0;
    RenderStats last_;
    int qualityLevel_ = 0;
    std::string qualityName_;
    bool qualityPinned_ = false;
};

}  // namespace engine
