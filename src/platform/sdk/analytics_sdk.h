#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace engine {

// What the analytics dependency check found, as the mobile SDK reports it.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

const char* ToString(DependencyStatus status);

// The running dependency check. Its owner keeps it as a member: destroying it (or calling
// Wait) blocks until the check's callback has returned, so a callback never reaches an owner
// that is already gone. An empty handle (default-constructed or moved from) waits for nothing.
class DependencyCheck {
  public:
    DependencyCheck() = default;
    ~DependencyCheck();
    DependencyCheck(DependencyCheck&&) noexcept = default;
    DependencyCheck& operator=(DependencyCheck&& other) noexcept;
    DependencyCheck(const DependencyCheck&) = delete;
    DependencyCheck& operator=(const DependencyCheck&) = delete;

    // Blocks until the callback has returned. Called from inside that callback it returns at
    // once instead of waiting for itself.
    void Wait();
    // True once the callback has returned, and for an empty handle.
    bool finished() const;
    bool empty() const { return !state_; }

    struct State;

  private:
    friend class AnalyticsSdk;
    explicit DependencyCheck(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// Local stand-in for the mobile analytics SDK. Events go to <data-dir>/analytics.jsonl, one
// JSON object a line, and to an in-memory list that the scenario runner's `expect event` reads.
//
// Settings: "/analytics/available" (bool, default true) makes the dependency check fail with
// UnavailableDisabled when false; any value other than true or false is reported as an
// engine-log error and the check answers UnavailableInvalid, so a broken setting never turns
// collection on by accident.
class AnalyticsSdk final : public EngineService {
  public:
    explicit AnalyticsSdk(Engine& engine);
    ~AnalyticsSdk() override;

    // Checks on a thread of its own and calls `done` on that thread. The settings are read
    // here, on the caller's (main) thread; the worker only tries the events file. Answers:
    // Available; UnavailableDisabled (switched off in the settings); UnavailableInvalid (the
    // setting is not a bool); UnavailableMissing (the engine has no data folder, so there is
    // nowhere to keep events); UnavailablePermission (the events file cannot be opened for
    // appending).
    [[nodiscard]] DependencyCheck CheckAndFixDependenciesAsync(
        std::function<void(DependencyStatus)> done);

    // Collection starts switched off: nothing is recorded before the game has seen its
    // dependencies resolved and turned it on. Thread-safe.
    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool collectionEnabled() const { return collectionEnabled_; }

    // Main thread (it stamps the line with the frame clocks). With collection switched off the
    // call records nothing at all: no line, no list entry, no trace. Otherwise it appends
    //   {"event": name, "frame": N, "time": scaled seconds, "realtime": real seconds}
    // as one whole line, records the name and emits trace "analytics". A line that cannot be
    // written costs one engine-log error per event; the name is still recorded in memory.
    void LogEvent(const std::string& name);

    // Every name recorded since the start, in order. Thread-safe.
    std::vector<std::string> events() const;
    bool HasEvent(const std::string& name) const;

    // <data-dir>/analytics.jsonl, or empty when the engine has no data folder.
    const std::filesystem::path& eventsFile() const { return eventsFile_; }

    // A check answers on its own thread, and never later than "/analytics/answerFrames"
    // (default 2) frames after it was asked: the main thread waits for it then. With
    // "/analytics/holdAnswers" (the game's setting) the answer is held until then, between
    // frames, while the main thread waits: it lands on the same frame every run, however fast
    // the frames or the worker are.
    void BetweenFrames() override;

    // Waits for every check still running, so no callback comes after the engine is gone.
    void Shutdown() override;

  private:
    Engine& engine_;
    std::filesystem::path eventsFile_;
    std::atomic<bool> collectionEnabled_{false};

    mutable std::mutex eventsMutex_;  // also keeps lines of concurrent callers whole
    std::vector<std::string> events_;

    std::mutex checksMutex_;
    std::vector<std::shared_ptr<DependencyCheck::State>> checks_;
};

}  // namespace engine
