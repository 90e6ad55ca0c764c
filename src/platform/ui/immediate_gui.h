#pragma once

#include "platform/engine/device.h"
#include "platform/engine/math.h"

namespace engine {

class Texture2D;

// A rectangle of the immediate-mode GUI: origin at the screen's top-left corner, y downwards,
// in pixels.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const Rect&) const = default;
};

// What draws the immediate-mode GUI and tells which controls the pointer holds. A window run
// has one; headless runs have none.
class GuiBackend {
  public:
    virtual ~GuiBackend() = default;
    virtual bool RepeatButton(const Rect& rect, const Texture2D& texture) = 0;
};

// The calls components make from OnGUI. They reach the backend of the GUI pass under way;
// outside a pass, or with no backend, nothing is drawn and no control is pressed.
class GUI {
  public:
    // Draws `texture` filling `rect`; true on every pass while the primary pointer holds it.
    static bool RepeatButton(Rect rect, const Texture2D& texture);

    // True when the pointer, in screen pixels from the bottom-left corner, is on a pixel of
    // `rect` on a screen of that size. Pixels are whole: the pointer's pixel is the one its
    // coordinates truncate to, so a control and a pixel read under it agree on every edge.
    static bool PointerOver(const Rect& rect, Vec2 pointerScreen, ScreenSize screen);
};

// Makes a backend current for one GUI pass (the engine's OnGUI calls run inside it).
class GuiPass {
  public:
    explicit GuiPass(GuiBackend& backend);
    ~GuiPass();
    GuiPass(const GuiPass&) = delete;
    GuiPass& operator=(const GuiPass&) = delete;

  private:
    GuiBackend* previous_;
};

}  // namespace engine
