/*
 * Runs a level by stepping the host frame by frame, puts an autopilot on the play controller once
 * there is one, and copies its figures into a result. The loop ends on an outcome, a quit request
 * or the frame limit.
 */
#include "gameplay/autoplay_session.h"

#include <cmath>
#include <cstdio>

#include "core/store_keys.h"
#include "gameplay/autopilot.h"
#include "gameplay/level_start.h"
#include "gameplay/vro_play_ui.h"
#include "platform/host/game_host.h"
#include "platform/store/progress_store.h"

AutoplayResult RunAutoplay(engine::GameHost& host, const AutoplayOptions& options) {
    engine::Engine& engine = host.engine();
    AutoplayResult result;
    result.level = options.level;
    StartLevel(engine, options.level, options.car, options.mode);
    // Read back from the store, so the result names the car even when the options left it open.
    result.car = engine.store().GetInt(keys::MMum);

    engine::Ref<Autopilot> pilot;
    // The limit is a number of frames, not a clock reading: 900 s at 1/60 s gives 54000 frames.
    const long long frames = std::llround(options.maxSeconds / options.frameTime);
    bool ended = false;
    for (long long i = 0; i < frames && !ended && !engine.quitRequested(); ++i) {
        host.Frame(options.frameTime);
        if (!pilot) {
            // A scene load builds a new controller; the autopilot rides on it.
            VRO_PlayUI* ui = VRO_PlayUI::inst.get();
            // Frames spent waiting for the controller use up the limit too.
            if (!ui) continue;
            pilot = &ui->gameObject().AddComponent<Autopilot>();
        }
        ended = pilot->outcome() != Autopilot::Outcome::Driving;
    }
    // A run cut short still reports its time, hits and falls so far; with no pilot they stay at
    // zero.
    if (Autopilot* p = pilot.get()) {
        result.completed = p->outcome() == Autopilot::Outcome::Completed;
        result.time = p->time();
        result.hits = p->hits();
        result.falls = p->falls();
    }
    if (ended) return result;
    result.problem = engine.quitRequested()
                         ? "the game quit before the level ended"
                         : "the level did not end within " +
                               std::to_string(std::lround(options.maxSeconds)) + " s";
    return result;
}

// A run without an outcome also prints "failed"; its reason is only in problem. snprintf cuts the
// text to fit the buffer.
std::string FormatAutoplayResult(const AutoplayResult& r) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "level %d car %d %s time %.2f hits %d falls %d", r.level,
                  r.car, r.completed ? "completed" : "failed", r.time, r.hits, r.falls);
    return buffer;
}
