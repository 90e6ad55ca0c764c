#include "platform/graphics/texture2d.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "helpers/temp_dir.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace {

// A PNG of `width` x `height` whose pixel at column x and row y from the TOP is (x, y, 7, 255),
// the way image files count rows.
std::string RowCodedPng(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
    std::string png;
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

// Column and file row (from the top) a pixel was coded with.
std::pair<int, int> Coded(const glm::vec4& pixel) {
    return {static_cast<int>(pixel.r * 255.0f + 0.5f), static_cast<int>(pixel.g * 255.0f + 0.5f)};
}

TEST(Texture2D, RowZeroIsTheBottomAndReadsWrapBothWays) {
    const auto texture = engine::Texture2D::Decode(RowCodedPng(4, 3), "coded.png");
    ASSERT_EQ(texture->width(), 4);
    ASSERT_EQ(texture->height(), 3);
    EXPECT_EQ(texture->GetPixel(1, 1), glm::vec4(1.0f, 1.0f, 7.0f, 255.0f) / 255.0f);
    struct Case {
        int x, y;
        std::pair<int, int> coded;  // column, file row
    } cases[] = {
        {0, 0, {0, 2}},    // the bottom row is the file's last
        {3, 2, {3, 0}},    // the top row is the file's first
        {-1, -1, {3, 0}},  // one past the left and bottom edges: the right column, top row
        {4, 3, {0, 2}},    // one past the right and top edges: back to the start
        {-9, 7, {3, 1}},   // several widths away
        {1, -300, {1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Coded(texture->GetPixel(c.x, c.y)), c.coded) << c.x << ", " << c.y;
}

TEST(Texture2D, LoadsFromTheEngineAssetsFolderAndNamesTheFileItCannotUse) {
    test_helpers::TempDir assets;
    assets.Write("textures/coded.png", RowCodedPng(2, 2));
    assets.Write("textures/corrupt.png", "\x89PNG\r\n\x1a\nnot really");
    assets.Write("textures/truncated.png", RowCodedPng(64, 64).substr(0, 120));
    engine::Engine e({.dataDir = {}, .assetsDir = assets.path(), .seed = 0, .openStore = false});

    const auto texture = engine::Texture2D::Load(e, "textures/coded.png");
    EXPECT_EQ(texture->name(), "textures/coded.png");
    EXPECT_EQ(Coded(texture->GetPixel(1, 0)), std::make_pair(1, 1));

    for (const std::string path : {"textures/corrupt.png", "textures/truncated.png",
                                   "textures/missing.png", "../outside.png"}) {
        try {
            engine::Texture2D::Load(e, path);
            ADD_FAILURE() << path << " loaded";
        } catch (const engine::DataError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

TEST(Texture2D, RefusesPixelDataThatDoesNotFitItsSize) {
    EXPECT_THROW(engine::Texture2D("t", 2, 2, std::vector<std::uint8_t>(15)),
                 std::invalid_argument);
    EXPECT_THROW(engine::Texture2D("t", 0, 0, {}), std::invalid_argument);
}

TEST(Texture2D, TheShippedPaintPickerRunsFromWhiteThroughColourToBlack) {
    engine::Engine e(
        {.dataDir = {}, .assetsDir = STUNTDRIVE_SOURCE_ASSETS, .seed = 0, .openStore = false});
    const auto picker = engine::Texture2D::Load(e, "textures/color_picker.png");
    ASSERT_EQ(picker->width(), 256);
    ASSERT_EQ(picker->height(), 256);
    for (int x : {0, 100, 255}) {
        EXPECT_EQ(picker->GetPixel(x, 255), glm::vec4(1.0f)) << x;                  // top: white
        EXPECT_EQ(picker->GetPixel(x, 0), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << x;  // black
    }
    EXPECT_EQ(picker->GetPixel(0, 128), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));  // red at the left
    const glm::vec4 third = picker->GetPixel(85, 128);  // a third of the way round: green
    EXPECT_GT(third.g, 0.95f);
    EXPECT_LT(third.r + third.b, 0.05f);
}

}  // namespace
