// The game binary: the game in a window, or --headless at a fixed frame time, driven by a
// scenario script, the autopilot, or until it quits. Standard output carries only a script's
// `print` lines and the autopilot's result line, for tools that parse them.

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "app/autoplay_command.h"
#include "app/window_run.h"
#include "core/store_keys.h"
#include "gameplay/level_kinds.h"
#include "platform/automation/headless_run.h"
#include "platform/automation/script_parser.h"
#include "platform/engine/random.h"
#include "platform/host/game_host.h"
#include "platform/host/stop_signals.h"

namespace {

// The command list at the end comes from the script engine itself, so this text holds no second
// copy of it to keep in step.
std::string Footer() {
    return "Without --script the game runs from its first scene until it quits, or for --seconds\n"
           "of simulated real time. Exit status: 0 passed, 1 an expectation failed, 2 bad input,\n"
           "128 + N stopped by signal N (Ctrl-C, SIGTERM).\n"
           "With --autoplay: one line \"level N car C completed|failed time T hits H falls F\",\n"
           "exit status 0 completed, 1 failed.\n"
           "Without --headless the game opens a window: arrows or WASD drive, space is the\n"
           "handbrake, shift the boost, Escape the back key, F11 full screen, F3 frame times.\n"
           "\nScript commands (one a line, # starts a comment; see docs/automation.md):\n" +
           engine::ScriptCommandHelp();
}

}  // namespace

// Declares the options, parses them, checks their values and combinations, then hands over to
// exactly one runner: the autopilot, the window or the headless run. The refusals here return
// before any of the three is called, so a mistyped command creates no game host.
int main(int argc, char** argv) {
    CLI::App app{"stuntdrive: a stunt-driving game", "stuntdrive"};
    bool headless = false;
    std::string dataDir, script, trace, date;
    std::uint32_t seed = 0;
    double seconds = 0;

    app.add_flag("--headless", headless,
                 "run without a window, at a fixed frame time of 1/60 s of real time");
    // The option pointers are kept because a variable alone cannot say whether its option was
    // given. For instance, car is 0 both without --car and with --car 0, while testing *carOption
    // tells the two apart.
    CLI::Option* dataDirOption =
        app.add_option("--data-dir", dataDir,
                       "folder for the progress store and analytics (default: " +
                           engine::GameHost::DefaultDataDir().string() + ")")
            ->type_name("DIR");
    CLI::Option* scriptOption =
        app.add_option("--script", script, "run a scenario script and exit with its result")
            ->type_name("FILE");
    CLI::Option* traceOption =
        app.add_option("--trace", trace,
                       "write what happens as JSON lines to FILE (the first says the seed)")
            ->type_name("FILE");
    CLI::Option* seedOption =
        app.add_option("--seed", seed,
                       "seed of the game's random source (default: a fresh one every launch)")
            ->type_name("N");
    CLI::Option* dateOption =
        app.add_option("--date", date, "the device's local date")->type_name("YYYY-MM-DD");
    bool autoplay = false;
    int level = 0, car = 0;
    app.add_flag("--autoplay", autoplay,
                 "let the autopilot play --level and print one line with the result");
    CLI::Option* levelOption =
        app.add_option(
               "--level", level,
               "the level, 0 to 19: the autopilot's with --autoplay; in a window, start in it")
            ->type_name("N");
    CLI::Option* carOption =
        app.add_option("--car", car, "with --level: the car, 0 to 11 (default: the stored one)")
            ->type_name("C");
    int mode = 0;
    CLI::Option* modeOption =
        app.add_option("--mode", mode,
                       "with --level: the mode, 0 to 2 (green hills, city, desert; default: the "
                       "stored one)")
            ->type_name("M");
    CLI::Option* secondsOption =
        app.add_option("--seconds", seconds, "without a script: stop after S seconds")
            ->type_name("S");
    int quality = 0;
    CLI::Option* qualityOption =
        app.add_option("--quality", quality,
                       "graphics quality level, 0 (fastest) to 3 (best picture); default: the "
                       "game chooses from the device")
            ->type_name("N");
    std::string screenshot;
    double screenshotAt = 0.0;
    CLI::Option* screenshotOption =
        app.add_option("--screenshot", screenshot,
                       "write a PNG of the game to FILE (headless: then stop, unless --seconds)")
            ->type_name("FILE");
    CLI::Option* screenshotAtOption =
        app.add_option("--screenshot-at", screenshotAt,
                       "take the --screenshot after S seconds of real time (default 0)")
            ->type_name("S");
    app.set_version_flag("--version", std::string("stuntdrive ") + STUNTDRIVE_VERSION);
    app.footer(Footer());

    // CLI11 reports --help and --version by throwing too. Success derives from ParseError, so its
    // handler has to come first or a plain --help would end as bad input.
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help, --version
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; the library's own exit code is dropped in favour of
        // the one status used here for bad input.
        app.exit(e);
        return engine::kRunUsage;
    }

    // An empty name would quietly mean "none" or "the default", which is never what was meant.
    for (const CLI::Option* option :
         {dataDirOption, scriptOption, traceOption, dateOption, screenshotOption}) {
        // Catches a case like --trace "", perhaps from an unset shell variable. Later code relies
        // on this check: it tests these strings with empty() and takes empty to mean that the
        // option was not given.
        if (option->count() > 0 && option->as<std::string>().empty()) {
            std::cerr << "stuntdrive: " << option->get_name() << " needs a "
                      << option->get_type_name() << ", not an empty one\n";
            return engine::kRunUsage;
        }
    }
    // Written as !(seconds >= 0) rather than seconds < 0 because comparisons with NaN are false:
    // NaN would slip past the second form but is refused by the first.
    if (*secondsOption &&
        (!(seconds >= 0) || !std::isfinite(seconds) || seconds > engine::kLongestScriptSeconds)) {
        std::cerr << "stuntdrive: --seconds " << seconds << " must be from 0 to "
                  << engine::kLongestScriptSeconds << " (a day)\n";
        return engine::kRunUsage;
    }
    if (*levelOption && !IsPlayableLevel(level)) {
        std::cerr << "stuntdrive: --level must be from 0 to 19\n";
        return engine::kRunUsage;
    }
    if (*carOption && (car < 0 || car > keys::kLastCar)) {
        std::cerr << "stuntdrive: --car must be from 0 to " << keys::kLastCar << "\n";
        return engine::kRunUsage;
    }
    // The presence of the option is what counts, not its value, so --car 0 without --level is
    // refused just like --car 5.
    if (*carOption && !*levelOption) {
        std::cerr << "stuntdrive: --car goes with --level\n";
        return engine::kRunUsage;
    }
    if (*modeOption && (mode < 0 || mode > keys::kLastMode)) {
        std::cerr << "stuntdrive: --mode must be from 0 to " << keys::kLastMode << "\n";
        return engine::kRunUsage;
    }
    if (*modeOption && !*levelOption) {
        std::cerr << "stuntdrive: --mode goes with --level\n";
        return engine::kRunUsage;
    }
    std::optional<engine::LocalDate> localDate;
    if (!date.empty()) {
        localDate = engine::LocalDate::Parse(date);
        if (!localDate) {
            std::cerr << "stuntdrive: --date " << date
                      << " is not a date: expected YYYY-MM-DD, a real day\n";
            return engine::kRunUsage;
        }
    }
    // The same NaN-proof test as for --seconds, but with no upper limit beyond being finite.
    if (*screenshotAtOption && (!(screenshotAt >= 0) || !std::isfinite(screenshotAt))) {
        std::cerr << "stuntdrive: --screenshot-at " << screenshotAt << " must be 0 or more\n";
        return engine::kRunUsage;
    }
    if (*screenshotAtOption && screenshot.empty()) {
        std::cerr << "stuntdrive: --screenshot-at goes with --screenshot\n";
        return engine::kRunUsage;
    }
    // Every launch plays differently unless told otherwise; the trace keeps the seed for replays.
    const std::uint32_t runSeed =
        engine::ChooseSeed(*seedOption ? std::optional<std::uint32_t>(seed) : std::nullopt);
    // Before anything starts SDL, so that Ctrl-C and `timeout` stop every kind of run.
    engine::StopSignals::Catch();

    // Comes before the headless and window branches and returns in every case, so --autoplay takes
    // this path with or without --headless, and the code below can assume it is off.
    if (autoplay) {
        // Without this check a forgotten --level would quietly play level 0, the variable's
        // starting value and a valid level.
        if (!*levelOption) {
            std::cerr << "stuntdrive: --autoplay needs --level from 0 to 19\n";
            return engine::kRunUsage;
        }
        if (!script.empty() || *secondsOption) {
            std::cerr << "stuntdrive: --autoplay takes neither --script nor --seconds\n";
            return engine::kRunUsage;
        }
        if (!screenshot.empty()) {
            std::cerr << "stuntdrive: --autoplay takes no --screenshot (a script can drive and "
                         "take pictures)\n";
            return engine::kRunUsage;
        }
        AutoplayCommand command;
        command.level = level;
        // Copied only when given. An empty optional leaves the choice to the stored car or mode,
        // whereas copying the plain 0 would force the first one.
        if (*carOption) command.car = car;
        if (*modeOption) command.mode = mode;
        // An empty folder name has its own meaning here: the autopilot then plays in a temporary
        // folder, while a window run given the same empty name uses the player's data folder.
        command.dataDir = dataDir;
        command.seed = runSeed;
        command.date = localDate;
        if (!trace.empty()) command.trace = trace;
        return RunAutoplayCommand(command, std::cout, std::cerr);
    }
    // Since --car and --mode were refused above without --level, this one test keeps all three out
    // of a plain headless run, whose options have no place filled for them.
    if (*levelOption && headless) {
        std::cerr << "stuntdrive: headless, --level goes with --autoplay (or store level_number "
                     "in a script)\n";
        return engine::kRunUsage;
    }

    // Filled once for both remaining kinds of run. The window branch copies what it needs from it,
    // so an option meant for both belongs here and in that copy as well.
    engine::HeadlessOptions options;
    options.dataDir = dataDir;
    if (!screenshot.empty()) options.screenshot = screenshot;
    options.screenshotAt = screenshotAt;
    // Hands over the function itself without calling it, so no hidden window is made at this
    // point.
    options.attachFrontend = AttachOffscreenFrontend;
    if (!script.empty()) options.script = script;
    if (!trace.empty()) options.trace = trace;
    options.seed = runSeed;
    options.date = localDate;
    if (*qualityOption) options.quality = quality;
    if (*secondsOption) {
        // Only a warning: the run goes on and the value is still passed along. With --autoplay the
        // same option is an error instead.
        if (options.script) std::cerr << "stuntdrive: --seconds is ignored with --script\n";
        options.seconds = seconds;
    }
    if (!headless) {
        // Scripts are tied to --headless, so --script alone ends here as bad input and does not
        // fall back to a headless run.
        if (options.script) {
            std::cerr << "stuntdrive: --script runs --headless\n";
            return engine::kRunUsage;
        }
        WindowRunOptions window;
        window.dataDir = options.dataDir;
        window.seed = options.seed;
        window.date = options.date;
        window.quality = options.quality;
        window.seconds = options.seconds;
        window.trace = options.trace;
        // Level, car and mode come straight from the parsed variables, because the shared options
        // do not carry them. Each stays empty unless given, and without a level the window run
        // starts from the first scene.
        if (*levelOption) window.level = level;
        if (*carOption) window.car = car;
        if (*modeOption) window.mode = mode;
        window.screenshot = options.screenshot;
        window.screenshotAt = options.screenshotAt;
        return RunWindow(window, std::cerr);
    }
    // Reached only with --headless and without --autoplay. The script's output and the error
    // messages get separate streams, and the runner's status becomes the program's exit status.
    return engine::RunHeadless(options, std::cout, std::cerr);
}
