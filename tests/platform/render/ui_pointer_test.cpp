/*
 * Checks how presses, moves, releases and typed text reach the controls on the canvases. The
 * mapping between canvas units and window pixels is tested first, because the other cases give
 * their points in canvas units and convert them through it. The fixture keeps one UiPointer
 * through a test, since a press decides which control the following moves and the release act on.
 * Buttons and pedals report numbers to a journal, while sliders, toggles, text fields and scroll
 * views are read directly.
 */
#include "platform/render/ui_pointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/ui_layout.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_test_support.h"

namespace engine {

namespace {

// Stands in for a game screen: notes which button reached it.
class UiPointerRecorder : public Component {
  public:
    // Set by MakeScreen to the fixture's vector before any button can fire, because Hit writes
    // through it.
    std::vector<int>* journal = nullptr;
    void Hit(int id) { journal->push_back(id); }
};

}  // namespace

// MakeButton and MakePedal refer to this component and to Hit by string, so the names have to
// agree.
STUNTDRIVE_REGISTER_COMPONENT(UiPointerRecorder, [](TypeInfo<UiPointerRecorder>& t) {
    t.Operation("Hit", &UiPointerRecorder::Hit);
});

namespace {

TEST(CanvasMapping, FitsTheReferenceAreaCentredAndMapsBothWays) {
    struct Case {
        const char* window;
        Vec2 reference;
        int width, height;
        // The smaller of the two ratios of window to reference, so the whole reference area fits.
        // For the tall window that is 720 / 1280 = 0.5625, not 1280 / 720.
        float scale;
        // Canvas y runs up and window y runs down. The tall window shows 720 x 0.5625 = 405 rows
        // with 437.5 left above and below, so canvas row 0 lies at 1280 - 437.5 = 842.5.
        Vec2 origin;  // the pixel of canvas 0,0
    } cases[] = {
        {"wide", {1280, 720}, 2560, 720, 1.0f, {640, 720}},
        {"tall", {1280, 720}, 720, 1280, 0.5625f, {0, 842.5f}},
        {"exact", {1280, 720}, 640, 360, 0.5f, {0, 360}},
        {"other reference", {800, 600}, 1000, 1000, 1.25f, {0, 875}},
    };
    Engine engine{Engine::Options{}};
    GameObject& object = engine.CreateEmptyScene("t").CreateObject("Canvas");
    Canvas& canvas = object.AddComponent<Canvas>();
    for (const Case& c : cases) {
        canvas.referenceResolution = c.reference;
        const CanvasMapping m = CanvasMapping::For(canvas, c.width, c.height);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.window;
        const Vec2 bottomLeft = m.ToPixels({0, 0});
        const Vec2 topRight = m.ToPixels(c.reference);
        EXPECT_FLOAT_EQ(bottomLeft.x, c.origin.x) << c.window;
        EXPECT_FLOAT_EQ(bottomLeft.y, c.origin.y) << c.window;
        // The shown area is centred: the margins on opposite sides match.
        EXPECT_NEAR(bottomLeft.x, c.width - topRight.x, 1e-3) << c.window;
        EXPECT_NEAR(topRight.y, c.height - bottomLeft.y, 1e-3) << c.window;
        const Vec2 middle = m.ToCanvas({c.width * 0.5f, c.height * 0.5f});
        EXPECT_NEAR(middle.x, c.reference.x * 0.5f, 1e-3) << c.window;
        EXPECT_NEAR(middle.y, c.reference.y * 0.5f, 1e-3) << c.window;
        // The last point lies outside the reference area, so the mapping must not clamp.
        for (Vec2 p : {Vec2{0, 0}, Vec2{100, 650}, Vec2{-20, 900}}) {
            const Vec2 back = m.ToCanvas(m.ToPixels(p));
            EXPECT_NEAR(back.x, p.x, 1e-3) << c.window;
            EXPECT_NEAR(back.y, p.y, 1e-3) << c.window;
        }
    }
    // A window without a size has no scale to divide by. The answer is NaN, which fails
    // comparisons with any edge and so lies inside no element.
    const Vec2 nowhere = CanvasMapping::For(canvas, 0, 0).ToCanvas({0, 0});
    EXPECT_TRUE(std::isnan(nowhere.x) && std::isnan(nowhere.y));
}

// Panels built in code; positions are canvas units from the parent's bottom-left corner.
class UiPointerTest : public ui_test::UiTest {
  protected:
    // Letterboxed on purpose: 640x360 of canvas shown between 80-pixel bars.
    static constexpr int kWidth = 800, kHeight = 360;

    GameObject& canvasObject = MakeCanvas("Canvas", 0);
    UiPointer pointer;
    std::vector<int> journal;
    GameObject& screen = MakeScreen();

    GameObject& MakeCanvas(const char* name, int sortingOrder) {
        GameObject& o = scene.CreateObject(name);
        o.AddComponent<Canvas>().sortingOrder = sortingOrder;
        o.AddComponent<RectTransform>();
        return o;
    }
    GameObject& MakeScreen() {
        GameObject& o = scene.CreateObject("Screen");
        o.AddComponent<UiPointerRecorder>().journal = &journal;
        return o;
    }
    GameObject& Element(const char* name, GameObject& parent, float x, float y, float w, float h) {
        GameObject& o = scene.CreateObject(name, &parent.transform());
        auto& rt = o.AddComponent<RectTransform>();
        // Puts the element's bottom-left corner at the given offset from the parent's and makes
        // sizeDelta its plain size.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
        return o;
    }
    Image& Picture(const char* name, GameObject& parent, float x, float y, float w, float h) {
        return Element(name, parent, x, y, w, h).AddComponent<Image>();
    }
    // As the scenes build them: an Image, the Button bound to an operation, a "Label" child.
    Button& MakeButton(const char* name, GameObject& parent, float x, float y, float w, float h,
                       int id) {
        GameObject& o = Element(name, parent, x, y, w, h);
        o.AddComponent<Image>();
        Button& button = o.AddComponent<Button>();
        ButtonBinding binding;
        binding.target = &screen;
        binding.component = "UiPointerRecorder";
        binding.operation = "Hit";
        binding.argument = id;
        button.onClick.push_back(binding);
        // As large as the button, so a press on the button meets this child on top and still has
        // to reach the Button on its parent.
        GameObject& label = Element("Label", o, 0, 0, w, h);
        label.AddComponent<Text>().text = name;
        return button;
    }

    // The scale is 0.5 with a bar of 80 pixels on the left, so canvas (200, 340) becomes pixel
    // (180, 190). Points on other canvases go through the main one too, which works because all
    // share the same reference size.
    Vec2 Pixel(Vec2 canvasPoint) const {
        return CanvasMapping::For(*canvasObject.GetComponent<Canvas>(), kWidth, kHeight)
            .ToPixels(canvasPoint);
    }
    // True when something on a canvas took the press, whether or not it is a control.
    bool Press(Vec2 at) { return pointer.Press(engine, Pixel(at), kWidth, kHeight); }
    void Move(Vec2 to) { pointer.Move(engine, Pixel(to), kWidth, kHeight); }
    void Release(Vec2 at) { pointer.Release(engine, Pixel(at), kWidth, kHeight); }
    // The result is that of the press; what the release set off shows in the journal or in the
    // control.
    bool Tap(Vec2 at) {
        const bool taken = Press(at);
        Release(at);
        return taken;
    }
};

TEST_F(UiPointerTest, TheTopmostElementTakesThePressAndHidesWhatIsUnder) {
    // Made after the main canvas, but sorted below it.
    GameObject& under = MakeCanvas("Under", -1);
    MakeButton("A", canvasObject, 100, 100, 300, 200, 1);
    MakeButton("B", canvasObject, 300, 150, 300, 200, 2);  // drawn after A: on top of it
    Picture("Backdrop", canvasObject, 800, 400, 400, 250);
    // Spans 900 to 1100 by 500 to 600, wholly behind Backdrop, which spans 800 to 1200 by 400 to
    // 650 on the higher canvas.
    MakeButton("C", under, 900, 500, 200, 100, 3);
    // This picture, Hidden and Off all lie over A or B and are passed over for different reasons:
    // no raycast target, inactive, disabled.
    Picture("SeeThrough", canvasObject, 120, 250, 50, 40).raycastTarget = false;
    MakeButton("Hidden", canvasObject, 500, 300, 50, 40, 4).gameObject().SetActive(false);
    Image& off = Picture("Off", canvasObject, 150, 120, 40, 40);
    off.SetEnabled(false);

    struct Case {
        const char* where;
        Vec2 at;
        // Kept apart from the clicks because a plain image takes the press and clicks nothing.
        bool taken;
        std::vector<int> clicked;
    } cases[] = {
        {"where B covers A", {350, 200}, true, {2}},
        {"on A alone, on its label", {150, 150}, true, {1}},
        {"through a graphic that is no raycast target", {130, 260}, true, {1}},
        {"through a disabled graphic", {160, 130}, true, {1}},
        {"through an inactive button", {510, 310}, true, {2}},
        {"on a plain image", {820, 420}, true, {}},
        {"the plain image over the lower canvas", {950, 520}, true, {}},
        {"on nothing", {1200, 50}, false, {}},
        {"in the bar beside the canvas", {-60, 300}, false, {}},
    };
    // The point in the bar has canvas x = -60, which is pixel 80 - 30 = 50, left of where the
    // canvas begins.
    for (const Case& c : cases) {
        journal.clear();
        EXPECT_EQ(Tap(c.at), c.taken) << c.where;
        EXPECT_EQ(journal, c.clicked) << c.where;
    }
    journal.clear();
    // Drops the main canvas below Under, whose order is -1. The new order must hold for the very
    // next press.
    canvasObject.GetComponent<Canvas>()->sortingOrder = -2;
    Tap({950, 520});
    EXPECT_EQ(journal, std::vector<int>{3}) << "now the other canvas is on top";
}

TEST_F(UiPointerTest, ControlsActOnReleaseOverTheSameStillInteractableControl) {
    Button& a = MakeButton("A", canvasObject, 100, 100, 200, 100, 1);
    MakeButton("B", canvasObject, 400, 100, 200, 100, 2);
    const Vec2 onA{150, 150}, onB{450, 150}, away{150, 600};

    // Both directions are tried, so neither the button pressed nor the one released on may click
    // by itself.
    Press(onA);
    Release(onB);
    Press(onB);
    Release(onA);
    EXPECT_TRUE(journal.empty()) << "released over another button";

    Press(onA);
    // Leaving the button while holding does not cancel the press; what counts is where the release
    // happens.
    Move(away);
    Move(onA);
    Release(onA);
    EXPECT_EQ(journal, std::vector<int>{1}) << "came back before letting go";

    // The empty journal checked at the end covers three sequences: made unusable while held,
    // pressed while unusable, and deactivated while held.
    journal.clear();
    Press(onA);
    a.interactable = false;
    Release(onA);
    EXPECT_TRUE(Press(onA)) << "a button that cannot be used still hides what is under it";
    Release(onA);
    a.interactable = true;
    Press(onA);
    a.gameObject().SetActive(false);
    Release(onA);
    EXPECT_TRUE(journal.empty());

    // A toggle's look is child images; a press on them flips it on release.
    GameObject& switchObject = Element("Sound", canvasObject, 100, 400, 60, 60);
    Toggle& toggle = switchObject.AddComponent<Toggle>();
    Picture("Background", switchObject, 0, 0, 60, 60);
    const Vec2 onToggle{130, 430};
    // The toggle starts on, so the first tap turns it off.
    Tap(onToggle);
    EXPECT_FALSE(toggle.isOn());
    Press(onToggle);
    Release(away);
    EXPECT_FALSE(toggle.isOn()) << "released elsewhere";
    toggle.interactable = false;
    Tap(onToggle);
    EXPECT_FALSE(toggle.isOn()) << "not interactable";
    toggle.interactable = true;
    Tap(onToggle);
    EXPECT_TRUE(toggle.isOn());
}

TEST_F(UiPointerTest, SlidersAndScrollbarsFollowTheDrag) {
    GameObject& volumeObject = Element("Volume", canvasObject, 200, 300, 400, 40);
    volumeObject.AddComponent<Image>();
    Slider& volume = volumeObject.AddComponent<Slider>();
    volume.SetMaxValue(10);
    // The slider spans x = 200 to 600 with values 0 to 10, so a press at 300 gives (300 - 200) /
    // 400 x 10 = 2.5.
    ASSERT_TRUE(Press({300, 320}));
    EXPECT_FLOAT_EQ(volume.value(), 2.5f) << "jumps to the press";
    Move({500, 320});
    EXPECT_FLOAT_EQ(volume.value(), 7.5f);
    // Far above the slider: along its length x = 400 is the middle, and the height of the pointer
    // does not count.
    Move({400, 700});
    EXPECT_FLOAT_EQ(volume.value(), 5.0f) << "the drag goes on off the slider";
    // Past the right end at 600, so the value stops at the maximum.
    Move({900, 320});
    EXPECT_FLOAT_EQ(volume.value(), 10.0f);
    Release({900, 320});
    Move({300, 320});
    EXPECT_FLOAT_EQ(volume.value(), 10.0f) << "released";

    // Taller than wide: it runs bottom to top. Without a graphic it still takes the pointer.
    Slider& pitch = Element("Pitch", canvasObject, 700, 100, 40, 400).AddComponent<Slider>();
    Press({720, 200});
    // The slider spans y = 100 to 500, so 400 is three quarters of the way up.
    Move({720, 400});
    Release({720, 400});
    EXPECT_FLOAT_EQ(pitch.value(), 0.75f);
    pitch.interactable = false;
    Press({720, 150});
    Move({720, 350});
    Release({720, 350});
    EXPECT_FLOAT_EQ(pitch.value(), 0.75f) << "not interactable";

    GameObject& barObject = Element("Bar", canvasObject, 200, 100, 400, 40);
    Scrollbar& bar = barObject.AddComponent<Scrollbar>();
    bar.SetSize(0.25f);  // the handle spans 200..300 at value 0
    Press({250, 120});
    EXPECT_FLOAT_EQ(bar.value(), 0.0f) << "taking the handle does not move it";
    // The handle keeps its distance to the pointer: it was taken at its middle, 250, and is
    // carried along by 150.
    Move({400, 120});
    EXPECT_FLOAT_EQ(bar.value(), 0.5f) << "the handle moved 150 of 300 free units";
    Release({400, 120});
    // At 0.5 the handle spans 350 to 450, so this press misses it. Centred on 550 it would span
    // 500 to 600, which is the far end of the track.
    Press({550, 120});
    Release({550, 120});
    EXPECT_FLOAT_EQ(bar.value(), 1.0f) << "pressed beside the handle, it centres on the press";
}

TEST_F(UiPointerTest, TypingEditsTheFocusedFieldWithinItsLimit) {
    GameObject& fieldObject = Element("Name", canvasObject, 100, 100, 400, 60);
    fieldObject.AddComponent<Image>();
    InputField& field = fieldObject.AddComponent<InputField>();
    // Counts characters and not bytes, which the two-byte letter below puts to the test.
    field.SetCharacterLimit(5);
    std::vector<std::string> ended;
    field.onEndEdit().AddListener([&](const std::string& text) { ended.push_back(text); });
    const Vec2 onField{200, 130}, elsewhere{900, 600};

    // No field has the focus yet, so the text goes nowhere.
    pointer.Text("ignored");
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(pointer.editingText());

    ASSERT_TRUE(Tap(onField));
    EXPECT_TRUE(pointer.editingText());
    EXPECT_EQ(pointer.focusedField(), &field);
    pointer.Text("Jo");
    pointer.Text("s\xC3\xA9");  // é: one character of two bytes
    // Four characters are in already, so the p fits and the rest is dropped.
    pointer.Text("ph!");
    EXPECT_EQ(field.text(), "Jos\xC3\xA9p") << "five characters";
    // The first takes the p and the second both bytes of the é; removing a single byte would leave
    // broken UTF-8.
    pointer.Backspace();
    pointer.Backspace();
    EXPECT_EQ(field.text(), "Jos") << "the é went whole";
    // Submitting reports the text to the listeners and also ends the editing, so the x typed next
    // is ignored.
    pointer.Submit();
    EXPECT_EQ(ended, std::vector<std::string>{"Jos"});
    EXPECT_FALSE(pointer.editingText());
    pointer.Text("x");
    EXPECT_EQ(field.text(), "Jos");

    Tap(onField);
    Tap(onField);  // pressing the field it edits keeps it
    EXPECT_EQ(ended.size(), 1u);
    // The press takes nothing and returns false, yet it still ends the editing and reports the
    // text, even though it has not changed.
    EXPECT_FALSE(Press(elsewhere)) << "nothing there";
    EXPECT_EQ(ended, (std::vector<std::string>{"Jos", "Jos"})) << "focus left the field";
    EXPECT_FALSE(pointer.editingText());

    Tap(onField);
    fieldObject.SetActive(false);
    EXPECT_FALSE(pointer.editingText()) << "its panel closed";
    // Typed while the field is inactive, so it must not turn up once the field is shown again.
    pointer.Text("x");
    fieldObject.SetActive(true);
    EXPECT_EQ(field.text(), "Jos");
}

TEST_F(UiPointerTest, DraggingAScrollViewScrollsItAndCancelsTheClick) {
    GameObject& view = Element("View", canvasObject, 100, 100, 400, 300);
    view.AddComponent<Image>();
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    scroll.horizontal = false;
    // The view's bottom is at canvas y = 100, so the content runs from -500 to 400, where the view
    // ends too. Of its 900 units 300 show and 600 are hidden.
    GameObject& content = Element("Content", view, 0, -600, 400, 900);  // top edge at the view's
    scroll.content = content.GetComponent<RectTransform>();
    scroll.SetVerticalNormalizedPosition(1.0f);
    MakeButton("Top", content, 50, 800, 300, 80, 1);
    MakeButton("Below", content, 50, 500, 300, 80, 2);  // partly under the view's bottom edge

    Press({200, 340});
    // Four canvas units at a scale of 0.5 make the 2 pixels, too little to start a drag, so the
    // button clicks and the view stays where it was.
    Move({200, 344});  // 2 pixels: still a tap
    Release({200, 344});
    EXPECT_EQ(journal, std::vector<int>{1});
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);

    journal.clear();
    Press({200, 340});
    // The position falls by 60 / 600 = 0.1 from 1, the top, to 0.9.
    Move({200, 400});  // up by 60 of the 600 hidden units
    // The button has moved up with the finger and is still under it at the release, so it is the
    // drag that withholds the click.
    Release({200, 400});
    EXPECT_TRUE(journal.empty()) << "a scroll is no click";
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.9f, 1e-5);

    // After the scroll Below spans canvas rows 60 to 140 while the view starts at 100. Row 70 is
    // therefore on the part cut off, and row 120 on the part that shows.
    EXPECT_FALSE(Tap({200, 70})) << "content cut off by the view takes no press";
    EXPECT_TRUE(Tap({200, 120}));
    EXPECT_EQ(journal, std::vector<int>{2}) << "the part of it inside the view does";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A pedal: held from the press, let go wherever the finger lifts or when its panel closes.
class UiHoldTest : public UiPointerTest {
  protected:
    EventTrigger& MakePedal(GameObject& parent) {
        GameObject& o = Element("Gas", parent, 100, 100, 200, 200);
        o.AddComponent<Image>();
        EventTrigger& pedal = o.AddComponent<EventTrigger>();
        // The press writes 1 to the journal and the let-go 0, so a full hold reads 1, 0. The first
        // pair is spelled out so that the type of the rest can be deduced from it.
        for (auto [list, id] : {std::pair{&pedal.onPointerDown, 1}, {&pedal.onPointerUp, 0}}) {
            ButtonBinding binding;
            binding.target = &screen;
            binding.component = "UiPointerRecorder";
            binding.operation = "Hit";
            binding.argument = id;
            list->push_back(binding);
        }
        Element("Label", o, 0, 0, 200, 200).AddComponent<Text>().text = "GAS";
        return pedal;
    }
};

TEST_F(UiHoldTest, APedalIsHeldFromThePressUntilTheFingerLiftsAnywhere) {
    EventTrigger& pedal = MakePedal(canvasObject);
    EXPECT_TRUE(Press({150, 150}));  // on its label
    EXPECT_TRUE(pedal.held());
    // Unlike a button, which needs the release to come over it, the pedal stays held wherever the
    // pointer goes.
    Move({900, 500});
    EXPECT_EQ(journal, (std::vector<int>{1})) << "sliding off does not let go";
    Release({900, 500});
    EXPECT_FALSE(pedal.held());
    EXPECT_EQ(journal, (std::vector<int>{1, 0}));
}

TEST_F(UiHoldTest, APanelClosingUnderTheFingerLetsGoAtOnce) {
    GameObject& panel = Element("Controls", canvasObject, 0, 0, 640, 360);
    EventTrigger& pedal = MakePedal(panel);
    Press({150, 150});
    // The let-go must come from the deactivation itself: the journal is checked before the pointer
    // is called again.
    panel.SetActive(false);  // a pause panel comes up
    EXPECT_EQ(journal, (std::vector<int>{1, 0}));
    // The finger lifts after the pedal was already let go, and this must not write a second 0.
    Release({150, 150});
    EXPECT_EQ(journal, (std::vector<int>{1, 0})) << "no second let-go";
    panel.SetActive(true);
    // The object and its Image stay active while the pedal alone is switched off.
    pedal.SetEnabled(false);
    // The pedal's Image may still take the press, so the check is that the pedal is not held as
    // well, and the journal below must show no new entry.
    EXPECT_FALSE(Press({150, 150}) && pedal.held()) << "a disabled pedal takes no press";
    EXPECT_EQ(journal, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace engine
