#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

// A fail zone: a volume that ends the level on its own, without the revive countdown.
class VRO_FailScript : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    Object FailPanel;
    Object FailText;
    Object rcpanel;
    Object rccam;

    void OnTriggerEnter(engine::Collider& other) override;
    engine::Sequence levelFail();
};
