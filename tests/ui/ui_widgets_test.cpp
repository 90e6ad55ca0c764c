/*
 * Steps an engine by hand, frame by frame, and checks three UI components: a panel that slides in
 * from a screen edge, a row of lights that sweeps on and off, and a panel that switches lists of
 * icons when shown or hidden. The usual order is to build the owning object inactive, fill in the
 * component's fields and then activate it, so that it starts with its final settings. Results are
 * read back from active flags, rectangle positions and logged errors. The last test looks the
 * components up in the type registry by the names that data uses.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_test_support.h"
#include "ui/icon_on_off.h"
#include "ui/onoff.h"
#include "ui/ui_slide_in.h"

// Readable positions in failure messages.
namespace glm {
// gtest finds this by argument-dependent lookup, so it has to live in the vector type's own
// namespace; moved into the anonymous namespace below, it would no longer be picked up.
inline void PrintTo(const vec2& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ")";
}
}  // namespace glm

namespace {

using engine::GameObject;
using engine::Vec2;
using nlohmann::json;

// Every widget test steps the engine's own clock; nothing here sleeps.
class WidgetTest : public engine::ui_test::UiTest {
  protected:
    // `seconds` is the length of one frame, not of the whole run: Frames(9, 0.05) advances 0.45 s.
    void Frames(int count, double seconds) {
        for (int i = 0; i < count; ++i) engine.Frame(seconds);
    }
    // Error lines containing `text`, from the `since`-th error on.
    int ErrorsMentioning(const std::string& text, size_t since = 0) {
        // Callers that loop over cases pass the error count noted beforehand as `since`, so lines
        // logged by earlier cases are not counted again.
        const std::vector<std::string> errors = Errors();
        int n = 0;
        for (size_t i = since; i < errors.size(); ++i)
            if (errors[i].find(text) != std::string::npos) ++n;
        return n;
    }
};

// ---------------------------------------------------------------- UI_SlideIn

class SlideInTest : public WidgetTest {
  protected:
    static constexpr Vec2 kRest{50.0f, 20.0f};

    // The two sides differ so that a mix-up of width and height shows: one screen is 1000 units
    // sideways and 600 up or down, and 1.25 screen heights is 750.
    void SetUp() override { engine.device().SetScreen({1000, 600}); }

    // A panel resting at kRest, built inactive so the slider is set up before it first shows.
    UI_SlideIn& Slider(SlideType type, float smooth = 0.1f, bool ifWait = false) {
        GameObject& panel = scene.CreateObject("Panel");
        panel.SetActive(false);
        // `rect` follows the latest slider only. A test that builds a second slider must finish
        // its position checks on the first one before that.
        rect = &panel.AddComponent<engine::RectTransform>();
        rect->anchoredPosition = kRest;
        UI_SlideIn& slider = panel.AddComponent<UI_SlideIn>();
        slider.slideType = type;
        slider.smooth = smooth;
        slider.ifWait = ifWait;
        return slider;
    }
    void Show(UI_SlideIn& slider, bool shown) { slider.gameObject().SetActive(shown); }

    // Borrowed from the panel built last; it must not be read after that panel is destroyed.
    engine::RectTransform* rect = nullptr;
};

// With the rest at (50, 20) the expected starts are y = -580 and 620 for bottom and top, and x =
// -950 and 1050 for left and right. The other coordinate stays as it was.
TEST_F(SlideInTest, ActivationPlacesThePanelOneScreenAwayInItsDirection) {
    struct Case {
        SlideType type;
        Vec2 start;
    } cases[] = {
        {SlideType::FromBottom, {kRest.x, kRest.y - 600.0f}},
        {SlideType::FromTop, {kRest.x, kRest.y + 600.0f}},
        {SlideType::FromLeft, {kRest.x - 1000.0f, kRest.y}},
        {SlideType::FromRight, {kRest.x + 1000.0f, kRest.y}},
        // An unknown direction keeps the panel where it is, frame after frame.
        {static_cast<SlideType>(7), kRest},
    };
    for (const Case& c : cases) {
        const int type = static_cast<int>(c.type);
        UI_SlideIn& slider = Slider(c.type);
        Show(slider, true);
        // The flag goes up on activation even for the unknown direction, so it does not tell
        // whether a panel has anywhere to slide.
        EXPECT_TRUE(slider.start) << type;
        EXPECT_EQ(rect->anchoredPosition, c.start) << type;
        // The two fields part ways here: startingPosition takes the off-screen place, while
        // anchoredPosition keeps the target that the slide heads for.
        EXPECT_EQ(slider.startingPosition, c.start) << type;
        EXPECT_EQ(slider.anchoredPosition, kRest) << type;
        Frames(1, 1.0 / 60.0);
        // Compares two truths: the panel has moved after one frame exactly when it started away
        // from its rest. For the unknown direction both sides are false.
        EXPECT_EQ(rect->anchoredPosition != c.start, c.start != kRest) << type;
        engine.Destroy(slider.gameObject());
        Frames(1, 1.0 / 60.0);
    }
}

TEST_F(SlideInTest, EachFrameCoversTheSmoothStepShareOfWhatRemainsOnOneAxisOnly) {
    UI_SlideIn& slider = Slider(SlideType::FromLeft, 0.1f);
    Show(slider, true);
    ASSERT_EQ(rect->anchoredPosition, Vec2(kRest.x - 1000.0f, kRest.y));

    // 3(0.1)^2 - 2(0.1)^3 = 0.028 of the distance, whatever the frame lasts.
    Frames(1, 0.5);
    // The first frame covers 28 of the 1000 units, from x = -950 to -922, although it lasts half a
    // second.
    EXPECT_NEAR(rect->anchoredPosition.x, kRest.x - 1000.0f * (1.0f - 0.028f), 1e-3f);
    EXPECT_EQ(rect->anchoredPosition.y, kRest.y);
    Frames(1, 1.0 / 60.0);
    // The second frame is thirty times shorter and still takes the same share, now of the
    // remaining 972 units. The slide's speed therefore depends on the number of frames, not on
    // their length.
    EXPECT_NEAR(rect->anchoredPosition.x, kRest.x - 1000.0f * 0.972f * 0.972f, 1e-3f);

    // A fixed share never closes the gap in theory, but after 602 frames 0.972 to that power
    // leaves far less than the tolerance.
    Frames(600, 1.0 / 60.0);
    EXPECT_NEAR(rect->anchoredPosition.x, kRest.x, 1e-2f);
    EXPECT_EQ(rect->anchoredPosition.y, kRest.y);
    // Arrival does not lower the flag.
    EXPECT_TRUE(slider.start);
}

// Showing the panel again offsets it from its current place and not from its rest, so hiding it
// half-way and showing it again puts it further out than the first time.
TEST_F(SlideInTest, EveryActivationSlidesAgainFromWhereThePanelWas) {
    UI_SlideIn& slider = Slider(SlideType::FromRight, 0.5f);
    Show(slider, true);
    Frames(1, 1.0 / 60.0);
    const float left = rect->anchoredPosition.x;  // half-way in: smooth-step of 0.5 is 0.5
    EXPECT_NEAR(left, kRest.x + 500.0f, 1e-3f);

    Show(slider, false);
    Frames(3, 1.0 / 60.0);
    EXPECT_EQ(rect->anchoredPosition.x, left);  // a hidden panel does not move
    Show(slider, true);
    // From 550 the new start is 1550; a slider that went back to its rest first would give 1050.
    EXPECT_NEAR(rect->anchoredPosition.x, left + 1000.0f, 1e-3f);
}

TEST_F(SlideInTest, CloseWindowMovesTheRestingHeightAboveTheScreen) {
    // A horizontal slider keeps its height: only the target changes.
    UI_SlideIn& sideways = Slider(SlideType::FromLeft);
    Show(sideways, true);
    Frames(2, 1.0 / 60.0);
    // Taken after two frames of sliding, so that the panel is clearly between its start and its
    // rest.
    const Vec2 before = rect->anchoredPosition;
    sideways.CloseWindow();
    // Only the vertical part of the target changes, to 600 * 1.25 = 750. The rectangle itself is
    // not touched until a later frame moves it.
    EXPECT_EQ(sideways.anchoredPosition, Vec2(kRest.x, 750.0f));
    EXPECT_EQ(rect->anchoredPosition, before);
    Frames(30, 1.0 / 60.0);
    // The slide from the left writes x alone, so the new target height has no effect on this panel
    // and it goes on towards its old x.
    EXPECT_EQ(rect->anchoredPosition.y, kRest.y);
    EXPECT_GT(rect->anchoredPosition.x, before.x);

    // A vertical one heads for 1.25 screen heights, through the registered operation too.
    UI_SlideIn& upwards = Slider(SlideType::FromBottom, 0.5f);
    Show(upwards, true);
    // This is -580, one screen below the rest, so the way to 750 is 1330 units.
    const float from = rect->anchoredPosition.y;
    engine::TypeRegistry::Global()
        .Find("UI_SlideIn")
        ->FindOperation("CloseWindow")
        ->Call(upwards, nullptr);
    Frames(1, 1.0 / 60.0);
    // Half of 1330 is covered in one frame, which puts the panel at y = 85.
    EXPECT_NEAR(rect->anchoredPosition.y, from + (750.0f - from) * 0.5f, 1e-3f);
    Frames(200, 1.0 / 60.0);
    EXPECT_NEAR(rect->anchoredPosition.y, 750.0f, 1e-2f);
    EXPECT_EQ(rect->anchoredPosition.x, kRest.x);
}

TEST_F(SlideInTest, TheWaitBeforeSlidingCountsRealTimeEvenWhenTheGameIsNearlyFrozen) {
    // At this scale the half second of waiting is only 0.0005 s of game time, so a wait counted on
    // the game clock would not end within the test.
    engine.clocks().SetTimeScale(0.001f);
    UI_SlideIn& slider = Slider(SlideType::FromLeft, 0.1f, /*ifWait=*/true);
    slider.Time = 0.5f;
    Show(slider, true);
    // `start` is already true while the wait runs, and the panel stays visible at its rest until
    // the wait is over.
    EXPECT_TRUE(slider.start);
    EXPECT_EQ(rect->anchoredPosition, kRest);

    Frames(9, 0.05);  // 0.45 s
    EXPECT_EQ(rect->anchoredPosition, kRest);
    Frames(1, 0.05);  // 0.5 s: sequences run after Update, so the panel is exactly off-screen
    EXPECT_EQ(rect->anchoredPosition, Vec2(kRest.x - 1000.0f, kRest.y));
    // The first step of the slide comes one frame after the panel is placed off-screen.
    Frames(1, 0.05);
    EXPECT_GT(rect->anchoredPosition.x, kRest.x - 1000.0f);

    // Hiding the panel during the wait drops it; the next showing waits afresh.
    Show(slider, false);
    Show(slider, true);
    // The panel is part of the way in here, not at its rest, so it keeps easing to the right
    // during the waits that follow. The checks below compare against this place for that reason.
    const float shownAt = rect->anchoredPosition.x;
    // Five frames use up 0.25 s of the first wait. If hiding did not cancel it, it would end in
    // the fifth of the nine frames after the second showing and throw the panel 1000 units to the
    // left.
    Frames(5, 0.05);
    Show(slider, false);
    Show(slider, true);
    Frames(9, 0.05);
    EXPECT_GT(rect->anchoredPosition.x, shownAt) << "the first wait ended unseen";
    Frames(1, 0.05);
    // The tenth frame completes the new half second. The jump is 1000 units from wherever the
    // panel has eased to, so the limit of 500 leaves room for the distance gained while waiting.
    EXPECT_LT(rect->anchoredPosition.x, shownAt - 500.0f);
}

TEST_F(SlideInTest, DataSetsTheDirectionAsANumberAndAPanelWithoutRectangleIsReported) {
    UI_SlideIn& slider = Slider(SlideType::FromBottom);
    // The field is read and written as the enum's number. A number outside the enum survives a
    // round trip, but the name of a direction is rejected with DataError.
    SetField(slider, "UI_SlideIn", "slideType", 3);
    EXPECT_EQ(slider.slideType, SlideType::FromRight);
    SetField(slider, "UI_SlideIn", "slideType", 9);  // kept, and then never moves the panel
    EXPECT_EQ(GetField(slider, "UI_SlideIn", "slideType"), json(9));
    EXPECT_THROW(SetField(slider, "UI_SlideIn", "slideType", "FromTop"), engine::DataError);

    // With no RectTransform the slider has nothing to move. Activation logs one error that names
    // the component and the object.
    GameObject& bare = scene.CreateObject("Bare");
    bare.SetActive(false);
    UI_SlideIn& lost = bare.AddComponent<UI_SlideIn>();
    lost.slideType = SlideType::FromTop;
    bare.SetActive(true);
    EXPECT_EQ(ErrorsMentioning("UI_SlideIn on 'Bare'"), 1);
    Frames(3, 1.0 / 60.0);
    // No expectation follows these calls: they only have to return when there is no rectangle to
    // work on.
    lost.OpenWindow();
    lost.CloseWindow();
}

// ---------------------------------------------------------------- ONOFF

class OnoffTest : public WidgetTest {
  protected:
    // Lights that all start dark: the On look hidden, the Off look shown.
    ONOFF& Chaser(int lights, int half) {
        GameObject& row = scene.CreateObject("Row");
        // The row stays inactive until both lists and `half` are filled in. The component then
        // starts on the first frame after activation, which lets tests still edit the lists once
        // this returns.
        row.SetActive(false);
        ONOFF& chaser = row.AddComponent<ONOFF>();
        for (int i = 0; i < lights; ++i) {
            GameObject& on = scene.CreateObject("On" + std::to_string(i));
            on.SetActive(false);
            chaser.ObjsOn.emplace_back(&on);
            chaser.ObjsOff.emplace_back(&scene.CreateObject("Off" + std::to_string(i)));
        }
        chaser.half = half;
        row.SetActive(true);
        return chaser;
    }
    // '1' lit, '0' dark, '?' for a light showing both looks or neither.
    static std::string Pattern(const ONOFF& chaser) {
        std::string out;
        for (size_t i = 0; i < chaser.ObjsOn.size(); ++i) {
            // An empty reference, or an Off list shorter than the On list, counts as a look that
            // is not shown. A light with no On object and a hidden Off object therefore reads '?'.
            const GameObject* on = chaser.ObjsOn[i].get();
            const GameObject* off = i < chaser.ObjsOff.size() ? chaser.ObjsOff[i].get() : nullptr;
            const bool lit = on && on->activeSelf();
            const bool dark = off && off->activeSelf();
            out += lit == dark ? '?' : lit ? '1' : '0';
        }
        return out;
    }
};

// Each step switches light i and light i + 5, so five steps cover ten lights. The first sweep
// shows the lit looks and the next one goes over the same lights in the same order to darken them.
TEST_F(OnoffTest, TwoFrontsHalfTheRowApartSweepOnThenOffForever) {
    // Steps wait scaled time, the pause between sweeps real time: at half speed the steps take
    // twice as long and the pause does not.
    struct Case {
        float timeScale;
        double step, pause;
    } cases[] = {{1.0f, 0.05, 0.1}, {0.5f, 0.1, 0.1}};
    const std::vector<std::string> sweeps = {
        "1000010000", "1100011000", "1110011100", "1111011110", "1111111111",
        "0111101111", "0011100111", "0001100011", "0000100001", "0000000000",
    };
    for (const Case& c : cases) {
        engine.clocks().SetTimeScale(c.timeScale);
        ONOFF& chaser = Chaser(10, 5);
        ASSERT_EQ(Pattern(chaser), "0000000000");
        struct Change {
            std::string pattern;
            double at;
            bool check;
        };
        std::vector<Change> changes;
        std::string last = Pattern(chaser);
        // The first step falls in the very first frame, so time is measured from the end of that
        // frame and the first change is expected at 0.
        const double t0 = engine.clocks().realtimeSinceStartup() + 0.025;
        for (int frame = 0; frame < 120; ++frame) {  // 3 s: two full cycles and more
            engine.Frame(0.025);
            // Only frames that change the pattern are kept, which turns 120 frames into a list of
            // steps with their times.
            if (Pattern(chaser) == last) continue;
            last = Pattern(chaser);
            changes.push_back({last, engine.clocks().realtimeSinceStartup() - t0, chaser.check});
        }
        // Has to be an ASSERT: the loop below indexes `changes` up to this size.
        ASSERT_GE(changes.size(), 2 * sweeps.size()) << c.timeScale;
        double expected = 0.0;
        // k / 5 is the sweep and k % 5 the step in it. For k = 7 that is the third darkening step,
        // with `check` true. At full speed k = 5 is due at 5 * 0.05 + 0.1 = 0.35 s, at half speed
        // at 5 * 0.1 + 0.1 = 0.6 s.
        for (size_t k = 0; k < 2 * sweeps.size(); ++k) {
            EXPECT_EQ(changes[k].pattern, sweeps[k % sweeps.size()]) << c.timeScale << " #" << k;
            EXPECT_NEAR(changes[k].at, expected, 1e-6) << c.timeScale << " #" << k;
            // A lighting sweep leaves `check` saying a darkening one comes next, and back.
            EXPECT_EQ(changes[k].check, (k / 5) % 2 == 1) << c.timeScale << " #" << k;
            // Five steps a sweep (i from 0 to 4), then the pause before the next sweep.
            expected += c.step + (k % 5 == 4 ? c.pause : 0.0);
        }
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        engine.Destroy(chaser.gameObject());
        Frames(1, 0.025);
    }
}

TEST_F(OnoffTest, RowsThatDoNotLineUpAreReportedOnceAndLeftAlone) {
    struct Case {
        const char* what;
        int onCount, offCount, half;
        const char* error;  // empty: runs without touching anything out of range
    } cases[] = {
        {"unequal rows", 10, 9, 5, "ObjsOn has 10 objects and ObjsOff 9"},
        {"negative half", 4, 4, -1, "half is -1"},
        {"half beyond the row", 4, 4, 6, ""},
    };
    for (const Case& c : cases) {
        // Marks where this case's errors begin, as the log keeps growing from case to case.
        const size_t mark = Errors().size();
        ONOFF& chaser = Chaser(c.onCount, c.half);
        // Chaser() builds equal rows, so the uneven case is made by trimming one before the
        // component starts. In that case the pattern reads "000000000?", the last light having
        // lost its Off object.
        chaser.ObjsOff.resize(static_cast<size_t>(c.offCount));
        // Start reads the rows on the first frame, after the scene data is in.
        const std::string before = Pattern(chaser);
        // One second is enough for more than one whole sweep, so lights that were going to change
        // would have done so.
        Frames(40, 0.025);
        EXPECT_EQ(Pattern(chaser), before) << c.what;
        const int expected = *c.error ? 1 : 0;
        EXPECT_EQ(ErrorsMentioning(c.error, mark), expected) << c.what;
        EXPECT_EQ(ErrorsMentioning("ONOFF on 'Row'", mark), expected) << c.what;
        engine.Destroy(chaser.gameObject());
        Frames(1, 0.025);
    }
}

TEST_F(OnoffTest, GapsAndRowsChangedWhileRunningSkipLightsWithoutFailing) {
    ONOFF& chaser = Chaser(6, 3);
    // Emptied before the first frame, so the gap is found and reported when the component starts.
    chaser.ObjsOn[4] = nullptr;
    Frames(1, 0.025);
    EXPECT_EQ(ErrorsMentioning("ObjsOn[4] is empty"), 1);
    // With three steps a sweep, frames 1, 3 and 5 light the row and the darkening sweep begins in
    // frame 11. Frame 9 is inside the pause, with the lit sweep complete.
    Frames(8, 0.025);
    EXPECT_EQ(Pattern(chaser), "1111?1");  // light 4 only lost its lit look

    // A script shortens a row while the lights run: they hold still rather than read past
    // its end, and go on once the rows match again.
    chaser.ObjsOff.pop_back();
    // Removing the last Off object does not alter the text, because that object was already hidden
    // and its light still reads '1'.
    const std::string held = Pattern(chaser);
    for (int frame = 0; frame < 80; ++frame) {
        engine.Frame(0.025);
        ASSERT_EQ(Pattern(chaser), held) << "frame " << frame;
    }
    chaser.ObjsOff.emplace_back(&scene.CreateObject("Spare"));
    bool moved = false;
    for (int frame = 0; frame < 40 && !moved; ++frame) {
        engine.Frame(0.025);
        moved = Pattern(chaser) != held;
    }
    EXPECT_TRUE(moved);
    // The gap is the one error of the whole run; a row that is shortened while the lights run
    // holds them without logging.
    EXPECT_EQ(Errors().size(), 1u);
}

// ---------------------------------------------------------------- IconOnOff

class IconOnOffTest : public WidgetTest {
  protected:
    GameObject& Icon(const std::string& name, bool active) {
        GameObject& icon = scene.CreateObject(name);
        icon.SetActive(active);
        return icon;
    }
    static std::string Shown(const std::vector<GameObject*>& icons) {
        std::string out;
        for (const GameObject* icon : icons) out += icon->activeSelf() ? '1' : '0';
        return out;
    }
};

// The four icons start as "0101". Showing the panel can only affect the first two and hiding it
// only the last two: with both switches on, "0101" becomes "1001" and then "1010".
TEST_F(IconOnOffTest, ShowingAndHidingThePanelSwitchesItsLists) {
    // Shown() reads On, Off, NewOn, NewOff; each starts opposite to what its list asks.
    struct Case {
        bool enable, disable;
        const char *afterShow, *afterHide;
    } cases[] = {
        {true, true, "1001", "1010"},
        {false, true, "0101", "0110"},
        {true, false, "1001", "1001"},
    };
    for (const Case& c : cases) {
        GameObject& panel = Icon("Panel", false);
        IconOnOff& switcher = panel.AddComponent<IconOnOff>();
        switcher.Enable = c.enable;
        switcher.Disable = c.disable;
        std::vector<GameObject*> icons = {&Icon("On", false), &Icon("Off", true),
                                          &Icon("NewOn", false), &Icon("NewOff", true)};
        switcher.On = {icons[0]};
        switcher.Off = {icons[1]};
        switcher.NewOn = {icons[2]};
        switcher.NewOff = {icons[3]};

        panel.SetActive(true);
        EXPECT_EQ(Shown(icons), c.afterShow) << c.enable << c.disable;
        panel.SetActive(false);
        EXPECT_EQ(Shown(icons), c.afterHide) << c.enable << c.disable;

        engine.Destroy(panel);
        // The icons are objects of their own in the scene and do not go with the panel, so each
        // case removes them itself.
        for (GameObject* icon : icons) engine.Destroy(*icon);
        Frames(1, 1.0 / 60.0);
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(IconOnOffTest, EmptyEntriesAreSkippedAndOnlyTheActivationListsReportThem) {
    GameObject& panel = Icon("Panel", false);
    IconOnOff& switcher = panel.AddComponent<IconOnOff>();
    GameObject& gone = Icon("Gone", false);
    std::vector<GameObject*> icons = {&Icon("On", false), &Icon("Off", true), &Icon("NewOn", false),
                                      &Icon("NewOff", true)};
    // The usable entry sits behind the empty one here, and between two empty ones in NewOn, so a
    // loop that stopped at the first gap would leave an icon unswitched.
    switcher.On = {nullptr, icons[0]};
    switcher.Off = {icons[1], &gone};
    switcher.NewOn = {&gone, icons[2], nullptr};
    switcher.NewOff = {nullptr, icons[3]};
    // A reference to a destroyed object reads as empty just like a null one, which is why Off[1]
    // is reported below.
    engine.Destroy(gone);
    Frames(1, 1.0 / 60.0);

    panel.SetActive(true);
    EXPECT_EQ(Shown(icons), "1001");
    EXPECT_EQ(ErrorsMentioning("IconOnOff on 'Panel': On[0] is empty"), 1);
    EXPECT_EQ(ErrorsMentioning("IconOnOff on 'Panel': Off[1] is empty"), 1);
    EXPECT_EQ(Errors().size(), 2u);

    panel.SetActive(false);
    EXPECT_EQ(Shown(icons), "1010");
    // Still the two errors from activation: the lists used on hiding pass over their gaps
    // silently.
    EXPECT_EQ(Errors().size(), 2u);
}

// Wakes up only when its object is first shown; the count outlives the object.
struct WakeCounter : engine::Component {
    // Keeps a reference to the caller's counter, so that counter must live for as long as the
    // object can still wake.
    explicit WakeCounter(int& awakes) : awakes_(awakes) {}
    void Awake() override { ++awakes_; }
    int& awakes_;
};

// Being destroyed must not count as being hidden. If it did, NewOn would show the hidden object
// during teardown and run its Awake.
TEST_F(IconOnOffTest, APanelThatIsDestroyedWakesNothingOnItsWayOut) {
    GameObject& hidden = Icon("Hidden", false);
    int awakes = 0;
    hidden.AddComponent<WakeCounter>(awakes);
    GameObject& panel = Icon("Panel", true);
    panel.AddComponent<IconOnOff>().NewOn = {&hidden};
    Frames(1, 1.0 / 60.0);

    engine.Destroy(panel);
    Frames(1, 1.0 / 60.0);
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_EQ(awakes, 0);

    // The same when the whole scene goes: the icon's object is torn down first.
    Icon("Panel", true).AddComponent<IconOnOff>().NewOn = {&hidden};
    // Replacing the scene destroys the hidden object as well, so only the counter may be read
    // after this.
    engine.CreateEmptyScene("next");
    EXPECT_EQ(awakes, 0);
}

// ---------------------------------------------------------------- data names

TEST(UiWidgetRegistration, ScenesAndScriptsReachEveryFieldAndOperationByName) {
    // These strings are what scene data and scripts refer to, so renaming a C++ member must leave
    // its registered name alone.
    struct Case {
        const char* type;
        std::vector<std::string> fields, operations;
    } cases[] = {
        {"UI_SlideIn",
         {"slideType", "rectObject", "anchoredPosition", "startingPosition", "smooth", "ifWait",
          "Time", "start"},
         {"OpenWindow", "CloseWindow"}},
        {"ONOFF", {"check", "ObjsOn", "ObjsOff", "half"}, {}},
        {"IconOnOff", {"Enable", "On", "Off", "Disable", "NewOn", "NewOff"}, {}},
    };
    for (const Case& c : cases) {
        const engine::TypeDescriptor* d = engine::TypeRegistry::Global().Find(c.type);
        // An ASSERT, because the descriptor is dereferenced right after it.
        ASSERT_NE(d, nullptr) << c.type;
        EXPECT_TRUE(d->creatable()) << c.type;
        for (const std::string& field : c.fields)
            EXPECT_NE(d->FindField(field), nullptr) << c.type << "." << field;
        for (const std::string& op : c.operations)
            EXPECT_NE(d->FindOperation(op), nullptr) << c.type << "." << op;
    }
}

}  // namespace
