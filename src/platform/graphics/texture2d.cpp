#include "platform/graphics/texture2d.h"

#include <stb_image.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace engine {

namespace {

std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

int Wrap(int value, int size) {
    const int r = value % size;
    return r < 0 ? r + size : r;
}

std::string ReadAsset(Engine& engine, const std::string& path) {
    if (AssetSystem* assets = engine.service<AssetSystem>()) return assets->source().ReadText(path);
    const auto& dir = engine.options().assetsDir;
    FileAssetSource source(dir.empty() ? std::string(STUNTDRIVE_SOURCE_ASSETS) : dir.string());
    return source.ReadText(path);
}

}  // namespace

Texture2D::Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      id_(NextTextureId()) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgba_.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument(name_ + ": pixel data does not match " + std::to_string(width) +
                                    "x" + std::to_string(height));
}

std::shared_ptr<const Texture2D> Texture2D::Decode(std::string_view bytes,
                                                   const std::string& name) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) throw DataError(name + ": file too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        throw DataError(name + ": not an image (" + stbi_failure_reason() + ")");
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw DataError(name + ": " + std::to_string(width) + "x" + std::to_string(height) +
                        " is not a size the game takes (at most " + std::to_string(kMaxSide) +
                        " a side)");
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) throw DataError(name + ": cannot decode it (" + stbi_failure_reason() + ")");

    // The file's first row is the top one; the game counts rows from the bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> rgba(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(height - 1 - y) * row,
                    pixels.get() + static_cast<size_t>(y) * row, row);
    return std::make_shared<const Texture2D>(name, width, height, std::move(rgba));
}

std::shared_ptr<const Texture2D> Texture2D::Load(Engine& engine, const std::string& path) {
    if (!IsSafeAssetPath(path)) throw DataError(path + ": not a path inside the assets folder");
    std::string bytes;
    try {
        bytes = ReadAsset(engine, path);
    } catch (const std::exception& e) {
        throw DataError(path + ": cannot be read: " + e.what());
    }
    return Decode(bytes, path);
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
    const size_t at = (static_cast<size_t>(Wrap(y, height_)) * static_cast<size_t>(width_) +
                       static_cast<size_t>(Wrap(x, width_))) *
                      4;
    return glm::vec4(rgba_[at], rgba_[at + 1], rgba_[at + 2], rgba_[at + 3]) / 255.0f;
}

}  // namespace engine
