#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/ref.h"
#include "platform/engine/math.h"

namespace engine {

class Engine;
class GameObject;
class Selectable;

// Below this time scale the game counts as stopped for a panel: the gameplay's pause, fail,
// complete and revive panels slow time to a crawl rather than stopping it.
inline constexpr float kPanelTimeScale = 0.01f;

// Whether the pad and the keyboard work the panels rather than drive: while no enabled
// VehicleController is in the loaded scenes, or while time is stopped for a panel.
bool PanelNavigationOn(Engine& engine);

enum class NavDirection { Up, Down, Left, Right };

// The control a gamepad or the keyboard would press: one of the buttons and toggles the player
// could press with the pointer right now (active, interactable, laid out on an enabled canvas,
// inside the window, and the topmost element under its centre is the control or one of its
// parts). A move goes to the nearest such control in that direction on screen; when the focused
// control goes away or can no longer be used, the focus goes to the nearest one left on the
// same panel, or else to the first one on the panel drawn on top.
//
// The focus starts hidden. The first navigation input only shows it (so nothing is moved to or
// pressed that the player could not see chosen), and the mouse hides it again.
class UiFocus {
  public:
    void Move(Engine& engine, NavDirection direction, int width, int height);
    // Tab: the next control in the panels' order, wrapping round.
    void Next(Engine& engine, int width, int height, bool backwards = false);
    // Clicks the focused control; true when it acted.
    bool Press(Engine& engine, int width, int height);
    // A stick or d-pad pushed one way (or let go, with no direction): it moves at once, then
    // again after kRepeatDelay and every kRepeatInterval while still held, on the engine's real
    // clock, as Update runs.
    void Hold(Engine& engine, std::optional<NavDirection> direction, int width, int height);
    // Once a frame, before the panels are drawn: hides the focus once the game drives again,
    // follows a control that went away, and repeats a held direction.
    void Update(Engine& engine, int width, int height);
    void Hide();

    bool shown() const { return shown_; }
    // The focused control while the focus is shown on a usable control (null otherwise).
    const Selectable* control() const;

    // PanelNavigationOn, searching the scenes for a car only once a frame: input events come by
    // the hundred.
    bool NavigationOn(Engine& engine);

    static constexpr double kRepeatDelay = 0.4;
    static constexpr double kRepeatInterval = 0.25;

  private:
    struct Target;
    static std::vector<Target> UsableControls(Engine& engine, int width, int height);
    // The focused control among the usable ones, after following it if it went away.
    const Target* Settle(const std::vector<Target>& targets);
    void FocusOn(const Target& target);
    void Step(const std::vector<Target>& targets, NavDirection direction);

    Ref<Selectable> control_;
    Ref<GameObject> panel_;  // the backdrop the focused control sits on
    Vec2 lastCentre_{0.0f};  // where the focused control was last seen, window pixels
    bool shown_ = false;
    bool usable_ = false;  // control_ was usable when last looked at
    std::optional<NavDirection> held_;
    double nextRepeat_ = 0.0;
    std::optional<std::uint64_t> carSearchFrame_;
    bool carDriven_ = false;
};

}  // namespace engine
