/*
 * Turns a sprite name into an OpenGL texture the first time it is asked for and answers later
 * requests from a map, failures included. The name is checked and joined to the assets folder,
 * then the file is read, decoded, flipped and uploaded. Each step reports trouble as a text, empty
 * on success, which travels back to the one place that logs it. Loading and destruction both call
 * GL, so the context must be current for each.
 */
#include "platform/render/ui_sprites.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/graphics/texture2d.h"

namespace engine {

namespace {

std::filesystem::path AssetsRoot(const Engine& engine) {
    const std::filesystem::path& configured = engine.options().assetsDir;
    return configured.empty() ? std::filesystem::path(STUNTDRIVE_SOURCE_ASSETS) : configured;
}

// Decode's message without the leading "<name>: ", which the log line already carries.
std::string Reason(const std::string& message, const std::string& name) {
    // The message "a.png: bad header" for the sprite "a.png" gives "bad header"; a message without
    // that prefix, or shorter than it, comes back whole.
    const std::string prefix = name + ": ";
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

// A texture of the decoded pixels, or the reason there is none.
std::string Upload(const std::filesystem::path& file, const std::string& sprite,
                   unsigned& texture) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    // Streaming a buffer that yields no characters sets the fail bit, so an empty file ends here
    // too.
    if (!in || !(bytes << in.rdbuf())) return "cannot be read";
    std::shared_ptr<const Texture2D> image;
    try {
        image = Texture2D::Decode(bytes.str(), sprite);
    } catch (const std::exception& e) {
        return Reason(e.what(), sprite);
    }
    const int width = image->width(), height = image->height();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest)
        return std::to_string(width) + "x" + std::to_string(height) +
               " is larger than the GPU takes (" + std::to_string(largest) + ")";
    // Texture2D keeps the bottom row first; the panels draw sprites with the file's top row first.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(image->rgba().size());
    // With a height of 3, output row 0 is copied from source row 2, row 1 from row 1 and row 2
    // from row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * row,
                    image->rgba().data() + static_cast<size_t>(height - 1 - y) * row, row);

    // The caller may be in the middle of drawing with its own texture bound, so that binding is
    // put back after the upload.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // rows of four-byte pixels are always aligned
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // Written only once everything has succeeded; after an early return the caller's 0 stands.
    texture = id;
    return {};
}

}  // namespace

UiSprites::~UiSprites() {
    // Sprites that failed to load are in the map with texture 0 and have nothing to delete.
    for (const auto& [sprite, texture] : textures_)
        if (texture) glDeleteTextures(1, &texture);
}

unsigned UiSprites::Texture(Engine& engine, const std::string& sprite) {
    if (auto it = textures_.find(sprite); it != textures_.end()) return it->second;
    unsigned& texture = textures_[sprite];  // a failure is remembered too: reported once
    texture = 0;

    const std::filesystem::path relative(sprite);
    std::string error;
    // Joining an absolute path with "/" would replace the assets folder altogether. A ".." part is
    // refused wherever it stands, even in "a/../b.png", which would end up inside again.
    bool inside = !relative.is_absolute();
    for (const auto& part : relative)
        if (part == "..") inside = false;
    std::error_code ec;
    const std::filesystem::path file = AssetsRoot(engine) / relative;
    if (!inside)
        error = "a sprite is a path inside the assets folder";
    else if (!std::filesystem::is_regular_file(file, ec))
        error = "no such file under " + AssetsRoot(engine).string();
    else
        error = Upload(file, sprite, texture);
    if (!error.empty())
        engine.log().Error("UI sprite '" + sprite + "': " + error +
                           "; it is drawn as a plain rectangle");
    return texture;
}

}  // namespace engine
