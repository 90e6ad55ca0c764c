// PNG textures as the game decodes them (through libspng), and every corner of a decoded one
// read back through the wrapping pixel reads.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/assets/registry.h"
#include "platform/graphics/texture2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<const engine::Texture2D> texture;
    try {
        texture = engine::Texture2D::Decode(fuzz::AsText(data, size), "textures/fuzz.png");
    } catch (const engine::DataError&) {
        return 0;
    }
    const int w = texture->width();
    const int h = texture->height();
    if (w <= 0 || h <= 0 || w > engine::Texture2D::kMaxSide || h > engine::Texture2D::kMaxSide)
        fuzz::Broken("a texture of a size the game refuses");
    for (int x : {0, w - 1, w, -1})
        for (int y : {0, h - 1, h, -1}) texture->GetPixel(x, y);
    return 0;
}
