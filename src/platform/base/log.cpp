/*
 * Keeps a bounded history of log lines and passes each new one to the registered sinks. Storing,
 * sink registration and the readers share one mutex, while the sinks themselves are called after
 * it is released.
 */
#include "platform/base/log.h"

#include <algorithm>

namespace engine {

void Log::Write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        // One line enters per call, so removing one is enough: with a limit of 2, the third line
        // pushes out the first.
        if (lines_.size() > historyLines_) {
            lines_.pop_front();
            ++dropped_;
        }
        sinks.reserve(sinks_.size());
        for (auto& [id, sink] : sinks_) sinks.push_back(sink);
    }
    // Calling copies without the lock lets a sink log or remove itself without deadlock; a sink
    // removed meanwhile may still receive this line.
    for (auto& sink : sinks) sink(line);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(mutex_);
    int id = nextSinkId_++;
    sinks_.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

std::vector<LogLine> Log::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

size_t Log::droppedLines() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

// Compares whole lines, not substrings, and only those still in the history.
bool Log::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text == text; });
}

bool Log::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace engine
