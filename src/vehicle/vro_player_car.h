#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace engine {
class Rigidbody;
}

// The component on every drivable car: what the track's tagged volumes and obstacles do to
// the player's car. The gameplay controller re-arms the two one-shot flags whenever it puts
// the car back at its start.
class VRO_player_Car : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    Object Player_Car_Camera;
    Object position;
    int switcher = 0;
    bool checker = false;
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    bool speed = false;
    Object stunt_point_One;
    Object Stunt_Point_Two;
    Object Stunt_Point_Three;
    Object failtext;
    Object Gamecontrollers;
    bool onetimecheckReviwe = true;
    bool onetimecheckFail = true;

    void Start() override;
};
