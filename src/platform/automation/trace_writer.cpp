#include "platform/automation/trace_writer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/engine/engine.h"

namespace engine {

namespace {

struct ClockStamp {
    std::uint64_t frame = 0;
    double time = 0;
    double realtime = 0;
};

// Shared by the bus's sink and the engine service below, so neither outlives the file.
struct TraceFile {
    std::ofstream out;
    std::filesystem::path path;
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<std::uint64_t> frame{0};
    std::atomic<double> time{0};
    std::atomic<double> realtime{0};
    bool reportedFailure = false;

    void Publish(const Clocks& clocks) {
        frame = clocks.frameCount();
        time = clocks.time();
        realtime = clocks.realtimeSinceStartup();
    }

    // Called by the bus with its lock held, so lines never interleave.
    void Write(Engine& engine, std::string_view kind, const nlohmann::json& fields) {
        ClockStamp stamp;
        if (std::this_thread::get_id() == mainThread) {
            // The main thread owns the clocks; another thread reading them mid-frame would race.
            const Clocks& clocks = engine.clocks();
            stamp = {clocks.frameCount(), clocks.time(), clocks.realtimeSinceStartup()};
        } else {
            stamp = {frame.load(), time.load(), realtime.load()};
        }
        nlohmann::ordered_json line;
        line["frame"] = stamp.frame;
        line["time"] = stamp.time;
        line["realtime"] = stamp.realtime;
        line["kind"] = kind;
        if (fields.is_object()) {
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                // The stamp is the line's own; an event field of the same name keeps its value
                // under a name of its own.
                std::string key = it.key();
                while (line.contains(key)) key = "field_" + key;
                line[key] = it.value();
            }
        } else if (!fields.is_null()) {
            line["value"] = fields;
        }
        // Bytes that are not UTF-8 (a log line from anywhere) are replaced, not fatal.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out.flush();
        if (!out && !reportedFailure) {
            // Not through the engine log: that would come back here as a trace line.
            reportedFailure = true;
            std::cerr << "[error] the trace file " << path << " cannot be written; "
                      << "the rest of the trace is lost\n";
        }
    }
};

// Keeps the stamp of other threads' events current, once a frame on the main thread.
class TraceClockPublisher final : public EngineService {
  public:
    TraceClockPublisher(Engine& engine, std::shared_ptr<TraceFile> file)
        : engine_(engine), file_(std::move(file)) {}
    void BetweenFrames() override { file_->Publish(engine_.clocks()); }

  private:
    Engine& engine_;
    std::shared_ptr<TraceFile> file_;
};

}  // namespace

bool AttachTraceFile(Engine& engine, const std::filesystem::path& file, std::string& error) {
    auto trace = std::make_shared<TraceFile>();
    trace->path = file;
    trace->out.open(file, std::ios::out | std::ios::trunc);
    if (!trace->out) {
        error = "cannot create the trace file " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    trace->Publish(engine.clocks());
    // First, so that a run can be played again with `--seed`.
    trace->Write(engine, "seed", {{"seed", engine.random().seed()}});
    engine.AddService<TraceClockPublisher>(engine, trace);
    Engine* e = &engine;
    engine.trace().Subscribe([trace, e](std::string_view kind, const nlohmann::json& fields) {
        trace->Write(*e, kind, fields);
    });
    return true;
}

}  // namespace engine
