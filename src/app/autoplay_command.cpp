/*
 * Plays one level with the autopilot and turns the outcome into a line of text and an exit status.
 * The data folder is settled first, then a game host is made on it, its log is wired to the error
 * stream, the trace is attached if asked for, and only then does the game start and the autopilot
 * take over. The scratch folder and the mutex live outside the try block, so both outlast the host
 * that uses them.
 */
#include "app/autoplay_command.h"

#include <unistd.h>

#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "gameplay/autoplay_session.h"
#include "platform/automation/headless_run.h"
#include "platform/automation/trace_writer.h"
#include "platform/host/game_host.h"
#include "platform/host/stop_signals.h"

namespace {

// Without a data folder the run plays on one of its own, so that watching the autopilot never
// touches a player's progress.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stuntdrive-autoplay-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
        // pattern then holds the folder's real name.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error code a failed removal is dropped; an exception leaving a destructor would
        // end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

int RunAutoplayCommand(const AutoplayCommand& command, std::ostream& out, std::ostream& err) {
    std::unique_ptr<ScratchFolder> scratch;
    std::filesystem::path dataDir = command.dataDir;
    std::mutex errMutex;  // SDK stand-ins log from their own threads
    try {
        if (dataDir.empty()) {
            scratch = std::make_unique<ScratchFolder>();
            dataDir = scratch->path();
        }
        engine::GameHost host({dataDir, {}, command.seed, command.date});
        const auto writeError = [&err, &errMutex](const engine::LogLine& line) {
            if (line.level != engine::LogLevel::Error) return;
            std::lock_guard lock(errMutex);
            err << "[error] " << line.text << "\n";
        };
        // What went wrong while the host was made, a damaged store moved aside among them.
        for (const engine::LogLine& line : host.engine().log().Lines()) writeError(line);
        // Added after the lines so far are written out, so errors from the host's making come
        // before later ones.
        host.engine().log().AddSink(writeError);
        if (command.trace) {
            std::string error;
            if (!engine::AttachTraceFile(host.engine(), *command.trace, error)) {
                std::lock_guard lock(errMutex);
                err << "stuntdrive: " << error << "\n";
                return engine::kRunUsage;
            }
        }
        if (!host.Start()) {
            std::lock_guard lock(errMutex);
            err << "stuntdrive: the game's first scene could not be loaded\n";
            return engine::kRunFailed;
        }
        AutoplayOptions options;
        options.level = command.level;
        options.car = command.car;
        options.mode = command.mode;
        const AutoplayResult result = RunAutoplay(host, options);
        // Asked before the result is printed, because a run cut short says nothing about the
        // level.
        if (engine::StopSignals::Received()) {
            std::lock_guard lock(errMutex);
            err << "stuntdrive: stopped by " << engine::StopSignals::Name() << "\n";
            return engine::StopSignals::ExitStatus();
        }
        out << FormatAutoplayResult(result) << "\n";
        out.flush();
        if (!result.problem.empty()) {
            std::lock_guard lock(errMutex);
            err << "stuntdrive: " << result.problem << "\n";
        }
        // Only completion decides the status; a problem text alone does not turn a completed run
        // into a failure.
        return result.completed ? engine::kRunPassed : engine::kRunFailed;
    } catch (const std::exception& e) {
        std::lock_guard lock(errMutex);
        err << "stuntdrive: the autoplay run stopped with an error: " << e.what() << "\n";
        return engine::kRunFailed;
    }
}
