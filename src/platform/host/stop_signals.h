#pragma once

#include <string>

namespace engine {

// Ctrl-C (SIGINT) and `kill`/`timeout` (SIGTERM) ask a run to stop instead of killing it
// mid-write: the handler only notes the signal, and each run's frame loop ends at its next
// frame, so the progress store closes as on a normal quit. A second signal of either kind
// kills at once, for a run stuck where no frame loop looks.
class StopSignals {
  public:
    // Installs the handlers; call before anything starts SDL, which must be told to leave
    // signals alone.
    static void Catch();
    // The signal that asked to stop, or 0.
    static int Received();
    // What the process exits with after stopping on `Received()`, as a shell reports a run
    // that a signal ended: 128 plus the signal's number.
    static int ExitStatus();
    // "SIGINT", "SIGTERM": for the line saying why the run ended.
    static std::string Name();
};

}  // namespace engine
