#pragma once

#include <string_view>

namespace engine {

class Engine;

// While the progress store cannot save, a one-line banner across the top of the window says
// so, over everything else. Call inside an ImGui frame, after the panels.
void DrawStoreNotice(Engine& engine);

// The banner itself, `width` pixels wide; an empty text draws nothing.
void DrawStoreNoticeText(std::string_view text, float width);

}  // namespace engine
