/*
 * Reads the window's pixels back into memory and saves such a picture as a PNG. ReadFramebuffer
 * yields the tightly packed, top-first RGBA layout that WritePng checks for and hands to the
 * encoder. WritePng encodes fully in memory before it touches the disk, and its failures go
 * through Fail.
 */
#include "platform/render/screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <system_error>

namespace engine {

namespace {
// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}
}  // namespace

PixelImage ReadFramebuffer(int width, int height) {
    PixelImage image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    const size_t row = static_cast<size_t>(width) * 4;
    image.rgba.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows must be packed without gaps to fit the buffer: at width 3 a row is 12 bytes, which an
    // alignment of 8 would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // OpenGL hands rows bottom first; files and the rest of the game think top first.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(row * y),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
    // Starts at the first pixel's alpha byte and steps one pixel at a time.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

bool WritePng(const std::filesystem::path& file, const PixelImage& image, std::string* error) {
    // The width limit keeps the row stride, width * 4, within the int that the encoder takes.
    if (image.width <= 0 || image.height <= 0 || image.width > INT_MAX / 4 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return Fail(error, file.string() + ": the picture's size does not match its pixels");
    std::error_code ec;
    // A bare name such as "shot.png" has an empty parent path, which means the current folder.
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        return Fail(error, file.string() + ": the folder " + folder.string() + " does not exist");
    if (std::filesystem::is_directory(file, ec))
        return Fail(error, file.string() + ": is a folder");
    std::vector<std::uint8_t> png;
    // The encoder hands its output to this callback; appending keeps the bytes in order however
    // many pieces arrive.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4))
        return Fail(error, file.string() + ": the picture cannot be encoded");
    // Written beside the target and renamed over it, so an old screenshot is never replaced by
    // half a file.
    auto partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        // Closing flushes the buffered bytes, so a full disk may only show up here. The state is
        // therefore tested after the close, which must also come before the remove or rename.
        out.close();
        if (!out) {
            std::filesystem::remove(partial, ec);
            return Fail(error, file.string() + ": cannot be written");
        }
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return Fail(error, file.string() + ": cannot be written");
    }
    return true;
}

}  // namespace engine
