/*
 * Asks the analytics SDK whether its dependencies are in place and, if they are, turns on data
 * collection and the switch that lets game events through. Start launches the check and keeps its
 * handle in `check_`; the answer arrives later in OnDependenciesChecked, possibly on another
 * thread.
 */
#include "core/kx_analytics_handler.h"

#include <string>

#include "core/kx_ad_ids.h"
#include "platform/assets/registry.h"

KX_AnalyticsHandler::~KX_AnalyticsHandler() {
    check_.Wait();
}

void KX_AnalyticsHandler::Start() {
    engine::Engine& engine = engine::Engine::Current();
    engine::AnalyticsSdk* sdk = engine.service<engine::AnalyticsSdk>();
    if (!sdk) {
        engine.log().Error("KX_AnalyticsHandler: no analytics SDK is running; analytics stays off");
        return;
    }
    // The log and the SDK belong to the engine, which waits for this check before it goes.
    engine::Log& log = engine.log();
    check_ = sdk->CheckAndFixDependenciesAsync([this, &log, sdk](engine::DependencyStatus status) {
        OnDependenciesChecked(status, log, *sdk);
    });
}

// The callback writes to this object's fields, so destruction has to wait for it; the destructor
// waits as well, for an object that goes without this call.
void KX_AnalyticsHandler::OnDestroy() {
    check_.Wait();
}

void KX_AnalyticsHandler::OnDependenciesChecked(engine::DependencyStatus status, engine::Log& log,
                                                engine::AnalyticsSdk& sdk) {
    dependencyStatus = static_cast<int>(status);
    if (status == engine::DependencyStatus::Available) {
        log.Debug("Enabling data collection.");
        sdk.SetAnalyticsCollectionEnabled(true);
        initialized = true;
        // Set last, so that an event let through by LogAnalyticsEvent finds collection already
        // enabled.
        KX_AdIDs::Check_Analytics = true;
    } else {
        log.Debug(std::string("Could not resolve all analytics dependencies: ") +
                  engine::ToString(status));
    }
}

STUNTDRIVE_REGISTER_COMPONENT(KX_AnalyticsHandler, [](engine::TypeInfo<KX_AnalyticsHandler>& t) {
    t.Field("dependencyStatus", &KX_AnalyticsHandler::dependencyStatus)
        .Field("initialized", &KX_AnalyticsHandler::initialized);
});
