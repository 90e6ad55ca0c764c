#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class Engine;

// Sprite images of the panels as OpenGL textures, each file read once. Needs the GL context
// that draws the panels, current while it lives and when it is destroyed.
class UiSprites {
  public:
    UiSprites() = default;
    ~UiSprites();
    UiSprites(const UiSprites&) = delete;
    UiSprites& operator=(const UiSprites&) = delete;

    // The texture of a PNG file under the assets folder, or 0 when it cannot be used; the
    // reason is written to the engine log once per sprite.
    unsigned Texture(Engine& engine, const std::string& sprite);

  private:
    std::unordered_map<std::string, unsigned> textures_;
};

}  // namespace engine
