// The game's own start of level 0 drawn off-screen, the way the headless screenshots are taken.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "helpers/hosted_game.h"
#include "platform/graphics/mesh_components.h"
#include "platform/render/camera_projection.h"
#include "platform/render/window.h"
#include "platform/render/window_frontend.h"

namespace {

// Owns one decoded RGBA image. The deleter is stbi_image_free because stb_image allocates the
// buffer, and the unique_ptr makes the struct movable but not copyable.
struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    glm::vec3 At(int x, int y) const {
        // Rows are stored one after another from the top, four bytes a pixel: at width 640, (3, 2)
        // starts at byte (2 * 640 + 3) * 4 = 5132. Nothing checks the range, so callers must keep
        // x and y inside the picture.
        const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 4;
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

Picture Load(const std::filesystem::path& file) {
    Picture picture;
    int channels = 0;
    // The last argument forces four channels whatever the file holds, which At() relies on. A
    // failed load leaves pixels null, so callers test that before reading.
    picture.pixels.reset(stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 4));
    return picture;
}

class GameplayPictureTest : public HostedGameTest {
  protected:
    engine::WindowFrontend& Frontend() {
        // Must come before Attach, which needs the preference already set on a machine without a
        // display.
        engine::Window::PreferOffscreenWithoutDisplay();
        return engine::WindowFrontend::Attach(e(), engine::WindowFrontend::Offscreen(640, 360));
    }
};

TEST_F(GameplayPictureTest, LevelZeroAtItsStartShowsTheTrackAndTheCarWhereTheCameraSaysItIs) {
    engine::WindowFrontend& frontend = Frontend();
    VRO_PlayUI& ui = Play(0, 0);
    Run(1.5);  // the car settles on its start pad and the chase camera catches up
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    const auto file = std::filesystem::temp_directory_path() /
                      ("stuntdrive-level0-" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(e().service<engine::FrameCapture>()->CaptureFrame(file, error)) << error;
    const Picture picture = Load(file);
    // Removed before the checks below, so a failing one leaves no file behind; the pixels are
    // already in memory.
    std::filesystem::remove(file);
    ASSERT_TRUE(picture.pixels);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 360);

    // Not blank: sky, road, car and panels give many colours.
    std::set<int> colours;
    for (int y = 0; y < picture.height; y += 4)
        for (int x = 0; x < picture.width; x += 4) {
            // Scaling to 0..31 keeps five bits a channel, so tiny differences in shade do not
            // count as new colours: 0.50 and 0.51 both become 15.
            const glm::vec3 c = picture.At(x, y) * 31.0f;
            colours.insert(int(c.r) << 10 | int(c.g) << 5 | int(c.b));
        }
    EXPECT_GT(colours.size(), 20u);

    // The car's red body is drawn where the camera projects the body's centre.
    engine::Transform* bodyPart = ui.CurrentCar->transform().Find("Shell/Body");
    ASSERT_NE(bodyPart, nullptr);
    engine::GameObject* body = &bodyPart->gameObject();
    const glm::vec4 paint = body->GetComponent<engine::MeshRenderer>()->color;
    engine::Camera* camera = engine::FindActiveCamera(e());
    ASSERT_NE(camera, nullptr);
    const auto at = engine::WorldToScreen(*camera, body->transform().position(), 640, 360);
    ASSERT_TRUE(at);
    // Has to stop the test here, since At() would otherwise read outside the buffer.
    ASSERT_TRUE(at->x >= 0 && at->x < 640 && at->y >= 0 && at->y < 360)
        << "the car is off screen at " << at->x << ", " << at->y;
    const glm::vec3 seen = picture.At(static_cast<int>(at->x), static_cast<int>(at->y));
    // Comparing directions instead of values takes brightness out, so a shaded body still matches
    // its paint.
    const glm::vec3 hue = glm::normalize(glm::vec3(paint));
    // The small offset keeps a black pixel from being normalized at zero length; it then counts as
    // grey, about 0.58 against pure red, and fails.
    EXPECT_GT(glm::dot(glm::normalize(seen + 1e-4f), hue), 0.9f)
        << "found " << seen.r << " " << seen.g << " " << seen.b << " where the car should be";
    (void)frontend;
}

// Each quality level draws the whole window (a lower render scale is stretched onto it, a
// multisampled picture resolved), the same scene in the same place.
TEST_F(GameplayPictureTest, EveryQualityLevelFillsTheWindowWithTheSamePicture) {
    Frontend();
    Play(0, 0);
    Run(1.5);
    std::vector<glm::vec3> means;
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE("quality " + std::to_string(level));
        e().device().PinQualityLevel(level);
        const auto file = std::filesystem::temp_directory_path() /
                          ("stuntdrive-quality-" + std::to_string(getpid()) + ".png");
        std::string error;
        ASSERT_TRUE(e().service<engine::FrameCapture>()->CaptureFrame(file, error)) << error;
        const Picture picture = Load(file);
        std::filesystem::remove(file);
        ASSERT_TRUE(picture.pixels);
        glm::vec3 sum(0.0f);
        int dark = 0, n = 0;
        for (int y = 0; y < picture.height; y += 3)
            for (int x = 0; x < picture.width; x += 3, ++n) {
                const glm::vec3 c = picture.At(x, y);
                sum += c;
                // Adds one for each nearly black sample; n / 50 below allows just under 2% of
                // them.
                dark += glm::length(c) < 0.02f;
            }
        EXPECT_LT(dark, n / 50) << "an undrawn (black) part of the window";
        means.push_back(sum / float(n));
    }
    // The last level is the reference. Means over the window hardly notice smoother edges, but a
    // shifted overall colour or a missing area moves them.
    for (int level = 0; level < 3; ++level)
        EXPECT_LT(glm::length(means[level] - means[3]), 0.03f) << "quality " << level;
}

}  // namespace
