#pragma once

#include <atomic>

#include "platform/engine/component.h"
#include "platform/sdk/analytics_sdk.h"

// Lives in the first scene: asks the analytics SDK whether its dependencies are there and, when
// they are, turns collection and the game's analytics switch on.
class KX_AnalyticsHandler : public engine::Component {
  public:
    ~KX_AnalyticsHandler() override;

    void Start() override;
    void OnDestroy() override;

    // Blocks until a check in flight has delivered its answer (tests and shutdown).
    void WaitForDependencyCheck() { check_.Wait(); }

    // Written from the SDK's thread, read by scripts on the main thread.
    std::atomic<int> dependencyStatus{static_cast<int>(engine::DependencyStatus::UnavailableOther)};
    std::atomic<bool> initialized{false};

  private:
    void OnDependenciesChecked(engine::DependencyStatus status, engine::Log& log,
                               engine::AnalyticsSdk& sdk);

    // Declared last so it goes first: the callback above must not outlive the fields it writes.
    engine::DependencyCheck check_;
};
