/*
 * Hands events to the sinks in subscription order with the mutex held, so a sink must not call
 * Emit or Subscribe.
 */
#include "platform/engine/trace_bus.h"

namespace engine {

void TraceBus::Subscribe(Sink sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
    active_ = true;
}

void TraceBus::Emit(std::string_view kind, nlohmann::json fields) {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    for (auto& sink : sinks_) sink(kind, fields);
}

}  // namespace engine
