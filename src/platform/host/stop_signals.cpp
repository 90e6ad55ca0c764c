#include "platform/host/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace engine {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free");

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

void Note(int signal) {
    received.store(signal);
    // The first one asks; the next one, of either kind, kills. sigaction is safe in a handler.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int s : kStopSignals) sigaction(s, &byDefault, nullptr);
}

}  // namespace

void StopSignals::Catch() {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // Calls under way carry on rather than fail with EINTR halfway through a save.
    action.sa_flags = SA_RESTART;
    for (int s : kStopSignals) sigaction(s, &action, nullptr);
}

int StopSignals::Received() {
    return received.load();
}

int StopSignals::ExitStatus() {
    return 128 + Received();
}

std::string StopSignals::Name() {
    switch (Received()) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(Received());
    }
}

}  // namespace engine
