#pragma once

#include <filesystem>
#include <string_view>

namespace engine::store_files {

// SQLite finds these by appending to the database's name: moving them with the file keeps a
// kept store openable, and leaving one behind would replay old pages into the fresh store.
inline constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix);

// True when something is there, or when the name cannot be checked (so it is never reused).
bool PathTaken(const std::filesystem::path& path);

// True when the file has a write-ahead log beside it that may still hold commits.
bool HasWriteAheadLog(const std::filesystem::path& path);

// A rename or a newly created file only survives power loss once its directory is synced.
void SyncDirectory(const std::filesystem::path& dir);

// fsync of a file by name; false when it cannot be opened or synced. Linux writes out every
// dirty page of the file, whichever descriptor wrote it.
bool SyncFile(const std::filesystem::path& path);

// Renames the file and its companions to <name>.corrupt-<stamp>[-n]<suffix> and returns the new
// name of the main file. Throws std::runtime_error when they cannot be moved: nothing is ever
// deleted to make room for a fresh store.
std::filesystem::path MoveAside(const std::filesystem::path& path);

}  // namespace engine::store_files
