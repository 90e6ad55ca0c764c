#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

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
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& collision) override;

    // The stunt view's camera cycle, the revive countdown and window, the fail hand-over.
    engine::Sequence Onesec();
    engine::Sequence Onesec1();
    engine::Sequence Onesec2();
    engine::Sequence Revivewait();
    engine::Sequence wait();
    void callfail();
    void changeCameraPosition();

  private:
    void SetChaseCamera(bool enabled);
    void SetStuntCamera(bool enabled);
    void SetEngine(float rpm, float torque, float topSpeed);
    void SetConstraints(int flags);
};
