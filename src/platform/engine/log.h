#pragma once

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

class Log {
  public:
    using Sink = std::function<void(const LogLine&)>;

    void Write(LogLevel level, std::string_view text);
    void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

    int AddSink(Sink sink);
    void RemoveSink(int id);

    // Every line written so far, for tests and the scenario runner's `expect log`.
    std::vector<LogLine> Lines() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSinkId_ = 1;
};

const char* ToString(LogLevel level);

}  // namespace engine
