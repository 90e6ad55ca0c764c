#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ImFont;

namespace engine {

class Log;

// The panels' typeface in the current ImGui context's font atlas, baked at a few pixel sizes.
// Text of any size is drawn from the smallest bake at least that large, so big titles stay
// sharp and small labels do not shimmer.
class UiFonts {
  public:
    // From the Debian package fonts-dejavu-core.
    static constexpr const char* kDefaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kBakedSizes[] = {18.0f, 36.0f, 72.0f};

    // Adds the faces to the current ImGui context's atlas (throws std::logic_error without a
    // context). A file that is missing, unreadable or not a font leaves ImGui's own font in
    // use; why is in error() and in `log` (by default the running engine's, if one runs).
    explicit UiFonts(const std::filesystem::path& file = kDefaultFile, Log* log = nullptr);

    ImFont* ForPixelSize(float pixels) const;
    bool fallback() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    std::vector<ImFont*> faces_;  // smallest first
    std::string error_;
};

}  // namespace engine
