#include "platform/render/ui_fonts.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_truetype.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/engine/engine.h"

namespace engine {

namespace {

// Latin-1 and Latin Extended-A (names from most European languages) and the euro sign.
const ImWchar kGlyphs[] = {0x0020, 0x017F, 0x20AC, 0x20AC, 0};

constexpr size_t kMaxFontBytes = 32u << 20;

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// ImGui asserts on a font it cannot read and stb_truetype trusts the offsets it finds, so a
// truncated or foreign file is turned away here, before either sees it.
std::string CheckFont(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 12) return "the file is too short to be a font";
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset != 0) return "not a single TrueType or OpenType font";
    const unsigned tables = (unsigned(bytes[4]) << 8) | bytes[5];
    if (12 + size_t(tables) * 16 > bytes.size()) return "the font's table directory is cut short";
    for (unsigned i = 0; i < tables; ++i) {
        const unsigned char* entry = bytes.data() + 12 + i * 16;
        const std::uint64_t start = BigEndian32(entry + 8);
        const std::uint64_t length = BigEndian32(entry + 12);
        if (start + length > bytes.size()) return "the font is cut short";
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, bytes.data(), offset)) return "the font's tables are unreadable";
    return {};
}

std::string ReadFont(const std::filesystem::path& file, std::vector<unsigned char>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot open the file";
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return "cannot read the file";
    if (static_cast<size_t>(size) > kMaxFontBytes) return "the file is too large for a font";
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return "cannot read the file";
    return CheckFont(bytes);
}

}  // namespace

UiFonts::UiFonts(const std::filesystem::path& file, Log* log) {
    if (!ImGui::GetCurrentContext()) throw std::logic_error("UI fonts need an ImGui context");
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    // The debug windows keep ImGui's own font: it is the atlas's first.
    if (atlas.Fonts.empty()) atlas.AddFontDefault();

    std::vector<unsigned char> bytes;
    error_ = ReadFont(file, bytes);
    if (error_.empty()) {
        for (float size : kBakedSizes) {
            // The atlas frees what it is given with ImGui's allocator.
            void* data = IM_ALLOC(bytes.size());
            std::memcpy(data, bytes.data(), bytes.size());
            ImFontConfig config;
            config.OversampleH = size < 30.0f ? 2 : 1;  // large glyphs gain nothing from it
            faces_.push_back(atlas.AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), size,
                                                        &config, kGlyphs));
        }
    } else {
        faces_.push_back(atlas.Fonts[0]);
        if (!log)
            if (Engine* engine = Engine::TryCurrent()) log = &engine->log();
        if (log)
            log->Error("UI font '" + file.string() + "': " + error_ +
                       "; the panels use ImGui's own font");
    }

    // Added after the renderer uploaded the atlas: upload it again with the new faces.
    const bool uploaded = atlas.TexID != nullptr;
    const bool openGl =
        io.BackendRendererName && std::strcmp(io.BackendRendererName, "imgui_impl_opengl3") == 0;
    if (uploaded && openGl && error_.empty()) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

ImFont* UiFonts::ForPixelSize(float pixels) const {
    for (ImFont* face : faces_)
        if (face->FontSize >= pixels) return face;
    return faces_.back();
}

}  // namespace engine
