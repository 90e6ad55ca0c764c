#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "vehicle/line_follower.h"

class VRO_ParkingbarScrip;

class VRO_PlayUI;

// Plays the level of the gameplay scene as a player would: once the level, its stage and the
// car are in, it drives the stage's racing line and then the level's with gas, brake and
// steering only. A fall is revived through the revive offer, as a player would take it, a few
// times at most. It watches the screens for the outcome and counts the obstacle hits and falls
// the game counted. It sits on the gameplay controller's object.
class Autopilot : public engine::Component {
  public:
    enum class Outcome { Driving, Completed, Failed };

    int maxRevives = 2;  // later falls are left to the countdown, which fails the level

    Outcome outcome() const { return outcome_; }
    int hits() const { return hits_; }
    int falls() const { return falls_; }
    // Game time from the moment the car was handed over to the end (or to now), in seconds.
    double time() const;

    void Update() override;

  private:
    bool TakeOver(VRO_PlayUI& ui);
    void CountHits(const VRO_PlayUI& ui);
    void HandleFall(VRO_PlayUI& ui);
    bool LevelEnded(const VRO_PlayUI& ui);
    void Steer();

    LineFollower follower_;
    engine::Ref<engine::GameObject> car_;
    // The level's finish bay, if it has one: found when the autopilot takes over, since a
    // search of the scenes every frame cost more than the rest of the frame.
    engine::Ref<VRO_ParkingbarScrip> bay_;
    Outcome outcome_ = Outcome::Driving;
    bool driving_ = false;
    double startTime_ = 0.0;
    double time_ = 0.0;
    int hits_ = 0;
    int falls_ = 0;
    int lastFailCount_ = 0;
    bool onRevivePanel_ = false;
    bool awaitingPlay_ = false;
};
