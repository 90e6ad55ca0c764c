/*
 * Keeps the list of running coroutines and decides at each RunDue which of them may go on. Start
 * runs a sequence up to its first wait; the awaitables record that wait in the sequence's root,
 * and RunDue compares it with the clocks. Stopping only sets a flag on the root, and Sweep later
 * frees the frames of flagged and finished sequences.
 */
#include "platform/engine/sequence_runner.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

namespace engine {

void SequenceRunner::Start(Component& owner, Sequence sequence) {
    if (!sequence) return;
    if (!owner.gameObject().activeInHierarchy()) {
        log_.Error("Sequence couldn't be started because the object '" + owner.gameObject().name() +
                   "' is inactive");
        return;
    }
    auto root = std::make_unique<SequenceRoot>();
    root->owner = Ref<Component>(&owner);
    root->resumePoint = sequence.handle();
    // Awaitables reach the root through this pointer, so it must be set before the first resume.
    // The root lives on the heap and keeps its address when the list grows.
    sequence.handle().promise().root = root.get();
    SequenceRoot* raw = root.get();
    sequences_.push_back({std::move(root), std::move(sequence)});
    // The first steps run now, as part of the caller's step.
    raw->resumePoint.resume();
}

void SequenceRunner::Stop(const Component& owner) {
    for (auto& running : sequences_)
        if (running.root->owner.get() == &owner) running.root->stopped = true;
}

void SequenceRunner::StopAll() {
    for (auto& running : sequences_) running.root->stopped = true;
}

size_t SequenceRunner::runningCount() const {
    return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](auto& r) {
        return !r.root->done && !r.root->stopped;
    }));
}

void SequenceRunner::RunDue() {
    const std::uint64_t frame = clocks_.frameCount();
    // Sequences started by a step of this pass are appended past this count and wait for the next
    // pass; the second bound covers a list that shrinks meanwhile.
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
        SequenceRoot* root = sequences_[i].root.get();
        if (root->done || root->stopped) continue;
        Component* owner = root->owner.get();
        // An inactive owner ends the sequence rather than pausing it; reactivating the object does
        // not bring it back.
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            root->stopped = true;
            continue;
        }
        if (frame <= root->waitFrame) continue;  // a wait never ends in the frame it began
        bool ready = false;
        switch (root->wait) {
            case SequenceRoot::Wait::NextFrame:
                ready = true;
                break;
            case SequenceRoot::Wait::Time: {
                // This has to be the clock waitStart was read from, or the difference means
                // nothing.
                const double now = root->clock == Clock::Scaled ? clocks_.frameTime()
                                                                : clocks_.realtimeSinceStartup();
                // With slack, 0.1 s steps end a 0.3f wait on the third frame.
                ready = now - root->waitStart + ClockSlack(root->waitLength) >= root->waitLength;
                break;
            }
            case SequenceRoot::Wait::None:
                ready = false;
                break;
        }
        if (!ready) continue;
        // Cleared before resuming, because the step records its next wait here; clearing
        // afterwards would erase that wait and the sequence would never be resumed.
        root->wait = SequenceRoot::Wait::None;
        root->resumePoint.resume();
    }
    Sweep();
}

void SequenceRunner::Sweep() {
    // Moved out first: destroying a frame may run destructors that start or stop sequences.
    std::vector<Running> finished;
    for (auto& running : sequences_)
        if (running.root->done || running.root->stopped) finished.push_back(std::move(running));
    if (finished.empty()) return;
    // Moving an entry out left its root null, which marks it for removal.
    std::erase_if(sequences_, [](const Running& r) { return !r.root; });
    // Members are destroyed in reverse order, so each coroutine frame goes while its root still
    // exists.
    finished.clear();
}

}  // namespace engine
