/*
 * Builds small UI scenes, draws them into an offscreen window and compares the pixels read back
 * with expected colours. A test sets up objects, calls Render, and then asks At, AtCanvas or Lit,
 * which look at the copy left in pixels_, so a change to the scene shows there only after another
 * Render. The window, ImGui layer and default renderer are shared by the suite, while the scene
 * objects belong to one test. The sprite and font tests add an engine or renderers of their own,
 * because the assets directory and the font file are given at construction.
 */
#include "platform/render/ui_renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/render/imgui_layer.h"
#include "platform/render/ui_pointer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_test_support.h"
#include "render_test_support.h"

namespace engine {
namespace {

using Rgb = std::array<int, 3>;
// Colour channels of 0 and 1 read back as exactly 0 and 255, so opaque colours made of them are
// compared without a tolerance.
constexpr Rgb kRed{255, 0, 0}, kBlack{0, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255};

// One small window, ImGui and the renderer for the whole suite: making a GL context is the
// slow part.
class UiRendererTest : public ui_test::UiTest {
  protected:
    // 4:3, so that the usual 16:9 canvas shows between bars above and below.
    static constexpr int kWidth = 320, kHeight = 240;

    // Order matters: the layer is built on the window, and the renderer comes after both. The raw
    // pointers own their objects until TearDownTestSuite deletes them in reverse.
    static void SetUpTestSuite() {
        window_ = render_test::OffscreenWindow(kWidth, kHeight).release();
        layer_ = new ImGuiLayer(*window_);
        renderer_ = new UiRenderer();
    }
    static void TearDownTestSuite() {
        delete renderer_;
        delete layer_;
        delete window_;
    }

    // Canvas units are window pixels unless a test asks for the usual reference size.
    GameObject& canvasObject = MakeCanvas({kWidth, kHeight});

    // Also called by the initialiser of canvasObject, while the fixture is still being
    // constructed, so it must not touch fixture members declared further down.
    GameObject& MakeCanvas(Vec2 reference) {
        GameObject& o = scene.CreateObject("Canvas");
        o.AddComponent<Canvas>().referenceResolution = reference;
        o.AddComponent<RectTransform>();
        return o;
    }
    // Positions are canvas units from the parent's bottom-left corner.
    GameObject& Element(const char* name, GameObject& parent, float x, float y, float w, float h) {
        GameObject& o = scene.CreateObject(name, &parent.transform());
        auto& rt = o.AddComponent<RectTransform>();
        // With both anchors and the pivot in the lower-left corner, anchoredPosition is the
        // distance between the two lower-left corners and sizeDelta is the plain size.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
        return o;
    }
    Image& Picture(const char* name, GameObject& parent, float x, float y, float w, float h,
                   glm::vec4 colour) {
        Image& image = Element(name, parent, x, y, w, h).AddComponent<Image>();
        image.color = colour;
        return image;
    }

    // Draws one frame on black; returns what Draw counted.
    int Render(Engine& on, UiRenderer& with, const UiPointer* pointer) {
        // Set for each frame, so that the drawing and the read-back cover the same 320 x 240
        // pixels.
        glViewport(0, 0, kWidth, kHeight);
        layer_->BeginFrame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const int drawn = with.Draw(on, kWidth, kHeight, pointer);
        layer_->EndFrame();
        // Four bytes a pixel. Rows of 1280 bytes meet OpenGL's default 4-byte row alignment, so
        // the read adds no padding that would upset the indexing in At.
        pixels_.assign(size_t(kWidth) * kHeight * 4, 0);
        // Read after EndFrame, so that the copy holds the finished ImGui frame.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        return drawn;
    }
    // For a scene in another engine, still drawn with the suite's renderer.
    int Render(Engine& on) { return Render(on, *renderer_, nullptr); }
    int Render(const UiPointer* pointer = nullptr) { return Render(engine, *renderer_, pointer); }

    // x right and y down from the window's top-left pixel, as on screen.
    Rgb At(int x, int y) const {
        // OpenGL delivers the bottom row first, so screen row y is stored as row 239 - y: At(0, 0)
        // starts at byte 239 * 320 * 4 = 305920. There is no bounds check; x and y must lie inside
        // the window.
        const size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // The pixel showing a canvas point, for canvases whose units are pixels.
    Rgb AtCanvas(float x, float y) const {
        // Canvas y runs upwards and screen y downwards: canvas point (20, 20) is screen pixel (20,
        // 219). Fractions are cut off.
        return At(static_cast<int>(x), kHeight - 1 - static_cast<int>(y));
    }
    struct Box {
        // Starts inside out, so that the first lit pixel sets all four edges. The edges are
        // inclusive, and right stays at -1 when nothing was lit.
        int left = kWidth, top = kHeight, right = -1, bottom = -1;
        bool empty() const { return right < 0; }
    };
    // The pixels brighter than half in the green channel, as screen rows and columns.
    Box Lit() const {
        // Green, white and yellow count as lit; pure red and blue do not.
        Box box;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y)[1] > 128) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object.
    static Window* window_;
    static ImGuiLayer* layer_;
    static UiRenderer* renderer_;
    std::vector<std::uint8_t> pixels_;
};

Window* UiRendererTest::window_ = nullptr;
ImGuiLayer* UiRendererTest::layer_ = nullptr;
UiRenderer* UiRendererTest::renderer_ = nullptr;

TEST_F(UiRendererTest, ARedImageFillingItsCanvasColoursTheWindowAndAnInactivePanelDrawsNothing) {
    // Fitting 1280 x 720 into 320 x 240 gives a scale of 0.25 and a picture of 320 x 180, which
    // leaves (240 - 180) / 2 = 30 rows above and below.
    GameObject& canvas = MakeCanvas({1280, 720});
    GameObject& panel = scene.CreateObject("Panel", &canvas.transform());
    auto& rt = panel.AddComponent<RectTransform>();
    // Anchors in opposite corners with a sizeDelta of zero stretch the panel over its whole
    // parent.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    panel.AddComponent<Image>().color = {1, 0, 0, 1};
    canvasObject.SetActive(false);  // only the 16:9 canvas this time

    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), kRed);
    EXPECT_EQ(At(kWidth / 2, 31), kRed) << "the shown area starts below a 30-pixel bar";
    // The upper bar is rows 0 to 29 and the lower one rows 210 to 239. The probes at 28, 31 and
    // 212 keep off the exact edge, where rounding could decide.
    EXPECT_EQ(At(kWidth / 2, 28), kBlack) << "the bar above it";
    EXPECT_EQ(At(kWidth / 2, kHeight - 28), kBlack) << "the bar below it";

    panel.SetActive(false);
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), kBlack);

    // The object is switched on again first, so that the disabled component alone must keep the
    // panel from being drawn.
    panel.SetActive(true);
    panel.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(Render(), 0) << "a disabled graphic";
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), kBlack);
}

TEST_F(UiRendererTest, ChildrenDrawOverParentsAndHigherCanvasesOverLowerOnes) {
    GameObject& back = Picture("Back", canvasObject, 0, 0, 200, 200, {1, 0, 0, 1}).gameObject();
    Picture("Front", back, 50, 50, 100, 100, {0, 1, 0, 1});
    GameObject& top = MakeCanvas({kWidth, kHeight});
    top.GetComponent<Canvas>()->sortingOrder = 1;
    Picture("Corner", top, 0, 0, 40, 40, {1, 1, 1, 1});
    // The other canvas was made later, so drawing in order of creation would leave its white
    // corner on top; only the sorting order can give red here.
    canvasObject.GetComponent<Canvas>()->sortingOrder = 2;  // now above the "top" one

    EXPECT_EQ(Render(), 3);
    // Inside Front, which covers 50 to 150 both ways, and so inside its parent as well.
    EXPECT_EQ(AtCanvas(100, 100), kGreen);
    EXPECT_EQ(AtCanvas(20, 20), kRed) << "the canvas sorted higher covers the other";
    // Now below the other canvas's 1. Point (20, 20) lies in both Back and Corner and changes from
    // red to white, while (30, 100) lies in Back alone and stays red.
    canvasObject.GetComponent<Canvas>()->sortingOrder = 0;
    Render();
    EXPECT_EQ(AtCanvas(20, 20), kWhite);
    EXPECT_EQ(AtCanvas(30, 100), kRed);
}

TEST_F(UiRendererTest, FilledImagesShowOnlyTheirFilledPart) {
    // Covers x 60 to 260 and y 20 to 220, so the quarters are 100 pixels square.
    Image& ring = Picture("Ring", canvasObject, 60, 20, 200, 200, {1, 0, 0, 1});
    ring.type = ImageType::Filled;
    // Expected at the middles of the quarters, top-left, top-right, bottom-left,
    // bottom-right: R red, - not drawn, * on the edge of the fill.
    struct Case {
        FillMethod method;
        // Where the fill starts. For Radial360, 0 is the bottom, 1 the right, 2 the top and 3 the
        // left: half a turn clockwise from the bottom covers the left half, "R-R-".
        int origin;
        bool clockwise;
        // A share of the method's full sweep. For Radial360, 0.3 is 108 degrees: counterclockwise
        // from the left that fills the bottom-left quarter and 18 degrees of the next, short of
        // its middle at 45, hence "--R-".
        float amount;
        // Read in the order of middles below, so the two must be changed together.
        const char* quarters;
    } cases[] = {
        {FillMethod::Horizontal, 0, true, 0.5f, "R-R-"},
        {FillMethod::Horizontal, 1, true, 0.5f, "-R-R"},
        {FillMethod::Vertical, 0, true, 0.5f, "--RR"},
        {FillMethod::Vertical, 1, true, 0.5f, "RR--"},
        {FillMethod::Radial360, 2, true, 0.25f, "-R--"},
        {FillMethod::Radial360, 2, false, 0.25f, "R---"},
        {FillMethod::Radial360, 0, true, 0.5f, "R-R-"},
        {FillMethod::Radial360, 1, true, 0.75f, "R-RR"},
        {FillMethod::Radial360, 3, false, 0.3f, "--R-"},
        {FillMethod::Radial180, 0, true, 0.5f, "R-R-"},
        {FillMethod::Radial180, 1, false, 0.5f, "--RR"},
        {FillMethod::Radial90, 0, true, 0.5f, "R**-"},
        {FillMethod::Radial90, 2, false, 0.5f, "R**-"},
        {FillMethod::Radial90, 3, true, 1.0f, "RRRR"},
        {FillMethod::Radial360, 0, true, 0.0f, "----"},
    };
    // Canvas coordinates, y upwards, so the top quarters have the larger y.
    const Vec2 middles[] = {{110, 170}, {210, 170}, {110, 70}, {210, 70}};
    for (const Case& c : cases) {
        ring.fillMethod = c.method;
        ring.fillOrigin = c.origin;
        ring.fillClockwise = c.clockwise;
        ring.SetFillAmount(c.amount);
        const std::string label = "method " + std::to_string(int(c.method)) + " origin " +
                                  std::to_string(c.origin) + (c.clockwise ? " cw " : " ccw ") +
                                  std::to_string(c.amount);
        // An image filled to nothing is left out of the count, not counted as an empty one.
        EXPECT_EQ(Render(), c.amount > 0.0f ? 1 : 0) << label;
        for (int q = 0; q < 4; ++q) {
            // Half of a Radial90 sweep ends on the diagonal, which runs through these middles, so
            // either colour could turn up there.
            if (c.quarters[q] == '*') continue;
            const Rgb expected = c.quarters[q] == 'R' ? kRed : kBlack;
            EXPECT_EQ(AtCanvas(middles[q].x, middles[q].y), expected) << label << " quarter " << q;
        }
        EXPECT_EQ(AtCanvas(40, 120), kBlack) << label << ": outside the image";
    }
    ring.type = ImageType::Simple;  // the fill only counts for filled images
    // If the amount still counted, a tenth of the image could not reach all four middles.
    ring.SetFillAmount(0.1f);
    Render();
    for (const Vec2& m : middles) EXPECT_EQ(AtCanvas(m.x, m.y), kRed);
}

TEST_F(UiRendererTest, TextIsAlignedWrappedAndKeptInsideItsRectangle) {
    GameObject& labelObject = Element("Label", canvasObject, 20, 20, 280, 200);
    Text& label = labelObject.AddComponent<Text>();
    label.color = {0, 1, 0, 1};
    label.fontSize = 40;
    label.text = "HH";
    // The rectangle on screen: columns 20..299, rows 20..219.
    struct Case {
        TextAlignment alignment;
        // The middle of the rectangle is ((20 + 300) / 2, (20 + 220) / 2) = (160, 120). The other
        // cases step inwards from an edge to where the middle of the text should be.
        int centreX, centreY;  // where the lit pixels centre, within 12 pixels
    } cases[] = {
        {TextAlignment::UpperLeft, 20 + 28, 20 + 22},    {TextAlignment::MiddleCenter, 160, 120},
        {TextAlignment::LowerRight, 300 - 28, 220 - 18}, {TextAlignment::MiddleLeft, 20 + 28, 120},
        {TextAlignment::UpperRight, 300 - 28, 20 + 22},
    };
    for (const Case& c : cases) {
        label.alignment = c.alignment;
        EXPECT_EQ(Render(), 1);
        const Box lit = Lit();
        // Must stop the test: an empty box has its middle at (320 - 1) / 2 = 159 and (240 - 1) / 2
        // = 119, which would pass for centred text.
        ASSERT_FALSE(lit.empty()) << int(c.alignment);
        EXPECT_NEAR((lit.left + lit.right) / 2, c.centreX, 12) << int(c.alignment);
        EXPECT_NEAR((lit.top + lit.bottom) / 2, c.centreY, 12) << int(c.alignment);
        EXPECT_GT(lit.right - lit.left, 40) << "two letters at 40 pixels";
    }

    // A long text wraps at the rectangle's width; what does not fit below is cut off.
    label.alignment = TextAlignment::UpperLeft;
    label.text = "HH HH HH HH HH HH HH HH HH HH HH HH HH";
    // The pivot is the lower-left corner, so the rectangle keeps that corner and loses space at
    // the top and right: columns 20 to 169, canvas y 20 to 149.
    labelObject.GetComponent<RectTransform>()->sizeDelta = {150, 130};  // rows 90..219
    Render();
    const Box wrapped = Lit();
    EXPECT_GE(wrapped.left, 20);
    EXPECT_LT(wrapped.right, 170) << "wrapped at the width";
    EXPECT_GE(wrapped.top, 90);
    EXPECT_LE(wrapped.bottom, 219) << "cut at the bottom";
    // Two lines at a font size of 40 would span only about 80 rows.
    EXPECT_GT(wrapped.bottom - wrapped.top, 100) << "three lines show";

    // Empty text adds nothing to the count, although its object stays active.
    label.text = "";
    EXPECT_EQ(Render(), 0);
}

TEST_F(UiRendererTest, ControlsShowTheirPartsFromTheirState) {
    // A progress bar as the finish bay builds it: a background and a "Fill" child.
    GameObject& barObject = Element("Progress", canvasObject, 20, 180, 200, 40);
    barObject.AddComponent<Image>().color = {0, 0, 1, 1};
    // No part is handed to its control in this test: each is just a child object with a fixed
    // name, "Fill", "Checkmark", "Handle" or "Placeholder".
    Slider& progress = barObject.AddComponent<Slider>();
    progress.interactable = false;
    Picture("Fill", barObject, 0, 0, 200, 40, {1, 0, 0, 1});
    // A quarter of 200 is 50, so red should cover x 20 to 70; the probes at 30 and 100 lie on
    // either side of its end.
    progress.SetValue(0.25f);

    GameObject& toggleObject = Element("Sound", canvasObject, 240, 180, 40, 40);
    Toggle& toggle = toggleObject.AddComponent<Toggle>();
    Picture("Checkmark", toggleObject, 0, 0, 40, 40, {0, 1, 0, 1});
    toggle.SetIsOn(false);

    GameObject& scrollObject = Element("Scroll", canvasObject, 20, 120, 200, 40);
    Scrollbar& scroll = scrollObject.AddComponent<Scrollbar>();
    // Made with no width, so what shows of the handle must come from the scrollbar's size.
    Picture("Handle", scrollObject, 0, 0, 0, 40, {1, 1, 1, 1});
    // The handle is a quarter of 200, or 50, wide: x 170 to 220 at value 1 and x 20 to 70 at value
    // 0.
    scroll.SetSize(0.25f);
    scroll.SetValue(1.0f);

    GameObject& fieldObject = Element("Name", canvasObject, 20, 40, 200, 50);
    fieldObject.AddComponent<Image>().color = {0, 0, 0, 1};
    InputField& field = fieldObject.AddComponent<InputField>();
    // A plain yellow image instead of text, so that one pixel can tell whether it is drawn. It
    // covers x 170 to 200 and y 50 to 80.
    Picture("Placeholder", fieldObject, 150, 10, 30, 30, {1, 1, 0, 1});

    Render();
    EXPECT_EQ(AtCanvas(30, 200), kRed) << "the fill's first quarter";
    EXPECT_EQ(AtCanvas(100, 200), (Rgb{0, 0, 255})) << "past the value: the background";
    EXPECT_EQ(AtCanvas(260, 200), kBlack) << "the checkmark of a toggle that is off";
    EXPECT_EQ(AtCanvas(200, 140), kWhite) << "the handle at the end of the bar";
    EXPECT_NE(AtCanvas(100, 140), kWhite) << "no handle at the start";
    EXPECT_EQ(AtCanvas(185, 65), (Rgb{255, 255, 0})) << "the placeholder of an empty field";

    // Turns each state round, so that the same spots must change colour and a part drawn without
    // regard to its control is caught.
    progress.SetValue(1.0f);
    toggle.SetIsOn(true);
    scroll.SetValue(0.0f);
    field.SetText("Jo");
    Render();
    EXPECT_EQ(AtCanvas(200, 200), kRed);
    EXPECT_EQ(AtCanvas(260, 200), kGreen);
    EXPECT_EQ(AtCanvas(40, 140), kWhite);
    EXPECT_NE(AtCanvas(200, 140), kWhite);
    EXPECT_EQ(AtCanvas(185, 65), kBlack) << "no placeholder over typed text";

    // The field draws its text itself: light on its dark background, with a caret while the
    // pointer edits it.
    field.SetText("");
    // Stops at x 150, short of the placeholder, whose yellow would count as lit.
    const auto litInField = [&] {
        int lit = 0;
        for (int x = 20; x < 150; ++x)
            for (int y = 40; y < 90; ++y) lit += AtCanvas(float(x), float(y))[1] > 128;
        return lit;
    };
    UiPointer pointer;
    // Drawn with a pointer that is not editing yet, so that light pixels found later come from the
    // editing.
    Render(&pointer);
    EXPECT_EQ(litInField(), 0);
    // The pointer takes window pixels, so the canvas point (60, 65), inside the field, is
    // converted the way the canvas is shown.
    const CanvasMapping mapping =
        CanvasMapping::For(*canvasObject.GetComponent<Canvas>(), kWidth, kHeight);
    // The press has to land on a control and the release has to follow before the field counts as
    // being edited.
    ASSERT_TRUE(pointer.Press(engine, mapping.ToPixels({60, 65}), kWidth, kHeight));
    pointer.Release(engine, mapping.ToPixels({60, 65}), kWidth, kHeight);
    ASSERT_TRUE(pointer.editingText());
    Render(&pointer);
    const int caret = litInField();
    EXPECT_GT(caret, 0) << "a caret";
    pointer.Text("HH");
    Render(&pointer);
    // The margin of 50 pixels is there so that a caret that merely moved does not pass for two
    // letters.
    EXPECT_GT(litInField(), caret + 50) << "the typed text";
}

TEST_F(UiRendererTest, SpritesAreDrawnAndOneThatCannotBeReadIsReportedOnceAndTinted) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("ui_sprites_" + std::to_string(::getpid()));
    std::filesystem::create_directories(assets / "ui");
    const std::uint8_t green[4 * 4 * 4] = {
#define P 0, 255, 0, 255
        P, P, P, P, P, P, P, P, P,
        P, P, P, P, P, P, P
#undef P
    };
    // The last argument is the length of a row in bytes, 4 pixels of 4 bytes; a result of 0 means
    // the file was not written.
    ASSERT_TRUE(stbi_write_png((assets / "ui" / "green.png").c_str(), 4, 4, 4, green, 16));
    // Opens like a PNG file but cannot be decoded. The temporary stream closes the file at the end
    // of the statement, before it is read.
    std::ofstream(assets / "ui" / "broken.png") << "\x89PNG but not really";

    Engine::Options options;
    options.assetsDir = assets;
    options.openStore = false;
    Engine withSprites{options};
    Scene& sprites = withSprites.CreateEmptyScene("sprites");
    GameObject& canvas = sprites.CreateObject("Canvas");
    canvas.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};
    // Does the work of Element and Picture again, because those create objects in the fixture's
    // scene and not in this engine's.
    const auto sprite = [&](const char* name, float x, const char* file) {
        GameObject& o = sprites.CreateObject(name, &canvas.transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {x, 100};
        rt.sizeDelta = {60, 60};
        Image& image = o.AddComponent<Image>();
        image.sprite = file;
        image.color = {1, 1, 1, 1};
    };
    sprite("Good", 10, "ui/green.png");
    sprite("Broken", 80, "ui/broken.png");
    sprite("Missing", 150, "ui/nothing.png");
    sprite("Outside", 220, "../outside.png");

    // The three images without a usable sprite are counted too, since they are drawn in their
    // plain colour.
    EXPECT_EQ(Render(withSprites), 4);
    Render(withSprites);  // a second frame reports nothing new
    EXPECT_EQ(AtCanvas(40, 130), kGreen);
    for (float x : {110.0f, 180.0f, 250.0f})
        EXPECT_EQ(AtCanvas(x, 130), kWhite) << "the tint alone at " << x;
    std::vector<std::string> errors;
    // Picks out the sprite errors, so that other lines in this engine's log do not disturb the
    // count.
    for (const LogLine& line : withSprites.log().Lines())
        if (line.level == LogLevel::Error && line.text.find("UI sprite") != std::string::npos)
            errors.push_back(line.text);
    // Two frames with three bad sprites would give six lines if each frame reported them. The
    // order is that in which the images were created.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("'ui/broken.png': not an image"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("'ui/nothing.png': no such file"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("'../outside.png': a sprite is a path inside"), std::string::npos)
        << errors[2];
    std::filesystem::remove_all(assets);
}

TEST_F(UiRendererTest, AFontThatCannotBeUsedLeavesImGuiOwnFontAndTextStillShows) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ui_fonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "words.ttf") << "this is not a font at all";
    {
        // Takes the first 4000 bytes of the real default font, so the file begins as a proper font
        // and then breaks off. The inner block closes the source, and gcount writes no more than
        // was read.
        std::ifstream whole(UiFonts::kDefaultFile, std::ios::binary);
        std::vector<char> head(4000);
        whole.read(head.data(), std::streamsize(head.size()));
        std::ofstream(dir / "cut.ttf", std::ios::binary).write(head.data(), whole.gcount());
    }
    Text& label = Element("Label", canvasObject, 20, 20, 280, 200).AddComponent<Text>();
    label.color = {0, 1, 0, 1};
    label.fontSize = 40;
    label.text = "HH";
    struct Case {
        std::filesystem::path file;
        // A part of the expected message; the file name is looked for separately in the log.
        const char* reason;
    } cases[] = {
        {dir / "absent.ttf", "cannot open the file"},
        {dir / "words.ttf", "not a single TrueType or OpenType font"},
        {dir / "cut.ttf", "cut short"},
    };
    for (const Case& c : cases) {
        // Errors pile up over the cases, so each case is measured against the count just before
        // its renderer is made.
        const size_t errorsBefore = Errors().size();
        UiRenderer fallback(c.file);
        EXPECT_TRUE(fallback.fonts().fallback()) << c.file;
        EXPECT_NE(fallback.fonts().error().find(c.reason), std::string::npos)
            << fallback.fonts().error();
        // Exactly one new error for each renderer; the next line needs at least one to look at.
        ASSERT_EQ(Errors().size(), errorsBefore + 1) << c.file;
        EXPECT_NE(Errors().back().find(c.file.string()), std::string::npos) << Errors().back();
        EXPECT_EQ(Render(engine, fallback, nullptr), 1) << c.file;
        EXPECT_FALSE(Lit().empty()) << c.file;
    }
    // The failed renderers must not have affected the suite's own, which uses the default font.
    EXPECT_FALSE(renderer_->fonts().fallback()) << renderer_->fonts().error();
    std::filesystem::remove_all(dir);

    // Made after ImGui's first frame: the atlas goes up again with the new faces in it.
    UiRenderer late;
    // With the fallback font the checks below would pass without the new faces having been loaded
    // at all.
    ASSERT_FALSE(late.fonts().fallback());
    EXPECT_EQ(Render(engine, late, nullptr), 1);
    EXPECT_FALSE(Lit().empty());
}

}  // namespace
}  // namespace engine
