#include "app/window_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "gameplay/level_start.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/audio/sound_service.h"
#include "platform/automation/trace_writer.h"
#include "platform/config/settings.h"
#include "platform/host/game_host.h"
#include "platform/host/stop_signals.h"
#include "platform/render/window_frontend.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace {

// A frame after a stall (a dragged window, a debugger) must not make the game jump.
constexpr double kLongestFrame = 0.1;

}  // namespace

void AttachOffscreenFrontend(engine::GameHost& host) {
    // A window meant to be seen needs a display; pictures can be drawn without one.
    engine::Window::PreferOffscreenWithoutDisplay();
    engine::WindowFrontend::Attach(host.engine(), engine::WindowFrontend::Offscreen());
}

int RunWindow(const WindowRunOptions& options, std::ostream& err) {
    std::mutex errMutex;  // SDK stand-ins log from their own threads
    try {
        engine::GameHost host({options.dataDir, {}, options.seed, options.date});
        if (options.quality) host.PinQualityLevel(*options.quality);
        const auto writeLine = [&err, &errMutex](const engine::LogLine& line) {
            if (line.level == engine::LogLevel::Debug) return;
            std::lock_guard lock(errMutex);
            err << "[" << engine::ToString(line.level) << "] " << line.text << "\n";
        };
        // What the store said while it opened comes first, even when the window cannot open.
        for (const engine::LogLine& line : host.engine().log().Lines()) writeLine(line);
        host.engine().log().AddSink(writeLine);
        if (options.trace) {
            std::string error;
            if (!engine::AttachTraceFile(host.engine(), *options.trace, error)) {
                err << "stuntdrive: " << error << "\n";
                return 2;
            }
        }
        engine::WindowFrontend& frontend = engine::WindowFrontend::Attach(host.engine(), {});
        frontend.OpenLinksInBrowser();
        // Without a display SDL falls back to drawing where nobody sees it; unless that was
        // asked for, a player is better told.
        if (!std::getenv("SDL_VIDEODRIVER") && frontend.window().offscreen())
            throw std::runtime_error(
                "there is no display to open a window on (--headless runs without one)");
        // Sound only plays in a window: headless runs stay silent and need no device.
        auto& sound = host.engine().AddService<engine::SoundService>(host.engine());
        sound.AttachOutput(engine::SdlAudioDevice::Open(sound.mixer(), host.engine().log()));
        if (!host.Start()) {
            std::lock_guard lock(errMutex);
            err << "stuntdrive: the game's first scene could not be loaded\n";
            return 1;
        }
        engine::Engine& engine = host.engine();
        // In the window the player closes a full-screen ad and answers the consent form, as on
        // a phone.
        if (auto* ads = engine.service<engine::MobileAdsSdk>()) ads->SetClosesByItself(false);
        engine.settings().Merge({{"consent", {{"playerChoice", "wait"}}}});
        if (options.level) StartLevel(engine, *options.level, options.car, options.mode);
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        bool pictureTaken = false;
        while (!engine.quitRequested() && frontend.PumpEvents()) {
            const auto now = Clock::now();
            const double dt =
                std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kLongestFrame);
            last = now;
            host.Frame(dt);  // draws and presents; vsync paces the loop
            const double realtime = engine.clocks().realtimeSinceStartup();
            if (options.screenshot && !pictureTaken && realtime >= options.screenshotAt) {
                std::string error;
                if (!frontend.CaptureFrame(*options.screenshot, error)) {
                    std::lock_guard lock(errMutex);
                    err << "stuntdrive: no screenshot " << options.screenshot->string() << ": "
                        << error << "\n";
                    return 1;
                }
                pictureTaken = true;
            }
            if (options.seconds && realtime >= *options.seconds) break;
        }
        if (engine::StopSignals::Received()) {
            std::lock_guard lock(errMutex);
            err << "stuntdrive: stopped by " << engine::StopSignals::Name() << "\n";
            return engine::StopSignals::ExitStatus();
        }
        return 0;
    } catch (const std::exception& e) {
        std::lock_guard lock(errMutex);
        err << "stuntdrive: " << e.what() << "\n";
        return 1;
    }
}
