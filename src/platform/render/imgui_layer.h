#pragma once

union SDL_Event;

namespace engine {

class Window;

// Dear ImGui on the window: one context, the SDL2 and OpenGL 3 back-ends, and the fonts the
// panels use. Everything ImGui draws between BeginFrame and EndFrame lands on the window.
class ImGuiLayer {
  public:
    explicit ImGuiLayer(Window& window);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // True when ImGui wants the event for itself (a debug window under the pointer).
    bool ProcessEvent(const SDL_Event& event);
    void BeginFrame();
    void EndFrame();

  private:
    Window& window_;
};

}  // namespace engine
