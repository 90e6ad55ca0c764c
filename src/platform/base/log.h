#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Two channels reach people: the debug log (the game's own plain lines) and the engine log
// (info and error lines of the engine layer and the SDK stand-ins). Both may be written from
// any thread; sinks are called on the writing thread, outside the lock.
enum class LogLevel { Debug, Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The history is bounded: a session played for hours keeps its last kHistoryLines lines (sinks
// such as the console and log files still see every one).
class Log {
  public:
    using Sink = std::function<void(const LogLine&)>;
    static constexpr size_t kHistoryLines = 10000;

    Log() = default;
    explicit Log(size_t historyLines) : historyLines_(historyLines == 0 ? 1 : historyLines) {}

    void Write(LogLevel level, std::string_view text);
    void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

    int AddSink(Sink sink);
    void RemoveSink(int id);

    // The lines of the history, oldest first, for tests and the scenario runner's `expect log`.
    std::vector<LogLine> Lines() const;
    // Lines that fell out of the history.
    size_t droppedLines() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;

  private:
    mutable std::mutex mutex_;
    size_t historyLines_ = kHistoryLines;
    std::deque<LogLine> lines_;
    size_t dropped_ = 0;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSinkId_ = 1;
};

const char* ToString(LogLevel level);

}  // namespace engine
