#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/store/store_failure.h"
#include "platform/store/store_value.h"

namespace engine {

struct StoreFileContents {
    std::optional<StoreFailure> failure;  // none when every row was read
    bool fileMissing = false;             // there was nothing to read, and it cannot be created
    std::unordered_map<std::string, StoreValue> rows;
    std::vector<std::string> skipped;  // one engine-log line per row that was left out
};

// Checks the store at `path` and reads every row, writing nothing to it. A file on a full disk
// or a read-only folder is read as far as SQLite can read it without writing its shared index.
StoreFileContents ReadStoreFile(const std::filesystem::path& path);

}  // namespace engine
