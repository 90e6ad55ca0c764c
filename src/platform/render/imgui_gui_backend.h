#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/ui/immediate_gui.h"

namespace engine {

class Engine;

// The immediate-mode GUI drawn with Dear ImGui, over the panels, and held by the engine's
// primary pointer. Needs the GL context of the ImGui layer, current while it lives and when it
// is destroyed.
class ImGuiGuiBackend final : public GuiBackend {
  public:
    explicit ImGuiGuiBackend(Engine& engine) : engine_(engine) {}
    ~ImGuiGuiBackend() override;
    ImGuiGuiBackend(const ImGuiGuiBackend&) = delete;
    ImGuiGuiBackend& operator=(const ImGuiGuiBackend&) = delete;

    // One GUI pass of the engine's components, inside an ImGui frame.
    void RunPass();

    bool RepeatButton(const Rect& rect, const Texture2D& texture) override;

  private:
    struct Uploaded {
        unsigned texture = 0;
        bool used = false;
    };
    unsigned TextureFor(const Texture2D& texture);
    // Frees the copies no control drew in the pass just ended (their picture went away).
    void ReleaseUnused();

    Engine& engine_;
    std::unordered_map<std::uint64_t, Uploaded> uploaded_;  // by Texture2D::id()
};

}  // namespace engine
