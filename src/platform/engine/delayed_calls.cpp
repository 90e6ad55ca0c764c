/*
 * Holds named calls until the frame clock reaches their due time. Add appends and Cancel only
 * marks; RunDue resolves each name through the type registry, calls it and erases marked entries
 * at the end. Marking keeps the indices steady while a called operation adds or cancels entries.
 */
#include "platform/engine/delayed_calls.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/component.h"
#include "platform/engine/time.h"
#include "platform/reflection/type_registry.h"

namespace engine {

void DelayedCalls::Add(Component& target, const std::string& operation, float delay) {
    // A negative delay counts as zero: -2 gives a length of 0.
    const double length = std::max(0.0f, delay);
    calls_.push_back(
        {Ref<Component>(&target), operation, clocks_.frameTime() + length - ClockSlack(length)});
}

bool DelayedCalls::IsPending(const Component& target, const std::string& operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& d) {
        return !d.cancelled && d.target.get() == &target && d.operation == operation;
    });
}

void DelayedCalls::Cancel(const Component& target, const std::string* operation) {
    for (auto& d : calls_)
        if (d.target.get() == &target && (!operation || d.operation == *operation))
            d.cancelled = true;
}

void DelayedCalls::RunDue() {
    const double now = clocks_.frameTime();
    // Calls added during the walk land past this count and wait for the next RunDue, even with
    // zero delay.
    const size_t count = calls_.size();
    for (size_t i = 0; i < count && i < calls_.size(); ++i) {
        if (calls_[i].cancelled || now < calls_[i].due) continue;
        // Marked before the call, so IsPending no longer sees this entry inside the operation, and
        // entries with a dead target or unknown operation are dropped too.
        calls_[i].cancelled = true;
        Component* target = calls_[i].target.get();
        if (!target) continue;
        const std::string operation = calls_[i].operation;  // the call may grow the list
        const TypeDescriptor* type = TypeRegistry::Global().Find(typeid(*target));
        const OperationInfo* op = type ? type->FindOperation(operation) : nullptr;
        // A delay has no argument to give, so operations that need one cannot be its target.
        if (!op || op->argumentKind()[0] != '\0') {
            log_.Error("Trying to Invoke method: " + target->TypeName() + "." + operation +
                       " couldn't be called.");
            continue;
        }
        op->Call(*target, nullptr);
    }
    std::erase_if(calls_, [](const Call& d) { return d.cancelled; });
}

}  // namespace engine
