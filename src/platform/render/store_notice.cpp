/*
 * Shows the progress store's saving problem, when there is one, as a red strip on ImGui's
 * foreground list, which is drawn above the windows.
 */
#include "platform/render/store_notice.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"

namespace engine {

void DrawStoreNotice(Engine& engine) {
    // The store is asked for only after this check has shown that there is one.
    if (!engine.hasStore()) return;
    const std::string& problem = engine.store().persistenceProblem();
    if (problem.empty()) return;
    DrawStoreNoticeText(problem, ImGui::GetIO().DisplaySize.x);
}

void DrawStoreNoticeText(std::string_view text, float width) {
    if (text.empty()) return;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const float pad = size * 0.35f;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // One line: a text wider than the window is cut at the right edge rather than wrapped
    // over the game.
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
    // Centred, but never left of the padding: an overlong text keeps its beginning and loses its
    // end.
    const float x = std::max(pad, (width - extent.x) * 0.5f);
    list->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(width, size + 2.0f * pad),
                        IM_COL32(150, 24, 24, 230));
    list->PushClipRect(ImVec2(0.0f, 0.0f), ImVec2(width, size + 2.0f * pad), true);
    // The end pointer is needed because a string_view may lack a terminating zero.
    list->AddText(font, size, ImVec2(x, pad), IM_COL32(255, 255, 255, 255), begin, end);
    list->PopClipRect();
}

}  // namespace engine
