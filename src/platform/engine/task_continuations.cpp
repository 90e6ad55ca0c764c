#include "platform/engine/task_continuations.h"

#include "platform/engine/engine.h"

namespace engine {

void TaskContinuations::FreeWaiting() {
    // A coroutine that waits on work nobody will finish is owned by nothing but that wait:
    // at shutdown it is destroyed here (and whoever awaits it hears of it), not leaked.
    for (int round = 0; round < 256 && !pending_.empty(); ++round) {
        std::vector<std::weak_ptr<detail::TaskStateBase>> pending;
        pending.swap(pending_);
        for (auto& weak : pending) {
            const std::shared_ptr<detail::TaskStateBase> state = weak.lock();
            if (!state || state->done || !state->continuation) continue;
            Continuation c = std::move(*state->continuation);
            state->continuation.reset();
            if (!c.frameAlive.expired()) c.handle.destroy();
        }
        Run(true);
    }
}

void TaskContinuations::Run(bool shuttingDown) {
    std::erase_if(pending_, [](const std::weak_ptr<detail::TaskStateBase>& weak) {
        const auto state = weak.lock();
        return !state || state->done;
    });
    for (int round = 0; round < 256 && !continuations_.empty(); ++round) {
        std::vector<Continuation> batch;
        batch.swap(continuations_);
        for (auto& c : batch) {
            if (c.frameAlive.expired()) continue;
            const bool ownerGone = c.hasOwner && (!c.owner || !c.owner->object);
            if (ownerGone || shuttingDown)
                c.handle.destroy();
            else
                c.handle.resume();
        }
    }
}

// The task plumbing knows no engine: a task completes wherever its work finishes, and the
// coroutine awaiting it resumes in the running engine's frame.

void ScheduleContinuation(Continuation continuation) {
    if (Engine* engine = Engine::TryCurrent()) {
        engine->ScheduleContinuation(std::move(continuation));
    } else if (!continuation.frameAlive.expired()) {
        continuation.handle.resume();
    }
}

void TrackPendingAwait(const std::shared_ptr<detail::TaskStateBase>& state) {
    if (Engine* engine = Engine::TryCurrent()) engine->TrackPendingAwait(state);
}

void ReportUnobservedTaskError(const std::string& message) {
    if (Engine* engine = Engine::TryCurrent())
        engine->log().Error("An asynchronous operation failed and nobody awaited it: " + message);
}

std::string DescribeException(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace engine
