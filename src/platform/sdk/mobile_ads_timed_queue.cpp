/*
 * Queued jobs wait in incoming_ until a round moves them into the map sorted by due time, and the
 * due ones then run one by one with the mutex released. For a round on the SDK thread, RunRound
 * sets roundOpen_ and sleeps until ThreadLoop clears it. Stop empties both containers and wakes
 * the thread so it can exit.
 */
#include "platform/sdk/mobile_ads_timed_queue.h"

#include <algorithm>
#include <system_error>

namespace engine {

namespace {
// Frame times add up in double: three frames of 0.1 s must reach a job due at 0.3 s.
constexpr double kClockSlack = 1e-9;
}  // namespace

MobileAdsTimedQueue::MobileAdsTimedQueue() {
    try {
        thread_ = std::thread([this] { ThreadLoop(); });
        threadId_ = thread_.get_id();
    } catch (const std::system_error&) {
        threadId_ = {};
    }
}

MobileAdsTimedQueue::~MobileAdsTimedQueue() {
    Stop();
}

void MobileAdsTimedQueue::Schedule(double due, Job job) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    incoming_.push_back(std::move(job));
    // Index i here belongs to incoming_[i]. The order number keeps keys unique, so two jobs due at
    // 2.0 both get into the map.
    incomingKeys_.emplace_back(due, nextOrder_++);
}

void MobileAdsTimedQueue::RunRound(double now, bool onSdkThread) {
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    clock_ = std::max(clock_, now);
    for (size_t i = 0; i < incoming_.size(); ++i)
        jobs_.emplace(incomingKeys_[i], std::move(incoming_[i]));
    incoming_.clear();
    incomingKeys_.clear();
    if (jobs_.empty() || jobs_.begin()->first.first > clock_ + kClockSlack) return;

    if (onSdkThread && hasThread()) {
        roundOpen_ = true;
        roundStarted_.notify_one();
        roundEnded_.wait(lock, [this] { return !roundOpen_; });
    } else {
        RunDueJobs(lock);
    }
}

void MobileAdsTimedQueue::RunDueJobs(std::unique_lock<std::mutex>& lock) {
    while (!stopping_ && !jobs_.empty() && jobs_.begin()->first.first <= clock_ + kClockSlack) {
        // Taken out of the map before unlocking, since the job or another thread may call Stop(),
        // which swaps jobs_ away.
        Job job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        lock.unlock();
        job();
        job = nullptr;  // what the job held goes before the lock is taken again
        lock.lock();
    }
}

void MobileAdsTimedQueue::ThreadLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        roundStarted_.wait(lock, [this] { return roundOpen_ || stopping_; });
        if (roundOpen_) {
            RunDueJobs(lock);
            roundOpen_ = false;
            roundEnded_.notify_all();
        }
        // Checked after the round is closed, or a RunRound still waiting would never wake.
        if (stopping_) return;
    }
}

double MobileAdsTimedQueue::clock() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

size_t MobileAdsTimedQueue::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + incoming_.size();
}

void MobileAdsTimedQueue::Stop() {
    // Declared outside the locked block so that dropped jobs are destroyed with the mutex free;
    // what they captured may call back into the queue.
    std::map<Key, Job> dropped;
    std::vector<Job> droppedIncoming;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
        droppedIncoming.swap(incoming_);
        incomingKeys_.clear();
    }
    roundStarted_.notify_all();
    if (thread_.joinable() && !onSdkThread()) thread_.join();
}

}  // namespace engine
