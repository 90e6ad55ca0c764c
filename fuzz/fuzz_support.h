#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/assets/prefab_parser.h"
#include "platform/engine/engine.h"

// What the fuzz targets share: a scratch folder of the process's own (a run never touches the
// player's folders), the shipped assets held in memory, and engines that answer the same way for
// every run of an input.
namespace fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Made under the system's temporary folder on first use, removed with everything in it when the
// process exits normally. fuzz/run.sh points the temporary folder at one it removes afterwards,
// so not even a crashed run leaves files behind.
const std::filesystem::path& ScratchDir();

// Removes everything inside `dir`, keeping the folder: each input starts from the same state.
void EmptyFolder(const std::filesystem::path& dir);

void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Every file under the game's assets folder by asset path ("prefabs/cars/car_00.json"), read
// once: the inputs may name any shipped prefab, and reading the disk at every run would be slow.
const std::map<std::string, std::string>& ShippedAssets();

// The shipped assets with one file of the fuzzer's own over them.
class OverlaySource final : public engine::AssetSource {
  public:
    OverlaySource(std::string path, std::string text)
        : path_(std::move(path)), text_(std::move(text)) {}
    std::string ReadText(const std::string& path) override;

  private:
    std::string path_;
    std::string text_;
};

// A fixed date, no network, a fixed memory size and no links opened outside.
void MakeDeterministic(engine::Engine& engine);

// libFuzzer sees a crash; used where the game broke a promise without crashing.
[[noreturn]] void Broken(const std::string& what);

}  // namespace fuzz
