/*
 * Turns PNG bytes into an immutable RGBA8 texture and reads single pixels back as colours. Load
 * checks the path, fetches the bytes through ReadAsset and hands them to Decode. Decode checks the
 * signature, the header's size and the decoded size in that order before it allocates the pixels,
 * then flips the rows and builds the object. Files it cannot use end in DataError, while a buffer
 * that does not fit its stated size makes the constructor throw std::invalid_argument.
 */
#include "platform/graphics/texture2d.h"

#include <spng.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stdexcept>

#include "platform/assets/asset_system.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace engine {

namespace {

// Counts up from 1. The atomic add keeps ids distinct across threads, and relaxed order is enough
// because no other data is published through the counter.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The remainder in C++ takes the sign of `value`, so negatives are shifted up: Wrap(-1, 4) gets r
// = -1 and returns 3. `size` must be positive, which the constructor enforces for both sides.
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
    // The check reads `rgba_` because the parameter has already been moved from. A 2x3 image must
    // bring exactly 24 bytes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgba_.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument(name_ + ": pixel data does not match " + std::to_string(width) +
                                    "x" + std::to_string(height));
}

std::shared_ptr<const Texture2D> Texture2D::Decode(std::string_view bytes,
                                                   const std::string& name) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The length of 8 is given explicitly so the literal's closing null is not compared.
    if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view(kSignature, 8))
        throw DataError(name + ": not an image the game reads (textures are PNG files)");

    // The deleter frees the decoder on every throw below as well as on success.
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> png(spng_ctx_new(0), spng_ctx_free);
    if (!png) throw DataError(name + ": cannot decode it (out of memory)");
    const auto fail = [&](const char* what, int error) {
        return DataError(name + ": " + what + " (" + spng_strerror(error) + ")");
    };
    // Text, colour profiles and other extra chunks are kept in memory while decoding.
    spng_set_chunk_limits(png.get(), kMaxDecodedBytes, 1u << 22);
    if (int error = spng_set_png_buffer(png.get(), bytes.data(), bytes.size()))
        throw fail("cannot decode it", error);
    spng_ihdr header{};
    if (int error = spng_get_ihdr(png.get(), &header)) throw fail("not a usable PNG file", error);
    constexpr auto kSide = static_cast<std::uint32_t>(kMaxSide);
    if (header.width == 0 || header.height == 0 || header.width > kSide || header.height > kSide)
        throw DataError(name + ": " + std::to_string(header.width) + "x" +
                        std::to_string(header.height) + " is not a size the game takes (at most " +
                        std::to_string(kMaxSide) + " a side)");
    size_t size = 0;
    if (int error = spng_decoded_image_size(png.get(), SPNG_FMT_RGBA8, &size))
        throw fail("cannot decode it", error);
    // The side limit alone is not enough: 8192x8192 passes it but decodes to 256 MiB. 4096x4096
    // takes exactly 64 MiB and is still accepted.
    if (size > kMaxDecodedBytes)
        throw DataError(name + ": " + std::to_string(header.width) + "x" +
                        std::to_string(header.height) + " takes " + std::to_string(size >> 20) +
                        " MiB decoded, more than the game takes (" +
                        std::to_string(kMaxDecodedBytes >> 20) + " MiB)");
    std::vector<std::uint8_t> pixels(size);
    // SPNG_DECODE_TRNS applies transparency stored in a tRNS chunk, which would otherwise be
    // missing from the alpha bytes.
    if (int error =
            spng_decode_image(png.get(), pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        throw fail("cannot decode it", error);

    // The file's first row is the top one; the game counts rows from the bottom.
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    const size_t row = static_cast<size_t>(width) * 4;
    // Swapping stops at the middle: with height 5, rows 0 and 4 then 1 and 3 trade places, and row
    // 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        auto top = pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row);
        auto bottom =
            pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * row);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(row), bottom);
    }
    return std::make_shared<const Texture2D>(name, width, height, std::move(pixels));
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
    // Both coordinates are wrapped before indexing. In a 4x2 image, (-1, 1) becomes column 3 of
    // row 1, so at = (1 * 4 + 3) * 4 = 28, the last pixel's first byte.
    const size_t at = (static_cast<size_t>(Wrap(y, height_)) * static_cast<size_t>(width_) +
                       static_cast<size_t>(Wrap(x, width_))) *
                      4;
    return glm::vec4(rgba_[at], rgba_[at + 1], rgba_[at + 2], rgba_[at + 3]) / 255.0f;
}

}  // namespace engine
