/*
 * Keeps a damaged store by renaming it, with its SQLite companions, to a name nothing else uses,
 * and offers the path checks and fsync calls this rests on. MoveAside picks the name, renames the
 * main file, then its companions, and syncs the directory last, so one sync covers every rename.
 */
#include "platform/store/store_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine::store_files {
namespace {

namespace fs = std::filesystem;

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A rename silently replaces an existing file, so a stray "-wal" under the candidate name rules
// that name out too.
bool NameAndCompanionsFree(const fs::path& path) {
    if (PathTaken(path)) return false;
    for (auto suffix : kCompanionSuffixes) {
        if (PathTaken(WithSuffix(path, suffix))) return false;
    }
    return true;
}

}  // namespace

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    std::string name = path.native();
    name += suffix;
    return fs::path(std::move(name));
}

bool PathTaken(const fs::path& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symlink still counts as taken.
    auto status = fs::symlink_status(path, ec);
    if (ec) return ec != std::errc::no_such_file_or_directory;
    return fs::exists(status);
}

bool HasWriteAheadLog(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(WithSuffix(path, "-wal"), ec);
    // When the size cannot be read, a name that is taken counts as a log with content.
    if (ec) return PathTaken(WithSuffix(path, "-wal"));
    return size > 0;
}

void SyncDirectory(const fs::path& dir) {
    // A bare file name has an empty parent path, which means the current directory.
    const fs::path& target = dir.empty() ? fs::path(".") : dir;
    int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SyncFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

fs::path MoveAside(const fs::path& path) {
    const std::string base = path.native() + ".corrupt-" + LocalTimeStamp();
    fs::path kept = base;
    // If <base> is taken, <base>-1 is tried, then <base>-2.
    for (int n = 1; !NameAndCompanionsFree(kept); ++n) kept = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, kept, ec);
    // Nothing has moved yet at this point, so the store is still whole under its old name.
    if (ec) {
        throw std::runtime_error("cannot move it aside to " + kept.string() + ": " + ec.message());
    }
    for (auto suffix : kCompanionSuffixes) {
        fs::path companion = WithSuffix(path, suffix);
        if (!PathTaken(companion)) continue;
        fs::rename(companion, WithSuffix(kept, suffix), ec);
        if (ec) {
            throw std::runtime_error("moved it to " + kept.string() + " but cannot move " +
                                     companion.string() + ": " + ec.message());
        }
    }
    SyncDirectory(path.parent_path());
    return kept;
}

}  // namespace engine::store_files
