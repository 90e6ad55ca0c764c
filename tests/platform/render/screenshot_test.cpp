/*
 * Checks that pixel buffers survive the trip into PNG files and that a GL framebuffer is read back
 * the right way up. A generated pattern goes out through WritePng and comes back through
 * stb_image, so a fault in layout or size shows as a difference between two buffers. The failure
 * cases run in a temporary folder whose entry count gives away stray files. The framebuffer case
 * clears two coloured halves in an offscreen window and looks at the rows on both sides of their
 * border.
 */
#include "platform/render/screenshot.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "render_test_support.h"
#include "scene_render_fixture.h"

namespace {

namespace fs = std::filesystem;

// The four channels follow different formulas of x and y, so swapped channels, swapped axes or
// shifted rows change the bytes. Pixel (2, 1), for instance, is 14, 11, 9, 253.
engine::PixelImage Pattern(int width, int height) {
    engine::PixelImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.rgba.insert(
                image.rgba.end(),
                {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                 static_cast<std::uint8_t>((x + y) * 3), static_cast<std::uint8_t>(255 - x)});
    return image;
}

// A file that cannot be decoded gives an image without pixels, which then fails the caller's
// comparisons.
engine::PixelImage Load(const fs::path& file) {
    engine::PixelImage image;
    int channels = 0;
    // The final 4 asks stb_image for RGBA whatever the file stores.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(file.c_str(), &image.width, &image.height, &channels, 4), stbi_image_free);
    if (pixels)
        image.rgba.assign(pixels.get(),
                          pixels.get() + static_cast<size_t>(image.width) * image.height * 4);
    return image;
}

TEST(Screenshot, APngReadsBackWithTheSameSizeAndPixels) {
    render_test::TempDir dir;
    const engine::PixelImage image = Pattern(13, 7);  // odd sizes: no row padding may creep in
    std::string error;
    ASSERT_TRUE(engine::WritePng(dir.path() / "shot.png", image, &error)) << error;
    const engine::PixelImage back = Load(dir.path() / "shot.png");
    EXPECT_EQ(back.width, 13);
    EXPECT_EQ(back.height, 7);
    EXPECT_EQ(back.rgba, image.rgba);

    // Writing again replaces the file whole and leaves nothing beside it.
    ASSERT_TRUE(engine::WritePng(dir.path() / "shot.png", Pattern(3, 2), &error)) << error;
    EXPECT_EQ(Load(dir.path() / "shot.png").width, 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Screenshot, AFileThatCannotBeWrittenIsAnErrorNotACrash) {
    render_test::TempDir dir;
    fs::create_directory(dir.path() / "folder");
    engine::PixelImage bad = Pattern(4, 4);
    // Leaves 63 bytes where 4 x 4 x 4 = 64 are needed.
    bad.rgba.pop_back();
    const struct {
        const char* name;
        fs::path file;
        engine::PixelImage image;
    } cases[] = {
        {"missing folder", dir.path() / "absent" / "shot.png", Pattern(4, 4)},
        {"a folder in the way", dir.path() / "folder", Pattern(4, 4)},
        {"pixels short of the size", dir.path() / "bad.png", bad},
        {"empty picture", dir.path() / "empty.png", engine::PixelImage{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::WritePng(c.file, c.image, &error));
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        // The error string is optional, so a failure without one must still just return false.
        EXPECT_FALSE(engine::WritePng(c.file, c.image, nullptr));
    }
    // Only the folder made above: nothing was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Screenshot, ReadsTheFramebufferTopRowFirstAndOpaque) {
    // Kept until the end of the test, because the GL calls below need its context.
    auto window = render_test::OffscreenWindow(64, 32);
    glViewport(0, 0, 64, 32);
    // The alpha of 0 is what the opaque 255 expected below is checked against.
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);  // transparent blue below...
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 16, 64, 16);  // ...red in the upper half (GL counts rows from the bottom)
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const engine::PixelImage image = engine::ReadFramebuffer(64, 32);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    ASSERT_EQ(image.rgba.size(), 64u * 32u * 4u);
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 64 + x) * 4;
        return glm::ivec4(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]);
    };
    EXPECT_EQ(at(0, 0), glm::ivec4(255, 0, 0, 255));
    // GL rows 16 to 31 are red, which makes them image rows 0 to 15 after the flip; rows 15 and 16
    // meet at the border.
    EXPECT_EQ(at(63, 15), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(at(0, 16), glm::ivec4(0, 0, 255, 255));
    EXPECT_EQ(at(63, 31), glm::ivec4(0, 0, 255, 255));
}

}  // namespace
