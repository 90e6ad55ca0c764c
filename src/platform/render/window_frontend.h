#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/frame_capture.h"
#include "platform/engine/quality_levels.h"
#include "platform/render/window.h"

union SDL_Event;

namespace engine {

class Engine;
class ImGuiLayer;
class SceneRenderer;
class SceneTarget;
class UiRenderer;
class UiPointer;
class WindowInput;
class FrameOverlay;
class ImGuiGuiBackend;

// The game in a window: draws the loaded scenes and their panels at the end of every frame,
// turns the window's events into input, and takes screenshots. In an off-screen run it draws
// only when a picture is asked for.
class WindowFrontend : public FrameCapture {
  public:
    struct Options {
        Window::Options window;
        bool drawEveryFrame = true;  // false: only for screenshots (headless runs)
    };

    // A hidden window of that size that draws only when a picture is asked for.
    static Options Offscreen(int width = 1280, int height = 720);
    // Adds the front-end to the engine, findable as its FrameCapture too.
    static WindowFrontend& Attach(Engine& engine, const Options& options);

    WindowFrontend(Engine& engine, const Options& options);
    ~WindowFrontend() override;

    // Hands the window's pending events to the game. False once the window was closed.
    bool PumpEvents();

    void Render() override;
    bool CaptureFrame(const std::filesystem::path& file, std::string& error) override;

    // Draws the current state into the back buffer without presenting it; the panels and the
    // components' immediate-mode GUI may be left out (for measuring what they cost).
    void DrawFrame(bool withPanels = true);
    // Links the game opens go to the desktop's browser, started without a shell (the device
    // has already refused anything but http and https). Only a player's window wants this.
    void OpenLinksInBrowser();

    Window& window() { return *window_; }
    bool overlayShown() const;

  private:
    bool BannerTakes(const SDL_Event& event);

    Engine& engine_;
    Options options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<ImGuiLayer> imgui_;
    std::unique_ptr<ImGuiGuiBackend> gui_;  // its textures go before the GL context does
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<SceneTarget> target_;
    std::vector<QualityLevel> qualityLevels_;  // never empty
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<UiPointer> pointer_;
    std::unique_ptr<WindowInput> input_;
    std::unique_ptr<FrameOverlay> overlay_;
    std::chrono::steady_clock::time_point lastPresent_;
};

}  // namespace engine
