#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/graphics/mesh_components.h"

// Scrolls the water texture diagonally, 0.1 texture widths per second of game time. The
// renderer has no texture offset yet, so the offset is kept here for it to read.
class Water_Move_eft : public engine::Component {
  public:
    engine::Vec2 offset{0.0f};

    void Start() override;
    void Update() override;

    engine::MeshRenderer* renderer() const { return renderer_.get(); }

  private:
    engine::Ref<engine::MeshRenderer> renderer_;  // of its own object, taken when it starts
};
