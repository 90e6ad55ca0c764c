#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

// The level-complete volume: hands the car over to the gameplay controller's completion flow.
// Level assets cannot point at the gameplay scene's objects, so empty references are taken
// from the live controller when the volume starts.
class GQ_complete : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    Object controller;         // on-screen controls; empty: the controller's RcPanel
    Object completeParticles;  // may stay empty
    Object rcccam;             // empty: the controller's rccam
    bool oneTimeCheck = true;  // until the car first arrives

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
