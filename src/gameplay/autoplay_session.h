#pragma once

#include <optional>
#include <string>

namespace engine {
class GameHost;
}

// One level played by the autopilot from the gameplay scene's start to its end.
struct AutoplayResult {
    int level = 0;
    int car = 0;
    bool completed = false;
    double time = 0.0;  // game time, seconds
    int hits = 0;
    int falls = 0;
    std::string problem;  // why the run could not be played to an end; empty when it was
};

struct AutoplayOptions {
    int level = 0;
    std::optional<int> car;                  // empty: the car the store has selected
    double frameTime = 1.0 / 60.0;           // real seconds per frame
    double maxSeconds = 900.0;               // real time after which the run counts as failed
    std::optional<int> mode = std::nullopt;  // the world, 0 to 2; empty: the stored one
};

// Stores the choice a player makes in the menu, loads the gameplay scene on the started host
// and lets the autopilot drive until the level is completed or failed.
AutoplayResult RunAutoplay(engine::GameHost& host, const AutoplayOptions& options);

// "level 3 car 0 completed time 84.21 hits 0 falls 0"
std::string FormatAutoplayResult(const AutoplayResult& result);
