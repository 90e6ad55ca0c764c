#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/engine.h"

namespace engine {

// What can turn the game's current state into a picture: the window front-end, when a run has
// one. Scripts and the command line ask for screenshots through it.
class FrameCapture : public EngineService {
  public:
    // Draws the current state and writes it as a PNG; false with the reason when it cannot.
    virtual bool CaptureFrame(const std::filesystem::path& file, std::string& error) = 0;
};

}  // namespace engine
