#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// The mobile ads SDK's timed work and the thread it runs on. A job runs once the SDK clock has
// reached its time. The clock is the engine's real time, handed in by the main thread once a
// frame, so a test stepping frames on the manual clock decides exactly when each job runs.
//
// Work happens in rounds that the main thread starts. A round runs, in time order (ties in the
// order queued), every job whose time has come that was queued before the round began; a job
// queued during a round waits for the next one, so a job that re-queues itself cannot hold a
// frame up. A round runs on the SDK thread while the main thread waits for it to end, which
// keeps headless runs repeatable, or on the main thread itself.
class MobileAdsTimedQueue {
  public:
    using Job = std::function<void()>;

    // Starts the SDK thread; without one (the system refused a thread), rounds run on the
    // thread that starts them.
    MobileAdsTimedQueue();
    // Stops the queue. Must not run on the SDK thread itself.
    ~MobileAdsTimedQueue();
    MobileAdsTimedQueue(const MobileAdsTimedQueue&) = delete;
    MobileAdsTimedQueue& operator=(const MobileAdsTimedQueue&) = delete;

    // Any thread. Dropped once the queue has stopped.
    void Schedule(double due, Job job);
    // Runs one round with the clock moved on to `now` (it never goes back).
    void RunRound(double now, bool onSdkThread);
    // The SDK clock: the time of the latest round.
    double clock() const;
    size_t pending() const;

    bool hasThread() const { return threadId_ != std::thread::id(); }
    std::thread::id threadId() const { return threadId_; }
    bool onSdkThread() const { return hasThread() && std::this_thread::get_id() == threadId_; }

    // Drops every job still waiting and ends the SDK thread, waiting for it unless it is the
    // caller (a job may stop the queue; its thread then ends after that job).
    void Stop();

  private:
    using Key = std::pair<double, std::uint64_t>;  // due, then the order queued

    void RunDueJobs(std::unique_lock<std::mutex>& lock);
    void ThreadLoop();

    mutable std::mutex mutex_;
    std::condition_variable roundStarted_;
    std::condition_variable roundEnded_;
    std::map<Key, Job> jobs_;    // queued before the running round
    std::vector<Job> incoming_;  // queued since, with their keys
    std::vector<Key> incomingKeys_;
    double clock_ = 0.0;
    std::uint64_t nextOrder_ = 0;
    bool roundOpen_ = false;
    bool stopping_ = false;
    std::thread thread_;
    std::thread::id threadId_;
};

}  // namespace engine
