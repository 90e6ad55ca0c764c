/*
 * Draws a frame in fixed layers and feeds the window's events to whichever of them is entitled to
 * them. Render draws and presents, while CaptureFrame draws the same way but reads the pixels back
 * without presenting, so screenshots work when Render is switched off. PumpEvents offers an event
 * first to the debug GUI, then to the ad banner and last to WindowInput. The helpers share the
 * OpenGL context that window_ makes, so everything here belongs on the thread that constructed the
 * front-end.
 */
#include "platform/render/window_frontend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/config/settings.h"
#include "platform/engine/engine.h"
#include "platform/render/ad_overlay.h"
#include "platform/render/consent_overlay.h"
#include "platform/render/frame_overlay.h"
#include "platform/render/imgui_gui_backend.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/scene_target.h"
#include "platform/render/screenshot.h"
#include "platform/render/store_notice.h"
#include "platform/render/ui_pointer.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/window_input.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

WindowFrontend::Options WindowFrontend::Offscreen(int width, int height) {
    Options options;
    options.window.width = width;
    options.window.height = height;
    options.window.hidden = true;
    options.window.vsync = false;
    // Render then returns at once; CaptureFrame calls DrawFrame itself and is not affected.
    options.drawEveryFrame = false;
    return options;
}

WindowFrontend& WindowFrontend::Attach(Engine& engine, const Options& options) {
    auto& frontend = engine.AddService<WindowFrontend>(engine, options);
    // Registers the same object under its interface, so code that wants pictures needs no
    // knowledge of windows.
    engine.ExposeServiceAs<FrameCapture>(frontend);
    return frontend;
}

WindowFrontend::WindowFrontend(Engine& engine, const Options& options)
    : engine_(engine), options_(options) {
    // The window comes first because it makes the GL context the others draw with. Members are
    // destroyed in reverse order of declaration, so the context also outlives them; keep both
    // orders when adding one.
    window_ = std::make_unique<Window>(options.window);
    imgui_ = std::make_unique<ImGuiLayer>(*window_);
    gui_ = std::make_unique<ImGuiGuiBackend>(engine);
    scene_ = std::make_unique<SceneRenderer>();
    target_ = std::make_unique<SceneTarget>();
    // Read once here: DrawFrame picks from this list by the device's current level, so the level
    // may change while running but the list does not.
    qualityLevels_ = ReadQualityLevels(engine.settings());
    ui_ = std::make_unique<UiRenderer>(UiFonts::kDefaultFile, &engine.log());
    pointer_ = std::make_unique<UiPointer>();
    input_ = std::make_unique<WindowInput>(engine, *window_, *pointer_);
    overlay_ = std::make_unique<FrameOverlay>();
    lastPresent_ = std::chrono::steady_clock::now();
}

// Defined here, where the types the header only forward-declares are complete, as unique_ptr needs
// for deleting them.
WindowFrontend::~WindowFrontend() = default;

bool WindowFrontend::overlayShown() const {
    return input_->overlayShown();
}

// Empties the whole queue before reporting a close request, so events queued behind it are still
// handled.
bool WindowFrontend::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const bool imguiWantsIt = imgui_->ProcessEvent(event);
        if (!imguiWantsIt && BannerTakes(event)) continue;
        input_->Handle(event, !imguiWantsIt);
    }
    return !input_->closeRequested();
}

// A banner is a view of the ads SDK over the game, as on a phone: a press on it is the ad's
// (a click for the SDK), and never reaches the game's panels underneath.
bool WindowFrontend::BannerTakes(const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return false;
    MobileAdsSdk* sdk = engine_.service<MobileAdsSdk>();
    if (!sdk) return false;
    const ScreenSize screen{window_->width(), window_->height()};
    const int x = event.button.x, y = event.button.y;
    if (!sdk->BannerAt(screen, x, y)) return false;
    // Press and release are both swallowed, whatever the button, but only the left button's
    // release counts as a click.
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT)
        sdk->ClickBannerAt(screen, x, y);
    return true;
}

void WindowFrontend::DrawFrame(bool withPanels) {
    const int w = window_->width(), h = window_->height();
    glViewport(0, 0, w, h);
    // The game's screen is the window: the immediate-mode GUI places its controls on it.
    engine_.device().SetScreen({w, h});
    imgui_->BeginFrame();
    const int level = engine_.device().qualityLevel();
    const QualityLevel& quality = QualityLevelAt(qualityLevels_, level);
    std::string refused;
    // The scene may be drawn at another size than the window, depending on the quality level;
    // after End the panels are drawn at window size again.
    const SceneTarget::Size picture = target_->Begin(w, h, quality, refused);
    // A refusal is logged and the frame goes on with the size Begin returned.
    if (!refused.empty()) engine_.log().Error(refused);
    const RenderStats stats =
        scene_->Draw(engine_, picture.width, picture.height,
                     RenderChoices{quality.drawDistance, quality.shadowMapSize});
    target_->End();
    if (withPanels) {
        ui_->Draw(engine_, w, h, pointer_.get());
        gui_->RunPass();  // after the panels, so it draws over them
    }
    DrawAds(engine_);  // over the game and its panels, as an ad on a phone is
    DrawConsentForm(engine_);
    DrawStoreNotice(engine_);
    // The time between two DrawFrame calls, not the cost of this one, so waiting in Present counts
    // too. It is recorded even while the overlay is hidden.
    const auto now = std::chrono::steady_clock::now();
    overlay_->Record(std::chrono::duration<double>(now - lastPresent_).count(),
                     engine_.lastFrameTimings().fixedSteps, stats);
    lastPresent_ = now;
    if (input_->overlayShown()) {
        overlay_->SetQuality(level, quality.name, engine_.device().qualityPinned());
        overlay_->Draw();
    }
    imgui_->EndFrame();
}

void WindowFrontend::OpenLinksInBrowser() {
    // SDL_OpenURL returns 0 on success, which the opener turns into true.
    engine_.device().SetUrlOpener(
        [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
}

void WindowFrontend::Render() {
    if (!options_.drawEveryFrame) return;
    DrawFrame();
    window_->Present();  // waits for the display's refresh when vsync is on
}

bool WindowFrontend::CaptureFrame(const std::filesystem::path& file, std::string& error) {
    DrawFrame();
    // Read before any Present, since a buffer swap leaves the back buffer's contents undefined.
    const PixelImage image = ReadFramebuffer(window_->width(), window_->height());
    return WritePng(file, image, &error);
}

}  // namespace engine
