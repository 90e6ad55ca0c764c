#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// Freezes the chase camera where it is while the car drives on past it (a jump seen from
// the ramp). The stunt-end volume or the controller's flows switch it back on.
class camstoper : public engine::Component {
  public:
    engine::Ref<engine::GameObject> ccam;  // carries the VehicleCamera

    void OnTriggerEnter(engine::Collider& other) override;
};
