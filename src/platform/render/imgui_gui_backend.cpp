/*
 * Shows pictures as ImGui foreground images and keeps one GL copy of each. RunPass runs the
 * components' GUI callbacks inside a GuiPass built on this object; RepeatButton gets its copy from
 * TextureFor, which uploads it on first use and marks it used. When the callbacks are done,
 * ReleaseUnused deletes the unmarked copies and clears the other marks for the next pass.
 */
#include "platform/render/imgui_gui_backend.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/graphics/texture2d.h"

namespace engine {

ImGuiGuiBackend::~ImGuiGuiBackend() {
    for (const auto& [id, copy] : uploaded_) glDeleteTextures(1, &copy.texture);
}

void ImGuiGuiBackend::RunPass() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    // Leaving here also skips ReleaseUnused, so a pass that did not run does not cost the copies.
    if (!context || !context->WithinFrameScope) return;
    {
        GuiPass pass(*this);
        engine_.RunOnGUI();
    }
    ReleaseUnused();
}

bool ImGuiGuiBackend::RepeatButton(const Rect& rect, const Texture2D& texture) {
    const ScreenSize screen = engine_.device().screen();
    if (const unsigned id = TextureFor(texture); id && screen.width > 0 && screen.height > 0) {
        // ImGui lays out in window points, which differ from pixels on high-density screens.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // With a display 800 points wide over a 1600 pixel screen, sx is 0.5 and a rect at x = 100
        // is drawn at 50.
        const float sx = display.x / static_cast<float>(screen.width);
        const float sy = display.y / static_cast<float>(screen.height);
        // The pixels are stored bottom row first, so the image's top is at v = 1.
        ImGui::GetForegroundDrawList()->AddImage(
            reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)),
            ImVec2(rect.x * sx, rect.y * sy),
            ImVec2((rect.x + rect.width) * sx, (rect.y + rect.height) * sy), ImVec2(0.0f, 1.0f),
            ImVec2(1.0f, 0.0f));
    }
    // Tested in unscaled screen coordinates, and even when no picture could be drawn.
    const InputState& input = engine_.input();
    return input.pointerHeld() && GUI::PointerOver(rect, input.pointerPosition(), screen);
}

unsigned ImGuiGuiBackend::TextureFor(const Texture2D& texture) {
    // A new entry starts with texture 0, and an oversized picture stays that way; deleting name 0
    // does nothing in GL.
    Uploaded& copy = uploaded_[texture.id()];
    copy.used = true;
    if (copy.texture) return copy.texture;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (texture.width() > largest || texture.height() > largest) return 0;  // nothing to show
    GLint previous = 0;
    // Put back after the upload, so the caller's binding survives.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Nearest: the player picks single pixels, so they are shown as they are read.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // rows of four-byte pixels are always aligned
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.rgba().data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    copy.texture = id;
    return id;
}

void ImGuiGuiBackend::ReleaseUnused() {
    // erase already returns the next entry, so only the kept branch advances.
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            glDeleteTextures(1, &it->second.texture);
            it = uploaded_.erase(it);
        }
    }
}

}  // namespace engine
