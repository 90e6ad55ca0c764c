// The progress file: the input is written as <data-dir>/progress.db and opened by the game's
// store, which reads the game's keys and writes one. What the player had must survive that: a
// file the store calls damaged is kept byte for byte beside the fresh one, and in any other file
// every row read at the start is still there, beside the new write, when the store has closed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/store_keys.h"
#include "fuzz_support.h"
#include "platform/store/progress_store.h"
#include "platform/store/store_reader.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Floats compare by their bits: a value read back must be the value that was there.
bool Same(const engine::StoreValue& a, const engine::StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        return std::memcmp(f, &g, sizeof g) == 0;
    }
    return a == b;
}

void ReadTheGamesKeys(const engine::ProgressStore& store) {
    for (const keys::KeySpec& entry : keys::kAll) {
        const std::string key(entry.key);
        switch (entry.type) {
            case keys::KeyType::Int:
                store.GetInt(key);
                break;
            case keys::KeyType::Float:
                store.GetFloat(key);
                break;
            case keys::KeyType::String:
                store.GetString(key);
                break;
        }
    }
    for (int car = keys::kFirstOwnableCar; car <= keys::kLastCar; ++car)
        store.GetInt(keys::OwnedCar(car));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    const fs::path& scratch = fuzz::ScratchDir();
    fuzz::EmptyFolder(scratch);
    const fs::path before = scratch / "before";
    const fs::path dir = scratch / "data";
    fs::create_directories(before);
    fs::create_directories(dir);

    // What the file holds, read from a copy so the store meets the file exactly as it came.
    fuzz::WriteFile(before / "progress.db", bytes);
    const engine::StoreFileContents held = engine::ReadStoreFile(before / "progress.db");

    fuzz::WriteFile(dir / "progress.db", bytes);
    engine::Log log;
    bool saved = false;
    const int cash = 1 + static_cast<int>(size % 1000);
    {
        const auto store = engine::ProgressStore::Open(dir, log);
        ReadTheGamesKeys(*store);
        store->SetInt(keys::cash, cash);
        saved = store->persistenceProblem().empty() && store->pendingWrites() == 0;
    }

    bool movedAside = false;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("progress.db.corrupt-") || name.find("-wal") != std::string::npos ||
            name.find("-shm") != std::string::npos || name.find("-journal") != std::string::npos)
            continue;
        movedAside = true;
        if (ReadBytes(entry.path()) != bytes) fuzz::Broken("the kept damaged file was changed");
    }
    if (movedAside || !saved || held.failure) return 0;

    const engine::StoreFileContents after = engine::ReadStoreFile(dir / "progress.db");
    if (after.failure)
        fuzz::Broken("the store left a file it cannot read: " + after.failure->detail);
    for (const auto& [key, value] : held.rows) {
        if (key == keys::cash) continue;
        auto it = after.rows.find(key);
        if (it == after.rows.end()) fuzz::Broken("key '" + key + "' was lost");
        if (!Same(it->second, value)) fuzz::Broken("key '" + key + "' changed");
    }
    auto written = after.rows.find(keys::cash);
    if (written == after.rows.end() || !Same(written->second, engine::StoreValue(cash)))
        fuzz::Broken("the write did not reach the file");
    return 0;
}
