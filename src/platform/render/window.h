#pragma once

#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

// The game's window with its OpenGL 3.3 core context, current on the thread that made it.
// Without a display (SDL_VIDEODRIVER=offscreen) it is an off-screen surface of the same size,
// which is how headless runs take screenshots.
class Window {
  public:
    struct Options {
        std::string title = "stuntdrive";
        int width = 1280;
        int height = 720;
        bool vsync = true;
        bool hidden = false;  // an off-screen run: nothing to show, nothing to wait for
    };

    // Throws std::runtime_error naming what SDL or the GL driver refused.
    explicit Window(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }

    // Size of the drawable in pixels (it differs from the window size on high-DPI screens).
    int width() const;
    int height() const;

    // True when SDL draws where nobody sees it (its off-screen or dummy video driver).
    bool offscreen() const;

    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    void Present();

    // Picks the off-screen video driver when there is no display to open a window on, so that
    // headless runs and tests render anywhere Mesa is installed. Call before SDL starts.
    static void PreferOffscreenWithoutDisplay();

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
};

}  // namespace engine
