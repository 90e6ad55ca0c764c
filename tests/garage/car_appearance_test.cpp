/*
 * Checks painting, doors, lights and saved colours of a showroom car on small object trees built
 * in an empty scene. MakeCar starts its renderers in one factory colour and sorts them into body,
 * rims and other, so ExpectColors can check what a call must change as well as what it must leave
 * alone. Saved colours pass through the progress store as text, under a key made of the part and
 * the car index. Several tests count Error lines in the engine's log, which separates a quiet skip
 * from a reported failure.
 */
#include "garage/car_appearance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/temp_dir.h"
#include "platform/engine/engine.h"
#include "platform/graphics/mesh_components.h"
#include "platform/store/progress_store.h"

namespace {

// Differs from both paints below, so a renderer that was left alone can be told from a painted
// one.
const glm::vec4 kFactory{0.8f, 0.8f, 0.8f, 1.0f};
// Colours a store string keeps exactly: whole steps of 1/255.
const glm::vec4 kRed{255.0f / 255.0f, 17.0f / 255.0f, 0.0f, 1.0f};
// 128 is 0x80 and 119 is 0x77, so this is stored as "#008077"; red's 17 is 0x11, which gives
// "#FF1100".
const glm::vec4 kTeal{0.0f, 128.0f / 255.0f, 119.0f / 255.0f, 1.0f};

// A showroom car as the prefabs build it, with parts that share a name's start or a wheel's
// place but are not paint surfaces.
class CarAppearanceTest : public ::testing::Test {
  protected:
    // The pointers do not own anything: the objects live in scene_. The three vectors record which
    // paint, if any, is expected to reach a renderer.
    struct Car {
        engine::GameObject* root;
        std::vector<engine::MeshRenderer*> body, rims, other;
        engine::GameObject *doorL, *doorR, *lights;
    };

    engine::GameObject& Part(const std::string& name, engine::GameObject& parent) {
        return scene_.CreateObject(name, &parent.transform());
    }
    engine::MeshRenderer& Renderer(engine::GameObject& object) {
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.color = kFactory;
        return renderer;
    }

    Car MakeCar(const std::string& name) {
        Car car;
        car.root = &scene_.CreateObject(name);
        Renderer(*car.root);  // the car's own renderer is no body panel
        engine::GameObject& body = Part("Body", *car.root);
        car.body.push_back(&Renderer(body));
        car.body.push_back(&Renderer(body));  // two renderers on one panel: both painted
        // Sits two levels below the root, so a search of the direct children alone would miss it.
        car.body.push_back(&Renderer(Part("BodyKit", Part("Chassis", *car.root))));
        engine::GameObject& hidden = Part("BodyRoofRack", *car.root);
        car.body.push_back(&Renderer(hidden));
        hidden.SetActive(false);  // still painted, for when it shows
        // A child of the body panel whose own name does not match: paint must not spread from a
        // panel to its children.
        car.other.push_back(&Renderer(Part("Windows", body)));
        car.other.push_back(&Renderer(Part("Bonnet", *car.root)));
        for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
            engine::GameObject& w = Part(wheel, *car.root);
            car.rims.push_back(&Renderer(Part("Rim", w)));
            car.other.push_back(&Renderer(Part("Tyre", w)));
        }
        // The name matches a rim, but its parent is not one of the four wheels, so wheel paint
        // must pass it by.
        car.other.push_back(&Renderer(Part("Rim", Part("SpareWheel", *car.root))));
        car.doorL = &Part("DoorL", *car.root);
        car.body.push_back(&Renderer(Part("BodyDoorL", *car.doorL)));
        car.doorR = &Part("DoorR", *car.root);
        car.lights = &Part("LightsOn", *car.root);
        car.lights->SetActive(false);
        return car;
    }

    static void ExpectColors(const std::vector<engine::MeshRenderer*>& renderers, glm::vec4 color,
                             const char* what) {
        for (const engine::MeshRenderer* r : renderers)
            EXPECT_EQ(r->color, color) << what << " " << r->gameObject().Path();
    }
    int ErrorCount() {
        int n = 0;
        // The comparison adds 1 for an Error line and 0 for another level.
        for (const auto& line : e_.log().Lines()) n += line.level == engine::LogLevel::Error;
        return n;
    }

    // The order of these members matters: the directory must exist before the engine opens its
    // store there and must outlive it, and scene_ refers to a scene inside e_.
    test_helpers::TempDir data_;
    engine::Engine e_{{.dataDir = data_.path(), .assetsDir = {}, .seed = 0, .openStore = true}};
    engine::Scene& scene_ = e_.CreateEmptyScene("VRO_MainMenu");
};

TEST_F(CarAppearanceTest, BodyPaintReachesTheBodyPanelsAndWheelPaintTheFourRimsOnly) {
    Car car = MakeCar("Car");
    PaintBody(*car.root, kRed);
    ExpectColors(car.body, kRed, "body");
    ExpectColors(car.rims, kFactory, "rim");
    ExpectColors(car.other, kFactory, "other");
    // The root's renderer is in none of the three lists, so it needs a check of its own.
    EXPECT_EQ(car.root->GetComponent<engine::MeshRenderer>()->color, kFactory);

    PaintWheels(*car.root, kTeal);
    ExpectColors(car.rims, kTeal, "rim");
    // Body paint from the first call must survive the second: the two functions work on separate
    // parts.
    ExpectColors(car.body, kRed, "body");
    ExpectColors(car.other, kFactory, "other");
}

TEST_F(CarAppearanceTest, DoorsSwingOutToTheirOwnSidesAndCloseAgainLightsShowAndHide) {
    Car car = MakeCar("Car");
    const auto yaw = [](float degrees) {
        return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
    };
    // A quaternion and its negative describe the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so this limit allows about half a
    // degree.
    const auto same = [](const engine::Quat& a, const engine::Quat& b) {
        return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
    };
    SetDoorsOpen(*car.root, true);
    // The doors mirror each other around the vertical axis, +70 degrees on the left and -70 on the
    // right.
    EXPECT_TRUE(same(car.doorL->transform().localRotation(), yaw(70.0f)));
    EXPECT_TRUE(same(car.doorR->transform().localRotation(), yaw(-70.0f)));
    SetDoorsOpen(*car.root, false);
    EXPECT_TRUE(same(car.doorL->transform().localRotation(), yaw(0.0f)));
    EXPECT_TRUE(same(car.doorR->transform().localRotation(), yaw(0.0f)));

    SetLightsOn(*car.root, true);
    EXPECT_TRUE(car.lights->activeSelf());
    SetLightsOn(*car.root, false);
    EXPECT_FALSE(car.lights->activeSelf());

    // A car without these parts is left as it is.
    engine::GameObject& bare = scene_.CreateObject("Bare");
    SetDoorsOpen(bare, true);
    SetLightsOn(bare, true);
    PaintBody(bare, kRed);
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(CarAppearanceTest, SavedColoursComeBackOnTheCarOfTheSameIndexOnly) {
    Car painted = MakeCar("Painted");
    PaintBody(*painted.root, kRed);
    PaintWheels(*painted.root, kTeal);
    SaveColors(*painted.root, 11);
    EXPECT_EQ(e_.store().GetString("BodyColor11"), "#FF1100");
    EXPECT_EQ(e_.store().GetString("WheelColor11"), "#008077");

    // A fresh car starts in factory paint, so any red or teal on it can only have come from the
    // store.
    Car again = MakeCar("Again");
    LoadColors(*again.root, 11);
    ExpectColors(again.body, kRed, "body");
    ExpectColors(again.rims, kTeal, "rim");
    ExpectColors(again.other, kFactory, "other");

    Car other = MakeCar("Other");
    LoadColors(*other.root, 0);  // nothing stored for car 0: its factory paint stays
    ExpectColors(other.body, kFactory, "body");
    ExpectColors(other.rims, kFactory, "rim");
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(CarAppearanceTest, AStoredValueThatIsNoColourIsOneErrorAndThatPartKeepsItsLook) {
    // Most of these values break a single rule. "#12345G" and "0123456" both have the seven
    // characters of a good value, so a length check alone would let them through; the last case
    // stores an integer where text is expected.
    const struct Case {
        const char* what;
        void (*store)(engine::ProgressStore&);
    } cases[] = {
        {"a word", [](engine::ProgressStore& s) { s.SetString("BodyColor4", "red"); }},
        {"a bad digit", [](engine::ProgressStore& s) { s.SetString("BodyColor4", "#12345G"); }},
        {"too long", [](engine::ProgressStore& s) { s.SetString("BodyColor4", "#1234567"); }},
        {"no hash", [](engine::ProgressStore& s) { s.SetString("BodyColor4", "0123456"); }},
        {"empty", [](engine::ProgressStore& s) { s.SetString("BodyColor4", ""); }},
        {"a number", [](engine::ProgressStore& s) { s.SetInt("BodyColor4", 16711680); }},
    };
    // A good value for the other part of the same car, left in place through all the cases to show
    // that the failing body colour does not stop the wheels.
    e_.store().SetString("WheelColor4", "#008077");
    for (const Case& c : cases) {
        c.store(e_.store());
        Car car = MakeCar(c.what);
        // Counted anew for each case, since the log keeps the errors of the cases before it.
        const int before = ErrorCount();
        LoadColors(*car.root, 4);
        EXPECT_EQ(ErrorCount(), before + 1) << c.what;
        EXPECT_NE(e_.log().Lines().back().text.find("stored \"BodyColor4\" = "), std::string::npos)
            << e_.log().Lines().back().text;
        ExpectColors(car.body, kFactory, c.what);
        ExpectColors(car.rims, kTeal, c.what);  // the good value still applies
    }
}

TEST_F(CarAppearanceTest, ACarIndexOutsideTheShowroomIsOneErrorAndTouchesNothing) {
    Car car = MakeCar("Car");
    PaintBody(*car.root, kRed);
    // A different colour from the car's red, so either call going through would show: a save would
    // replace this text with "#FF1100", and a load would turn the body teal.
    e_.store().SetString("BodyColor12", "#008077");
    for (int index : {-1, 12}) {
        const int before = ErrorCount();
        SaveColors(*car.root, index);
        LoadColors(*car.root, index);
        // One error from SaveColors and one from LoadColors.
        EXPECT_EQ(ErrorCount(), before + 2) << index;
    }
    EXPECT_FALSE(e_.store().HasKey("BodyColor-1"));
    EXPECT_EQ(e_.store().GetString("BodyColor12"), "#008077");
    ExpectColors(car.body, kRed, "body");
}

TEST(CarColorText, FormatsAndParsesHashRrGgBb) {
    EXPECT_EQ(FormatColor({1.0f, 0.0f, 128.0f / 255.0f, 0.3f}), "#FF0080");
    // 2.0 is clamped to FF and -1.0 to 00, while 0.5 * 255 = 127.5 rounds up to 128, which is 80
    // in hex. Alpha has no place in the text, so parsing gives 1.
    EXPECT_EQ(FormatColor({2.0f, -1.0f, 0.5f, 1.0f}), "#FF0080");  // clamped, rounded
    EXPECT_EQ(ParseColor("#ff0080"), glm::vec4(1.0f, 0.0f, 128.0f / 255.0f, 1.0f));
    // "#-F0080" has the right length, but its sign is something that common number parsers accept,
    // so the digits must be checked one by one.
    for (const char* bad : {"", "#", "#FF008", "FF0080", "#FF0080 ", "#GG0080", "#-F0080"})
        EXPECT_EQ(ParseColor(bad), std::nullopt) << bad;
}

}  // namespace
