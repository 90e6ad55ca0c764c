#pragma once

namespace engine {

class Scene;

// A piece of the platform that takes part in the frame (physics, asset streaming, the progress
// store, SDK stand-ins). The engine owns its services and calls them at fixed points of the
// frame; each is reached as `engine.service<T>()`.
class EngineService {
  public:
    virtual ~EngineService() = default;
    virtual void FixedStep(float /*dt*/) {}  // physics: step and deliver contacts
    virtual void BetweenFrames() {}          // completions handed to the main thread
    virtual void Render() {}                 // draw and OnGUI
    virtual void BeforeSceneUnload(Scene& /*scene*/) {}
    // A scene load the game asked for has been carried out (at the end of a frame).
    virtual void AfterRequestedSceneLoad() {}
    // After every component heard OnApplicationPause.
    virtual void ApplicationPause(bool /*paused*/) {}
    // The engine is going away: fail whatever is pending so nothing waits forever.
    virtual void Shutdown() {}
};

}  // namespace engine
