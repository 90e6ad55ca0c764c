/*
 * Tests the garage colour picker from loading its image on wake, through placing and drawing it in
 * the GUI pass, to reading the pixel under a held pointer. AddPicker wakes the component, and
 * GuiPass then runs the GUI step against a fake backend that records the rects and answers for the
 * press. Pointer y counts up from the bottom of the screen while GUI rects count down from the
 * top, so many expected numbers come from crossing between the two. The last test uses a real
 * offscreen window instead and reads its pixels back.
 */
#include "garage/color_picker.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "helpers/temp_dir.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/graphics/texture2d.h"
#include "platform/render/screenshot.h"
#include "platform/render/window.h"
#include "platform/render/window_frontend.h"
#include "platform/ui/immediate_gui.h"

namespace {

// A 256 x 256 picker image whose pixel at column x, row y counted from the BOTTOM is
// (x, y, 40, 255): a read tells which pixel it took.
std::string CodedPicker() {
    // 256 is the largest side for which a column or row still fits in one byte without repeating.
    constexpr int kSide = 256;
    std::vector<std::uint8_t> rgba;
    for (int fileRow = 0; fileRow < kSide; ++fileRow)
        for (int x = 0; x < kSide; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x),
                                     static_cast<std::uint8_t>(kSide - 1 - fileRow), 40, 255});
    std::string png;
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            // Appending keeps the image whole whether the writer hands over its bytes in one call
            // or in several.
            static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
        },
        &png, kSide, kSide, 4, rgba.data(), kSide * 4);
    return png;
}

glm::vec4 Coded(int column, int row) {
    return glm::vec4(static_cast<float>(column), static_cast<float>(row), 40.0f, 255.0f) / 255.0f;
}

// Presses every control it is asked to draw, as a pointer held on it would.
class HoldingBackend : public engine::GuiBackend {
  public:
    // Set to false, the control is still drawn and recorded but reports no press.
    bool held = true;
    std::vector<engine::Rect> drawn;
    bool RepeatButton(const engine::Rect& rect, const engine::Texture2D&) override {
        drawn.push_back(rect);
        return held;
    }
};

// Its blue of 0.125 differs from the 40/255 (about 0.157) of the coded image, so no pixel that is
// read can be mistaken for it.
const glm::vec4 kUnpicked{0.5f, 0.25f, 0.125f, 1.0f};

class ColorPickerTest : public ::testing::Test {
  protected:
    ColorPickerTest() {
        assets_.Write("textures/picker.png", CodedPicker());
        e_.device().SetScreen({1920, 1080});
    }

    // The picker on the garage camera, woken with its image set as a scene would set it.
    ColorPicker& AddPicker(const std::string& image = "textures/picker.png") {
        engine::GameObject& camera = scene_.CreateObject("GarageCamera");
        // The camera stays inactive until the fields are set, so the wake at SetActive(true) finds
        // the image path already there.
        camera.SetActive(false);
        ColorPicker& picker = camera.AddComponent<ColorPicker>();
        picker.colorPicker = {image};
        picker.setColor = picker.lastSetColor = kUnpicked;
        camera.SetActive(true);
        e_.Frame(1.0 / 60);  // started: the GUI pass reaches it
        return picker;
    }
    void GuiPass() {
        // The local object makes backend_ current until the end of this scope, so it has to be
        // created before RunOnGUI. Without it no control reports a press, as the headless test
        // below shows.
        engine::GuiPass pass(backend_);
        e_.RunOnGUI();
    }

    // Declared before e_, which takes its path, so the directory outlives the engine.
    test_helpers::TempDir assets_;
    engine::Engine e_{{.dataDir = {}, .assetsDir = assets_.path(), .seed = 0, .openStore = false}};
    engine::Scene& scene_ = e_.CreateEmptyScene("VRO_MainMenu");
    HoldingBackend backend_;
};

TEST_F(ColorPickerTest, AwakeLoadsTheImageAndTheFirstPassPlacesItInTheBottomRightCorner) {
    ColorPicker& picker = AddPicker();
    ASSERT_NE(picker.texture(), nullptr);
    EXPECT_EQ(picker.displayPicker.path, "textures/picker.png");
    EXPECT_EQ(picker.textureWidth, 256);
    EXPECT_EQ(picker.textureHeight, 256);
    backend_.held = false;
    GuiPass();
    // 1920 - 256 = 1664 and 1080 - 256 = 824: the image's own size, measured back from the right
    // and bottom edges of the screen.
    EXPECT_EQ(picker.positionLeft, 1664);
    EXPECT_EQ(picker.positionTop, 824);
    ASSERT_EQ(backend_.drawn.size(), 1u);
    EXPECT_EQ(backend_.drawn[0], (engine::Rect{1664.0f, 824.0f, 256.0f, 256.0f}));
    EXPECT_EQ(picker.setColor, kUnpicked);
    EXPECT_FALSE(picker.clickDown);
}

TEST_F(ColorPickerTest, AHoldOnThePickersTopLeftPixelReadsRowMinusOneWhichWrapsToTheTopRow) {
    ColorPicker& picker = AddPicker();
    // The top-left pixel of a 256-pixel picker on a 1080-pixel screen is 255 pixels up.
    e_.input().SetPointer({1664.0f, 255.0f}, true);
    GuiPass();
    // Measured from the picker's top edge the row is 824 - (1080 - 255) = -1, which wraps over 256
    // rows to 255, the top row of the image.
    EXPECT_EQ(picker.setColor, Coded(0, 255));
    EXPECT_EQ(picker.lastSetColor, Coded(0, 255));
    EXPECT_TRUE(picker.clickDown) << "the orbit camera must hold still while the player paints";
}

TEST_F(ColorPickerTest, APickReadsThePixelUnderThePointerTruncated) {
    ColorPicker& picker = AddPicker();
    // Columns come from the pointer's x minus the left edge: 1700.9 - 1664 = 36.9 gives 36, and a
    // y of 100.7 gives row 100.
    struct Case {
        engine::Vec2 pointer;
        int column, row;
    } cases[] = {
        {{1919.0f, 0.0f}, 255, 0},     // bottom-right corner
        {{1700.9f, 100.7f}, 36, 100},  // truncated, not rounded
        {{1664.0f, 255.99f}, 0, 255},  // still the top row
        {{1791.5f, 128.0f}, 127, 128},
    };
    for (const Case& c : cases) {
        // Cleared so that each pick has to raise the flag itself instead of passing on the one
        // left by the case before.
        picker.clickDown = false;
        // PickAt is given the screen size and is called here without a GuiPass to place the picker
        // first.
        ASSERT_TRUE(picker.PickAt(c.pointer, {1920, 1080}));
        EXPECT_EQ(picker.setColor, Coded(c.column, c.row)) << c.pointer.x << ", " << c.pointer.y;
        EXPECT_EQ(picker.lastSetColor, picker.setColor);
        EXPECT_TRUE(picker.clickDown);
    }
}

TEST_F(ColorPickerTest, AHiddenOrSwitchedOffPickerTakesNoPress) {
    const struct Case {
        const char* name;
        void (*hide)(ColorPicker&);
    } cases[] = {
        {"showPicker false", [](ColorPicker& p) { p.showPicker = false; }},
        {"component disabled", [](ColorPicker& p) { p.SetEnabled(false); }},
        {"camera inactive", [](ColorPicker& p) { p.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        ColorPicker& picker = AddPicker();
        c.hide(picker);
        // The backend keeps its records between cases, so they are dropped before the pass being
        // tested.
        backend_.drawn.clear();
        // This point lies on the picker, at column 36 and row 100, so a picker that was still
        // active would change the colours.
        e_.input().SetPointer({1700.0f, 100.0f}, true);
        GuiPass();
        EXPECT_TRUE(backend_.drawn.empty()) << c.name;
        EXPECT_EQ(picker.setColor, kUnpicked) << c.name;
        EXPECT_EQ(picker.lastSetColor, kUnpicked) << c.name;
        EXPECT_FALSE(picker.clickDown) << c.name;
        picker.gameObject().SetActive(false);  // out of the next case's way
    }
}

TEST_F(ColorPickerTest, WithoutAGuiBackendNothingIsPressed) {
    ColorPicker& picker = AddPicker();
    e_.input().SetPointer({1700.0f, 100.0f}, true);
    e_.RunOnGUI();  // a headless run: no pass under way
    // The picker still works out its place without a backend; only the drawing and the press are
    // missing.
    EXPECT_EQ(picker.positionLeft, 1664);
    EXPECT_EQ(picker.setColor, kUnpicked);
    EXPECT_FALSE(picker.clickDown);
}

TEST_F(ColorPickerTest, AnImageThatCannotBeLoadedIsOneErrorAndThePickerThenDoesNothing) {
    assets_.Write("textures/broken.png", "not an image");
    for (const std::string image : {"textures/missing.png", "textures/broken.png", ""}) {
        // The log grows over the cases, so only lines added after this mark are counted.
        const size_t before = e_.log().Lines().size();
        ColorPicker& picker = AddPicker(image);
        std::vector<std::string> errors;
        for (size_t i = before; i < e_.log().Lines().size(); ++i)
            if (e_.log().Lines()[i].level == engine::LogLevel::Error)
                errors.push_back(e_.log().Lines()[i].text);
        ASSERT_EQ(errors.size(), 1u) << image;
        EXPECT_TRUE(errors[0].starts_with(image.empty() ? "ColorPicker: no picker image"
                                                        : "ColorPicker: " + image + ": "))
            << errors[0];
        EXPECT_EQ(picker.texture(), nullptr);
        backend_.drawn.clear();
        e_.input().SetPointer({1700.0f, 100.0f}, true);
        GuiPass();
        EXPECT_TRUE(backend_.drawn.empty()) << image;
        // Without a texture PickAt returns false and leaves the colours alone, even for a point
        // that would lie on the picker.
        EXPECT_FALSE(picker.PickAt({1700.0f, 100.0f}, {1920, 1080}));
        EXPECT_EQ(picker.setColor, kUnpicked) << image;
        EXPECT_FALSE(picker.clickDown) << image;
        picker.gameObject().SetActive(false);
    }
}

TEST(ColorPickerRegistration, EveryFieldIsFoundByItsDataName) {
    // The lookup is by text, so a field renamed in the registration fails here and the list below
    // has to follow.
    const engine::TypeDescriptor* type = engine::TypeRegistry::Global().Find("ColorPicker");
    ASSERT_NE(type, nullptr);
    for (const char* field :
         {"showPicker", "setColor", "colorPicker", "clickDown", "lastSetColor", "displayPicker",
          "positionLeft", "positionTop", "textureWidth", "textureHeight"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
}

TEST(GuiPointer, APixelOfTheRectHoldsItsEdgesIncluded) {
    // The rect's top edge of 824 is 1080 - 824 = 256 in pointer coordinates. Inside therefore
    // means x from 1664 up to but not including 1920, and y from 0 up to but not including 256.
    const engine::Rect rect{1664.0f, 824.0f, 256.0f, 256.0f};
    const engine::ScreenSize screen{1920, 1080};
    const struct Case {
        engine::Vec2 pointer;
        bool over;
    } cases[] = {
        {{1664.0f, 255.0f}, true},  {{1664.0f, 255.9f}, true},  {{1919.9f, 0.0f}, true},
        {{1663.9f, 100.0f}, false}, {{1664.0f, 256.0f}, false}, {{1920.0f, 100.0f}, false},
        {{1700.0f, -1.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::GUI::PointerOver(rect, c.pointer, screen), c.over)
            << c.pointer.x << ", " << c.pointer.y;
}

// The window draws the picker over everything, upright, and a held pointer picks through it.
TEST(ColorPickerWindow, DrawnUprightInTheCornerAndPickedByTheHeldPointer) {
    test_helpers::TempDir assets;
    assets.Write("textures/picker.png", CodedPicker());
    engine::Engine e({.dataDir = {}, .assetsDir = assets.path(), .seed = 0, .openStore = false});
    // Called before Attach, because the choice has to be made by the time the window is created.
    engine::Window::PreferOffscreenWithoutDisplay();
    engine::WindowFrontend& frontend =
        engine::WindowFrontend::Attach(e, engine::WindowFrontend::Offscreen(640, 360));
    auto& scene = e.CreateEmptyScene("VRO_MainMenu");
    engine::GameObject& camera = scene.CreateObject("GarageCamera");
    camera.SetActive(false);
    ColorPicker& picker = camera.AddComponent<ColorPicker>();
    picker.colorPicker = {"textures/picker.png"};
    camera.SetActive(true);
    e.Frame(1.0 / 60);

    e.input().SetPointer({384.0f, 255.0f}, true);  // the picker's top-left pixel
    frontend.DrawFrame();
    // 640 - 256 = 384; by the same rule the top edge is at 360 - 256 = 104, the row sampled below.
    EXPECT_EQ(picker.positionLeft, 384);
    EXPECT_EQ(picker.setColor, Coded(0, 255));
    EXPECT_TRUE(picker.clickDown);

    const engine::PixelImage shot = engine::ReadFramebuffer(640, 360);
    // Returns red and green, which in the coded image are the column and the row from the bottom.
    // Rows of the screenshot are counted from the top, with four bytes to a pixel.
    const auto at = [&shot](int x, int topRow) {
        const std::uint8_t* p = &shot.rgba[(static_cast<size_t>(topRow) * 640 + x) * 4];
        return std::make_pair(int(p[0]), int(p[1]));
    };
    EXPECT_EQ(at(384, 104), std::make_pair(0, 255));  // top-left: the image's top row
    EXPECT_EQ(at(639, 359), std::make_pair(255, 0));  // bottom-right: its bottom row
    // Column 500 - 384 = 116 and row 359 - 300 = 59 from the bottom. A point inside the image also
    // catches a wrong scale, which the corners alone could miss.
    EXPECT_EQ(at(500, 300), std::make_pair(116, 59));
}

}  // namespace
