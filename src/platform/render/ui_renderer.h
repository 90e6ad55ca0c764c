#pragma once

#include <filesystem>
#include <memory>

#include "platform/render/ui_fonts.h"
#include "platform/render/ui_layout.h"
#include "platform/render/ui_sprites.h"

namespace engine {

class Engine;
class UiPointer;

// Draws the game's panels with Dear ImGui: every canvas of the loaded scenes, scaled to the
// window as CanvasMapping says. Images (tinted, with their sprite when there is one, filled
// ones only as far as they are filled), texts, and the controls' own looks: a slider's track,
// fill and handle, a scrollbar's handle, an input field's text and caret. Inactive objects and
// disabled graphics draw nothing; a parent draws before its children.
class UiRenderer {
  public:
    // Loads the panels' fonts into the current ImGui context: create it after the ImGuiLayer
    // and, to spare a second atlas upload, before that layer's first frame. Destroy it while
    // the window's GL context still exists (it owns the sprite textures).
    explicit UiRenderer(const std::filesystem::path& fontFile = UiFonts::kDefaultFile,
                        Log* log = nullptr);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Inside an ImGui frame: draws onto ImGui's background draw list (under any debug window,
    // over the 3D scene drawn before ImGui renders) for a window of width x height pixels.
    // With the pointer, a held button shows pressed, the field being edited its caret, and the
    // control the gamepad or keyboard has focused a ring around it while the focus is shown.
    // Returns how many elements put something on the screen; outside a frame, nothing is drawn.
    int Draw(Engine& engine, int width, int height, const UiPointer* pointer = nullptr);
    // The same, as the front-end draws each frame: the pointer's focus is brought up to date
    // first (UiFocus::Update), which needs to happen once a frame, before it is drawn.
    int Draw(Engine& engine, int width, int height, UiPointer* pointer);

    const UiFonts& fonts() const { return fonts_; }

  private:
    UiFonts fonts_;
    UiSprites sprites_;
};

}  // namespace engine
