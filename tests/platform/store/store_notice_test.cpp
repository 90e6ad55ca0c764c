/*
 * Draws the store's warning in real ImGui frames and judges it by the geometry left behind.
 * DrawOneFrame builds a throwaway context, calls the given draw function and measures the
 * foreground list. The test compares those numbers while one engine's store goes from healthy to
 * failing and back.
 */
#include "platform/render/store_notice.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/store/fault_vfs.h"
#include "platform/store/progress_store.h"
#include "platform/store/store_test_support.h"

namespace engine {
namespace {

using namespace testing_store;

// One ImGui frame with nothing but the notice in it; returns the foreground list's extent.
struct DrawnNotice {
    int vertices = 0;
    float top = 0.0f, bottom = 0.0f;
    float fontSize = 0.0f;
};

template <class Draw>
DrawnNotice DrawOneFrame(Draw draw) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(640.0f, 360.0f);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // No renderer is attached; asking for the texture data builds the font atlas, which must exist
    // before NewFrame.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    draw();
    DrawnNotice drawn;
    const ImDrawList* list = ImGui::GetForegroundDrawList();
    drawn.vertices = list->VtxBuffer.Size;
    drawn.fontSize = ImGui::GetFontSize();
    // Starts beyond any real coordinate so the first vertex replaces it. With nothing drawn, top
    // stays 1e9 and bottom 0, so only the vertex count is meaningful.
    drawn.top = 1e9f;
    for (const ImDrawVert& v : list->VtxBuffer) {
        drawn.top = std::min(drawn.top, v.pos.y);
        drawn.bottom = std::max(drawn.bottom, v.pos.y);
    }
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
    return drawn;
}

TEST_F(ProgressStoreTest, TheWindowShowsAOneLineBannerWhileProgressCannotBeSaved) {
    {
        Log log;
        ProgressStore::Open(dir_, log)->SetInt("cash", 5);
    }
    // Declared before the engine, so it exists first and is destroyed last.
    FaultVfs vfs;
    Engine::Options options;
    options.dataDir = dir_;
    Engine engine(options);
    EXPECT_EQ(DrawOneFrame([&] { DrawStoreNotice(engine); }).vertices, 0);

    vfs.faults.diskFull = true;
    engine.store().SetInt("cash", 6);
    ASSERT_NE(engine.store().persistenceProblem(), "");
    const DrawnNotice shown = DrawOneFrame([&] { DrawStoreNotice(engine); });
    EXPECT_GT(shown.vertices, 0);
    EXPECT_EQ(shown.top, 0.0f) << "at the top of the window";
    // With a 13-pixel font the limit is 26: one line with padding fits, two lines do not.
    EXPECT_LT(shown.bottom, 2.0f * shown.fontSize);
    // A text far wider than the window still takes one line.
    const DrawnNotice wide = DrawOneFrame(
        [] { DrawStoreNoticeText("Progress cannot be saved: " + std::string(400, 'x'), 640.0f); });
    EXPECT_LT(wide.bottom, 2.0f * wide.fontSize);

    vfs.faults.diskFull = false;
    EXPECT_TRUE(engine.store().RetryPendingWrites());
    EXPECT_EQ(DrawOneFrame([&] { DrawStoreNotice(engine); }).vertices, 0) << "gone once saved";
}

}  // namespace
}  // namespace engine
