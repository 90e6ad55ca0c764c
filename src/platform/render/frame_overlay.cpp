/*
 * Keeps the latest frame and physics times in two ring buffers and shows their averages in a small
 * window, with the last frame's render counts and the quality level. Record writes both buffers at
 * the same index, so they share one position and one count, and Draw only reads.
 */
#include "platform/render/frame_overlay.h"

#include <utility>

#include <imgui.h>

#include <algorithm>
#include <numeric>

namespace engine {

namespace {

// Takes the first count entries. The ring fills from the front, so these are the valid ones before
// it is full, and afterwards they are all of it; their order does not affect the mean.
double Average(const auto& samples, size_t count) {
    if (count == 0) return 0.0;
    return std::accumulate(samples.begin(), samples.begin() + count, 0.0) /
           static_cast<double>(count);
}

}  // namespace

void FrameOverlay::Record(double frameSeconds, double physicsSeconds, const RenderStats& stats) {
    frame_[next_] = frameSeconds;
    physics_[next_] = physicsSeconds;
    // Wraps to 0 at kSamples, after which the oldest sample is overwritten.
    next_ = (next_ + 1) % kSamples;
    count_ = std::min(count_ + 1, kSamples);
    last_ = stats;
}

double FrameOverlay::averageFrameSeconds() const {
    return Average(frame_, count_);
}

double FrameOverlay::averagePhysicsSeconds() const {
    return Average(physics_, count_);
}

void FrameOverlay::SetQuality(int level, std::string name, bool pinned) {
    qualityLevel_ = level;
    qualityName_ = std::move(name);
    qualityPinned_ = pinned;
}

void FrameOverlay::Draw() const {
    ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.6f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("Frame time", nullptr, flags)) {
        const double frame = averageFrameSeconds();
        ImGui::Text("frame   %6.2f ms  (%4.0f fps)", frame * 1e3, frame > 0 ? 1.0 / frame : 0.0);
        ImGui::Text("physics %6.2f ms", averagePhysicsSeconds() * 1e3);
        ImGui::Text("drawn   %d objects, %d culled, %d draw calls", last_.objectsDrawn,
                    last_.objectsCulled, last_.drawCalls);
        ImGui::Text("quality %d (%s)%s", qualityLevel_, qualityName_.c_str(),
                    qualityPinned_ ? ", pinned" : "");
    }
    ImGui::End();
}

}  // namespace engine
