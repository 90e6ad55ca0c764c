/*
 * Tracks a component's lifecycle flags and runs its hooks when they change. SetEnabled reaches
 * OnEnable or OnDisable through SetLive, but only after RunAwake and under an active object.
 * Sequences and delayed calls are passed to the engine, found through the owner's scene, so they
 * need an owner.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/reflection/type_registry.h"

namespace engine {

Component::~Component() = default;

Engine& Component::engine() const {
    return owner_->scene().engine();
}

Transform& Component::transform() const {
    return owner_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ && owner_->activeInHierarchy() && awoken_) SetLive(enabled);
}

void Component::RunAwake() {
    awoken_ = true;
    Awake();
}

// The flag changes before the hook runs, so a repeated call with the same value, even from inside
// the hook, does nothing.
void Component::SetLive(bool live) {
    if (live_ == live) return;
    live_ = live;
    // A component disabled before its Start is noted again when it next goes live.
    if (live && !started_) engine().NoteStartPending();
    if (live)
        OnEnable();
    else
        OnDisable();
}

void Component::RunStart() {
    // Set first, so going live again inside Start notes no second start.
    started_ = true;
    Start();
}

void Component::StartSequence(Sequence sequence) {
    engine().StartSequence(*this, std::move(sequence));
}
void Component::StopAllSequences() {
    engine().StopSequences(*this);
}

void Component::Invoke(const std::string& operation, float delaySeconds) {
    engine().Invoke(*this, operation, delaySeconds);
}
bool Component::IsInvoking(const std::string& operation) const {
    return engine().IsInvoking(*this, operation);
}
void Component::CancelInvoke(const std::string& operation) {
    engine().CancelInvoke(*this, &operation);
}
void Component::CancelInvoke() {
    engine().CancelInvoke(*this, nullptr);
}

std::string Component::TypeName() const {
    if (const TypeDescriptor* d = TypeRegistry::Global().Find(typeid(*this))) return d->name();
    return typeid(*this).name();
}

}  // namespace engine
