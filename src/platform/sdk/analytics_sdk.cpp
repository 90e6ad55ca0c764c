#include "platform/sdk/analytics_sdk.h"
#include "platform/config/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

namespace {

constexpr const char* kAvailableSetting = "/analytics/available";

// The check whose callback is running on this thread, so that waiting for it from inside
// its own callback returns instead of joining itself. Compared, never dereferenced.
thread_local const DependencyCheck::State* runningCheck = nullptr;

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// Opens the events file for appending, creating it. Returns the descriptor or -1 with errno.
int OpenForAppend(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// Appends `bytes` in as few writes as the system allows; with O_APPEND one write of a short
// line lands whole, so a reader never sees half a line from us. Returns "" or the reason.
std::string AppendBytes(const std::filesystem::path& file, const std::string& bytes) {
    if (file.empty()) return "the engine has no data folder";
    const int fd = OpenForAppend(file);
    if (fd < 0) return ErrnoText(errno);
    std::string error;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && error.empty()) error = ErrnoText(errno);
    return error;
}

DependencyStatus CheckEventsFile(const std::filesystem::path& file, Log& log) {
    if (file.empty()) {
        log.Info("analytics: the engine has no data folder; events cannot be kept");
        return DependencyStatus::UnavailableMissing;
    }
    const int fd = OpenForAppend(file);
    if (fd < 0) {
        log.Info("analytics: cannot open " + file.string() + " for appending: " + ErrnoText(errno));
        return DependencyStatus::UnavailablePermission;
    }
    ::close(fd);
    return DependencyStatus::Available;
}

}  // namespace

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

// ---------------------------------------------------------------- the check handle

// Holds the worker's answer back until the main thread is ready for it: the callback then runs
// while the main thread waits at a point of its own frame, never at whatever moment the worker
// happens to finish, so a run's log and trace come out the same every time.
struct AnswerGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    void WaitOpen() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
};

struct DependencyCheck::State {
    std::mutex joinMutex;
    std::thread worker;
    // Shared with the worker, which sets it after its callback, when this state may be gone.
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<AnswerGate> gate = std::make_shared<AnswerGate>();
    std::uint64_t answerFrame = 0;  // the main thread waits for the answer from this frame on

    void Join() {
        if (runningCheck == this) return;
        gate->Open();
        std::lock_guard lock(joinMutex);
        if (worker.joinable()) worker.join();
    }

    ~State() {
        gate->Open();
        // Only reached on the worker itself when its callback let go of the last handle; the
        // thread is about to end then, and cannot join itself.
        if (worker.joinable()) {
            if (worker.get_id() == std::this_thread::get_id())
                worker.detach();
            else
                worker.join();
        }
    }
};

DependencyCheck::~DependencyCheck() {
    Wait();
}

DependencyCheck& DependencyCheck::operator=(DependencyCheck&& other) noexcept {
    if (this != &other) {
        Wait();
        state_ = std::move(other.state_);
    }
    return *this;
}

void DependencyCheck::Wait() {
    if (state_) state_->Join();
}

bool DependencyCheck::finished() const {
    return !state_ || state_->finished->load();
}

// ---------------------------------------------------------------- the service

AnalyticsSdk::AnalyticsSdk(Engine& engine) : engine_(engine) {
    if (!engine.options().dataDir.empty())
        eventsFile_ = engine.options().dataDir / "analytics.jsonl";
}

AnalyticsSdk::~AnalyticsSdk() {
    Shutdown();
}

DependencyCheck AnalyticsSdk::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> done) {
    // The settings belong to the main thread; decide what they say before handing off.
    std::optional<DependencyStatus> decided;
    try {
        const nlohmann::json::json_pointer pointer(kAvailableSetting);
        const nlohmann::json& data = engine_.settings().data();
        if (data.contains(pointer)) {
            const nlohmann::json& value = data.at(pointer);
            if (!value.is_boolean()) {
                engine_.log().Error(std::string("analytics: setting ") + kAvailableSetting +
                                    " must be true or false, found " + value.dump());
                decided = DependencyStatus::UnavailableInvalid;
            } else if (!value.get<bool>()) {
                decided = DependencyStatus::UnavailableDisabled;
            }
        }
    } catch (const std::exception& e) {
        engine_.log().Error(std::string("analytics: cannot read setting ") + kAvailableSetting +
                            ": " + e.what());
        decided = DependencyStatus::UnavailableInvalid;
    }

    // Finished checks are joined here, so a long session does not collect dead threads.
    std::vector<std::shared_ptr<DependencyCheck::State>> finishedChecks;
    {
        std::lock_guard lock(checksMutex_);
        auto split = std::stable_partition(checks_.begin(), checks_.end(),
                                           [](const auto& s) { return !s->finished->load(); });
        finishedChecks.assign(std::make_move_iterator(split),
                              std::make_move_iterator(checks_.end()));
        checks_.erase(split, checks_.end());
    }
    for (auto& s : finishedChecks) s->Join();

    auto state = std::make_shared<DependencyCheck::State>();
    state->answerFrame =
        engine_.frameCount() + static_cast<std::uint64_t>(std::max(
                                   1, engine_.settings().Get("/analytics/answerFrames", 2)));
    // Held, the answer waits for its frame: the game's runs repeat to the byte. Not held, it
    // comes whenever the worker is done, as a device's would.
    if (!engine_.settings().Get("/analytics/holdAnswers", false)) state->gate->Open();
    Log& log = engine_.log();
    try {
        state->worker =
            std::thread([done = std::move(done), finished = state->finished, identity = state.get(),
                         gate = state->gate, file = eventsFile_, decided, &log]() mutable {
                const DependencyStatus status = decided ? *decided : CheckEventsFile(file, log);
                gate->WaitOpen();
                runningCheck = identity;
                try {
                    if (done) done(status);
                } catch (const std::exception& e) {
                    log.Error(std::string("analytics: dependency callback failed: ") + e.what());
                } catch (...) {
                    log.Error("analytics: dependency callback failed");
                }
                runningCheck = nullptr;
                finished->store(true);
            });
    } catch (const std::system_error& e) {
        // No thread to be had: answer at once rather than never.
        log.Error(std::string("analytics: cannot start the dependency check: ") + e.what());
        state->finished->store(true);
        if (done) done(DependencyStatus::UnavailableOther);
        return DependencyCheck(std::move(state));
    }
    {
        std::lock_guard lock(checksMutex_);
        checks_.push_back(state);
    }
    return DependencyCheck(std::move(state));
}

void AnalyticsSdk::LogEvent(const std::string& name) {
    if (!collectionEnabled_) return;

    const Clocks& clocks = engine_.clocks();
    nlohmann::ordered_json line;
    line["event"] = name;
    line["frame"] = clocks.frameCount();
    line["time"] = clocks.frameTime();
    line["realtime"] = clocks.realtimeSinceStartup();
    // A name that is not UTF-8 is written with replacement characters instead of failing.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    std::string error;
    {
        std::lock_guard lock(eventsMutex_);
        events_.push_back(name);
        error = AppendBytes(eventsFile_, text);
    }
    if (!error.empty())
        engine_.log().Error(
            "analytics: cannot write event '" + name + "' to " +
            (eventsFile_.empty() ? std::string("analytics.jsonl") : eventsFile_.string()) + ": " +
            error);
    if (engine_.trace().active()) engine_.trace().Emit("analytics", {{"event", name}});
}

std::vector<std::string> AnalyticsSdk::events() const {
    std::lock_guard lock(eventsMutex_);
    return events_;
}

bool AnalyticsSdk::HasEvent(const std::string& name) const {
    std::lock_guard lock(eventsMutex_);
    return std::find(events_.begin(), events_.end(), name) != events_.end();
}

void AnalyticsSdk::BetweenFrames() {
    std::vector<std::shared_ptr<DependencyCheck::State>> due;
    {
        std::lock_guard lock(checksMutex_);
        for (const auto& s : checks_)
            if (!s->finished->load() && engine_.frameCount() >= s->answerFrame) due.push_back(s);
    }
    for (auto& s : due) s->Join();
}

void AnalyticsSdk::Shutdown() {
    // Joined outside the lock: a callback may itself start another check.
    for (;;) {
        std::vector<std::shared_ptr<DependencyCheck::State>> running;
        {
            std::lock_guard lock(checksMutex_);
            running.swap(checks_);
        }
        if (running.empty()) return;
        for (auto& s : running) s->Join();
    }
}

}  // namespace engine
