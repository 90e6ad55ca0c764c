// The progress store killed mid-write, trial after trial, on one data folder: a child process
// writes through the store as fast as it can, single writes, batches and syncs mixed, and says
// after each returned call how far it got through shared memory (a pipe would block it once
// full). The parent kills it with SIGKILL at a random point, then checks the file as the next
// start of the game would find it: SQLite's integrity check passes, the store opens without an
// error or a kept copy, and it holds every reported write with its value, and of the one call
// the kill may have cut short either all of its writes or none.
//
//   progress_store_kill_test [--trials N] [--seed S] [--dir DIR]
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/progress_store.h"

namespace {

namespace fs = std::filesystem;
using engine::StoreValue;

using State = std::map<std::string, StoreValue>;

struct Op {
    enum Kind { Write, Batch, Sync } kind = Write;
    std::vector<std::pair<std::string, StoreValue>> writes;
};

struct Shared {
    std::atomic<int> opsDone{0};
};

constexpr int kKeys = 40;

StoreValue RandomValue(std::mt19937& rng, int trial, int index) {
    switch (rng() % 4) {
        case 0:
            return StoreValue(trial * 10000 + index);
        case 1:
            return StoreValue(static_cast<float>(trial) + static_cast<float>(index) / 4096.0f);
        case 2: {
            // Now and then longer than a page, so a write spills onto overflow pages.
            const size_t length = rng() % 8 == 0 ? 3000 + rng() % 6000 : rng() % 40;
            std::string text = "t" + std::to_string(trial) + "-" + std::to_string(index) + "-";
            text.resize(text.size() + length, static_cast<char>('a' + index % 26));
            return StoreValue(text);
        }
        default:
            return StoreValue(-(trial * 10000 + index));
    }
}

// Both processes draw the same calls from the trial's seed.
std::vector<Op> PlanTrial(unsigned seed, int trial, int count) {
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(trial));
    std::vector<Op> ops;
    int index = 0;
    for (int i = 0; i < count; ++i) {
        Op op;
        const unsigned roll = rng() % 100;
        op.kind = roll < 2 ? Op::Sync : roll < 12 ? Op::Batch : Op::Write;
        const int writes = op.kind == Op::Batch   ? 2 + static_cast<int>(rng() % 4)
                           : op.kind == Op::Write ? 1
                                                  : 0;
        for (int w = 0; w < writes; ++w) {
            std::string key = "k" + std::to_string(rng() % kKeys);
            op.writes.emplace_back(std::move(key), RandomValue(rng, trial, index++));
        }
        ops.push_back(std::move(op));
    }
    return ops;
}

[[noreturn]] void RunChild(const fs::path& dir, const std::vector<Op>& ops, Shared& shared) {
    try {
        engine::Log log;
        auto store = engine::ProgressStore::Open(dir, log);
        for (size_t i = 0; i < ops.size(); ++i) {
            const Op& op = ops[i];
            if (op.kind == Op::Sync) {
                store->Sync();
            } else if (op.kind == Op::Batch) {
                engine::ProgressStore::Batch batch(*store);
                for (const auto& [key, value] : op.writes) store->Set(key, value);
            } else {
                store->Set(op.writes[0].first, op.writes[0].second);
            }
            shared.opsDone.store(static_cast<int>(i + 1), std::memory_order_release);
        }
        // Waits for the kill: a clean close would checkpoint and prove nothing.
        for (;;) pause();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
    }
    _exit(2);
}

std::string Describe(const std::optional<StoreValue>& value) {
    if (!value) return "<absent>";
    std::string text = engine::FormatStoreValue(*value);
    if (text.size() > 60) text = text.substr(0, 60) + "...(" + std::to_string(text.size()) + ")";
    return text;
}

std::optional<StoreValue> Find(const State& state, const std::string& key) {
    auto it = state.find(key);
    if (it == state.end()) return std::nullopt;
    return it->second;
}

std::string IntegrityCheck(const fs::path& db) {
    sqlite3* raw = nullptr;
    std::string verdict = "<cannot open>";
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            verdict = text ? text : "<null>";
        } else {
            verdict = sqlite3_errmsg(raw);
        }
        sqlite3_finalize(check);
    }
    sqlite3_close_v2(raw);
    return verdict;
}

bool HasKeptCopy(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with("progress.db.corrupt-")) return true;
    }
    return false;
}

// What the store holds now, and the log of opening it.
State Reopen(const fs::path& dir, std::vector<std::string>& errors) {
    engine::Log log;
    auto store = engine::ProgressStore::Open(dir, log);
    for (const auto& line : log.Lines()) {
        if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
    }
    State found;
    for (int k = 0; k < kKeys; ++k) {
        const std::string key = "k" + std::to_string(k);
        if (auto value = store->Get(key)) found.emplace(key, *value);
    }
    return found;
}

int Fail(int trial, const std::string& what) {
    std::fprintf(stderr, "trial %d: %s\n", trial, what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int trials = 300;
    unsigned seed = 1;
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--trials") {
            trials = std::atoi(argv[i + 1]);
        } else if (flag == "--seed") {
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        } else if (flag == "--dir") {
            dir = argv[i + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const bool ownDir = dir.empty();
    if (ownDir) {
        dir = fs::temp_directory_path() / ("stuntdrive-store-kill-" + std::to_string(getpid()));
    }
    fs::remove_all(dir);
    fs::create_directories(dir);

    void* mapping =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return Fail(0, "cannot map shared memory");
    auto* shared = new (mapping) Shared;

    // Kills land anywhere from the store's opening (a tenth of the trials) to some 2000 calls
    // in, a few of them in a sync.
    constexpr int kCallsPerTrial = 2000;
    std::mt19937 killRng(seed);
    State model;  // what the file held after the last trial
    long reported = 0;
    int cutShortLanded = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int trial = 0; trial < trials; ++trial) {
        const std::vector<Op> ops = PlanTrial(seed, trial, kCallsPerTrial);
        const int killAfter =
            killRng() % 10 == 0 ? 0 : 1 + static_cast<int>(killRng() % kCallsPerTrial);
        shared->opsDone.store(0);

        const pid_t child = fork();
        if (child < 0) return Fail(trial, "fork failed");
        if (child == 0) RunChild(dir, ops, *shared);

        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (shared->opsDone.load(std::memory_order_acquire) < killAfter) {
            if (waitpid(child, &status, WNOHANG) == child) {
                return Fail(trial, "the child ended on its own, status " + std::to_string(status));
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return Fail(trial, "the child stalled");
            }
            std::this_thread::yield();
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            return Fail(trial, "the child was not killed, status " + std::to_string(status));
        }
        const int done = shared->opsDone.load(std::memory_order_acquire);
        reported += done;

        const std::string verdict = IntegrityCheck(dir / "progress.db");
        if (verdict != "ok") return Fail(trial, "integrity_check: " + verdict);

        State expected = model;
        for (int i = 0; i < done; ++i) {
            for (const auto& [key, value] : ops[static_cast<size_t>(i)].writes)
                expected.insert_or_assign(key, value);
        }
        State cutShort = expected;
        if (done < static_cast<int>(ops.size())) {
            for (const auto& [key, value] : ops[static_cast<size_t>(done)].writes)
                cutShort.insert_or_assign(key, value);
        }

        std::vector<std::string> errors;
        const State found = Reopen(dir, errors);
        if (!errors.empty()) return Fail(trial, "reopening logged: " + errors.front());
        if (HasKeptCopy(dir)) return Fail(trial, "the store was moved aside");
        if (found != expected && found != cutShort) {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "k" + std::to_string(k);
                if (Find(found, key) != Find(expected, key)) {
                    return Fail(trial, "after " + std::to_string(done) + " reported calls, " + key +
                                           " is " + Describe(Find(found, key)) + ", expected " +
                                           Describe(Find(expected, key)) +
                                           (Find(cutShort, key) != Find(expected, key)
                                                ? " or, with the call cut short, " +
                                                      Describe(Find(cutShort, key))
                                                : ""));
                }
            }
            return Fail(trial, "the store holds neither expected state");
        }
        if (found != expected) ++cutShortLanded;
        model = found;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    munmap(mapping, sizeof(Shared));
    if (ownDir) fs::remove_all(dir);
    std::printf(
        "%d trials killed with SIGKILL in %.1f s: %ld reported calls all kept, %d cut-short "
        "calls landed whole, integrity ok every time\n",
        trials, seconds, reported, cutShortLanded);
    return 0;
}
