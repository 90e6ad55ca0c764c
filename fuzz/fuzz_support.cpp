/*
 * Keeps the state that outlives a single fuzz input: a scratch folder and a map of asset files,
 * both function-local statics built on first call and then reused. A target clears and fills the
 * folder through EmptyFolder and WriteFile, while asset reads go through OverlaySource, which
 * falls back to the map. Failed writes and broken checks end in Broken, which aborts the process.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fuzz {

namespace {

class Scratch {
  public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stuntdrive-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X's inside the string's own buffer, so pattern holds the real
        // folder name afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("stuntdrive fuzz: cannot create a scratch folder");
            std::abort();
        }
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would delete the folder while the other object still pointed at it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& ScratchDir() {
    static const Scratch scratch;
    return scratch.path();
}

void EmptyFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also lands here, since the stream stays failed through the write.
    if (!out) Broken("cannot write " + path.string());
}

const std::map<std::string, std::string>& ShippedAssets() {
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> read;
        const std::filesystem::path root(STUNTDRIVE_SOURCE_ASSETS);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // Keys are relative with forward slashes, the form ReadText looks up.
            read.emplace(entry.path().lexically_relative(root).generic_string(),
                         std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return read;
    }();
    return files;
}

std::string OverlaySource::ReadText(const std::string& path) {
    // The same refusal as the game's own source, so a fuzzed path cannot read what it would not.
    if (!engine::IsSafeAssetPath(path))
        throw std::runtime_error("not a path inside the assets folder");
    // Checked before the map, so the input replaces a shipped file of the same path.
    if (path == path_) return text_;
    const auto& shipped = ShippedAssets();
    auto it = shipped.find(path);
    if (it == shipped.end()) throw std::runtime_error("file not found or unreadable");
    return it->second;
}

void MakeDeterministic(engine::Engine& engine) {
    engine.device().SetDate(engine::LocalDate{2024, 6, 1});
    engine.device().SetNetworkReachable(false);
    engine.device().SetSystemMemoryMB(4096);
    engine.device().SetUrlOpener([](const std::string&) { return false; });
}

void Broken(const std::string& what) {
    std::fprintf(stderr, "stuntdrive fuzz: %s\n", what.c_str());
    // abort skips static destructors, so the scratch folder is not removed here.
    std::abort();
}

}  // namespace fuzz
