#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace engine {

// What an observer of the running game would note (scene loads, activations, store writes,
// analytics events, log lines, time scale and volume changes, ad SDK calls). The automation
// layer writes it to a file; without a subscriber an emit costs one check.
class TraceBus {
  public:
    using Sink = std::function<void(std::string_view kind, const nlohmann::json& fields)>;

    bool active() const { return active_; }
    void Subscribe(Sink sink);
    void Emit(std::string_view kind, nlohmann::json fields = nlohmann::json::object());

  private:
    std::mutex mutex_;
    std::vector<Sink> sinks_;
    bool active_ = false;
};

}  // namespace engine
