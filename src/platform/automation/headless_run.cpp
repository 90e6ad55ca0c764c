/*
 * Runs the game without a window and turns the outcome into an exit code. The script is parsed
 * first, then the host is built, and the log sink, quality pin, trace file, link handler and
 * optional front-end are attached before the first scene loads. After that either the script
 * runner advances the game or a plain loop does, until a frame limit, a quit request, a stop
 * signal or a finished picture ends it. Usage errors return before the game starts, and later
 * failures are reported through the shared line writer.
 */
#include "platform/automation/headless_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/automation/script_runner.h"
#include "platform/automation/trace_writer.h"
#include "platform/engine/frame_capture.h"
#include "platform/host/game_host.h"
#include "platform/host/stop_signals.h"

namespace engine {

namespace {

// Log lines arrive from SDK threads too; each reaches the stream whole.
class LineWriter {
  public:
    explicit LineWriter(std::ostream& out) : out_(out) {}
    void Write(const std::string& text) {
        std::lock_guard lock(mutex_);
        out_ << text;
        // Text that already ends in a newline is left as it is, so no blank line follows it; empty
        // text still produces one line.
        if (text.empty() || text.back() != '\n') out_ << '\n';
        out_.flush();
    }
    void Write(const LogLine& line) {
        Write(std::string("[") + ToString(line.level) + "] " + line.text);
    }

  private:
    std::ostream& out_;
    std::mutex mutex_;
};

bool ReadScript(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    // On Linux a folder can be opened as a file and fails only when read, so it is told apart
    // first. The error_code overload does not throw for a missing file, which then fails at the
    // open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = "it is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = "a read failed";
        return false;
    }
    text = content.str();
    return true;
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    // The whole script is read and checked before the game starts, so a typo on the last line
    // costs nothing.
    Script script;
    if (options.script) {
        std::string text, error;
        if (!ReadScript(*options.script, text, error)) {
            err << "stuntdrive: cannot read the script " << options.script->string() << ": "
                << error << "\n";
            return kRunUsage;
        }
        script = ParseScript(text, options.script->string());
        if (!script.errors.empty()) {
            // Each syntax error is listed before the run is refused, so one attempt shows them
            // all.
            for (const ScriptSyntaxError& e : script.errors)
                err << script.file << ":" << e.line << ": " << e.message << "\n";
            return kRunUsage;
        }
    }

    // Declared before the host: the engine may still log while it shuts down.
    LineWriter errLines(err);
    std::unique_ptr<GameHost> host;
    try {
        host = std::make_unique<GameHost>(
            GameHost::Options{options.dataDir, {}, options.seed, options.date});
    } catch (const std::exception& e) {
        err << "stuntdrive: cannot start with the data folder "
            << (options.dataDir.empty() ? GameHost::DefaultDataDir() : options.dataDir).string()
            << ": " << e.what() << "\n";
        return kRunUsage;
    }
    Engine& engine = host->engine();
    // Lines logged while the host was being built came before the sink existed, so they are copied
    // out first and the sink takes the later ones.
    for (const LogLine& line : engine.log().Lines()) errLines.Write(line);
    engine.log().AddSink([&errLines](const LogLine& line) { errLines.Write(line); });
    if (options.quality) host->PinQualityLevel(*options.quality);

    if (options.trace) {
        std::string error;
        if (!AttachTraceFile(engine, *options.trace, error)) {
            err << "stuntdrive: " << error << "\n";
            return kRunUsage;
        }
    }

    // A run without a window never starts a browser; the link it would open is written down.
    Engine* running = &engine;
    engine.device().SetUrlOpener([running](const std::string& url) {
        running->log().Info("Link not opened in a headless run: " + url);
        return true;
    });

    bool scriptTakesPictures = false;
    // The front-end has to be attached before Start(), so the script is searched for screenshot
    // commands in advance.
    for (const ScriptCommand& c : script.commands)
        scriptTakesPictures = scriptTakesPictures || c.kind == CommandKind::Screenshot;
    if ((options.screenshot || scriptTakesPictures) && options.attachFrontend) {
        try {
            options.attachFrontend(*host);
        } catch (const std::exception& e) {
            err << "stuntdrive: cannot draw pictures: " << e.what() << "\n";
            return kRunFailed;
        }
    }
    // Dereferences options.screenshot, so it may be called only when that option is set. The
    // preset error text is what gets reported when no FrameCapture service exists.
    const auto takePicture = [&]() {
        FrameCapture* capture = engine.service<FrameCapture>();
        std::string error = "this run draws nothing (no front-end)";
        if (capture && capture->CaptureFrame(*options.screenshot, error)) return true;
        errLines.Write("stuntdrive: no screenshot " + options.screenshot->string() + ": " + error);
        return false;
    };

    if (!host->Start()) {
        errLines.Write(
            "stuntdrive: the game's first scene could not be loaded (see the log above)");
        return kRunFailed;
    }

    // An exception from the script, a frame or a capture ends as a logged line and kRunFailed
    // instead of leaving this function.
    try {
        if (options.script) {
            ScriptRunner runner(engine, out);
            runner.SetFrameTime(options.frameTime);
            if (auto failure = runner.Run(script)) {
                errLines.Write(FormatFailure(script.file, *failure));
                // A stop signal takes precedence over the script's failure, so the exit status
                // then tells of the signal.
                return StopSignals::Received() ? StopSignals::ExitStatus() : kRunFailed;
            }
            if (options.screenshot && !takePicture()) return kRunFailed;
            return kRunPassed;
        }
        long long frames = -1;  // run until the game quits
        if (options.seconds) frames = FramesCovering(*options.seconds, options.frameTime);
        bool pictureTaken = false;
        // A negative count means no limit; in both modes a quit request ends the loop before the
        // next frame.
        for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
            host->Frame(options.frameTime);
            if (StopSignals::Received()) {
                errLines.Write("stuntdrive: stopped by " + StopSignals::Name());
                return StopSignals::ExitStatus();
            }
            // Added-up frame times can land a hair under the target, for instance 0.9999999999
            // after 60 frames of 1/60 s. The 1e-9 keeps the picture from slipping to the next
            // frame.
            if (options.screenshot && !pictureTaken &&
                engine.clocks().realtimeSinceStartup() + 1e-9 >= options.screenshotAt) {
                if (!takePicture()) return kRunFailed;
                pictureTaken = true;
                // With `seconds` set the game runs on after the picture, and pictureTaken prevents
                // a second one.
                if (!options.seconds) break;
            }
        }
    } catch (const std::exception& e) {
        errLines.Write(std::string("stuntdrive: the game stopped with an error: ") + e.what());
        return kRunFailed;
    }
    return kRunPassed;
}

}  // namespace engine
