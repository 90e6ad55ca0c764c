#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

// A coin on the track: the car drives through it, it pays 10 coins at once and its pick-up
// holder (the parent object) goes once the effect has had time to play.
class CoinColect : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    Object HitPartical;
    std::string CollectSound;  // asset path of the clip
    bool sound = true;

    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Sequence RemoveAfterEffect();
    // The car may touch the coin with several colliders in one physics step, before the
    // disabled collider has left the world; the coin still pays once.
    bool collected_ = false;
};
