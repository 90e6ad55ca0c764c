/*
 * Runs timed sequences as coroutines that share one SequenceRoot, the record of what the whole
 * chain waits for. Awaiting a nested sequence hands it that root, and its end passes control back
 * to the awaiting one. The clock awaiters store a resume point and start values in the root and
 * leave the coroutine suspended.
 */
#include "platform/engine/sequence.h"

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace engine {

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
    // The nested sequence takes over the parent's root, so a wait inside it stores its own handle
    // as the resume point there. Returning handle_ starts the nested body at once, as it was
    // created suspended.
    handle_.promise().continuation = parent;
    handle_.promise().root = parent.promise().root;
    return handle_;
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // Stopped is checked first so that a failed nested sequence does not resume its parent; the
    // root is then marked done instead.
    if (p.continuation && p.root && !p.root->stopped) return p.continuation;
    if (p.root) p.root->done = true;
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() {
    // A failing step ends the whole sequence; the error is the engine's to report.
    std::string owner = "?";
    if (root && root->owner) owner = root->owner->TypeName();
    if (Engine* e = Engine::TryCurrent())
        e->log().Error("sequence of " + owner +
                       " failed: " + DescribeException(std::current_exception()));
    if (root) root->stopped = true;
}

void WaitForClock::await_suspend(Sequence::Handle h) const noexcept {
    SequenceRoot* root = h.promise().root;
    if (!root) return;
    const Clocks& clocks = Engine::Current().clocks();
    root->resumePoint = h;
    root->wait = SequenceRoot::Wait::Time;
    root->clock = clock;
    // Uses frameTime() because time() would give the fixed-step time during a fixed step.
    root->waitStart = clock == Clock::Scaled ? clocks.frameTime() : clocks.realtimeSinceStartup();
    root->waitLength = seconds;
    root->waitFrame = clocks.frameCount();
}

void NextFrameAwaiter::await_suspend(Sequence::Handle h) const noexcept {
    SequenceRoot* root = h.promise().root;
    if (!root) return;
    root->resumePoint = h;
    root->wait = SequenceRoot::Wait::NextFrame;
    root->waitFrame = Engine::Current().clocks().frameCount();
}

}  // namespace engine
