#pragma once

#include <memory>

#include "platform/assets/asset_reference.h"
#include "platform/engine/component.h"
#include "platform/engine/device.h"
#include "platform/engine/math.h"

namespace engine {
class Texture2D;
}

// The paint picker of the garage: a colour image drawn in the screen's bottom-right corner
// while the component is enabled; holding the pointer on it picks the pixel under it.
class ColorPicker : public engine::Component {
  public:
    bool showPicker = true;
    glm::vec4 setColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::AssetReference colorPicker;  // the picker image under assets/
    bool clickDown = false;
    glm::vec4 lastSetColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::AssetReference displayPicker;
    int positionLeft = 0;
    int positionTop = 0;
    int textureWidth = 0;
    int textureHeight = 0;

    void Awake() override;
    void OnGUI() override;

    const engine::Texture2D* texture() const { return texture_.get(); }

    // Picks the pixel under the pointer (screen pixels from the bottom-left corner) as a press
    // on the picker does, and sets clickDown so the garage's orbit camera holds still while
    // the player paints. False when there is no picker image to read.
    bool PickAt(engine::Vec2 pointerScreen, engine::ScreenSize screen);

  private:
    void Place(engine::ScreenSize screen);

    std::shared_ptr<const engine::Texture2D> texture_;
};
