// The garage's streamed showroom, loaded the way the garage loads it: the stage and the twelve
// display cars are pictures only, stand where the garage camera looks, and carry the part names
// the paint, door and light options find them by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/assets/asset_system.h"
#include "platform/assets/prefab_parser.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/graphics/mesh.h"
#include "platform/graphics/mesh_components.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Checks the showroom prefabs by instantiating them in an empty scene and measuring the object
// trees that result. Load returns a root, All flattens its tree into a list, and MeshBounds turns
// an object's vertices into a world-space box that CarBounds merges into one for the whole car.
// The tests compare those boxes, names, colours and component types with fixed limits. No frame is
// run, so what is measured is the layout as loaded, apart from the doors that one test turns by
// hand. The display names are checked straight from their JSON, without an engine.
constexpr int kCars = 12;
constexpr const char* kStage = "prefabs/showroom/stage.json";
// Twelve cars and the stage are all instantiated while the menu opens.
constexpr int kMaxObjectsPerCar = 40;
constexpr int kMaxStageObjects = 60;
// In metres, and used with slack on both sides: a car's corner may reach 4.0 from the centre,
// while raised stage pieces must stay beyond 5.5.
constexpr float kTurntableRadius = 3.5f;

// The index counts from 0 and is padded to two digits, so 3 gives car_03.json and the last car is
// car_11.json.
std::string CarFile(int index) {
    char path[64];
    std::snprintf(path, sizeof path, "prefabs/showroom/car_%02d.json", index);
    return path;
}

// Depth first, parent before children, with the starting object itself as the first entry; object
// counts taken from the list therefore include the root.
void Walk(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (engine::Transform* child : o.transform().children()) Walk(child->gameObject(), out);
}

std::vector<GameObject*> All(GameObject& root) {
    std::vector<GameObject*> out;
    Walk(root, out);
    return out;
}

// Giving rfind the position 0 lets it match only at the very start, so a prefix found later in the
// name does not count.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Starts inside out, with min at the largest float and max at the lowest, so the first point added
// sets both. A box still holding min.x > max.x is empty, and callers test for that before using
// it.
struct Bounds {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest()};
    void Add(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Add(const Bounds& b) {
        // An empty box must be skipped: adding its two inverted corners would stretch this one
        // over the whole float range.
        if (b.min.x > b.max.x) return;
        Add(b.min);
        Add(b.max);
    }
};

// Where an object's mesh lies in the world, from its vertices (empty without a mesh).
Bounds MeshBounds(const GameObject& o) {
    Bounds b;
    const auto* filter = o.GetComponent<engine::MeshFilter>();
    if (!filter) return b;
    const auto mesh = engine::MeshLibrary::Get(filter->mesh);
    const glm::mat4& model = o.transform().localToWorld();
    // Each vertex is moved to world space before the box is taken, so the box fits the mesh as it
    // is turned, and a door panel's box follows the rotation of its parent door.
    for (const Vec3& v : mesh->vertices) b.Add(Vec3(model * glm::vec4(v, 1.0f)));
    return b;
}

// The car's solid parts: everything but the light glows, whose beams reach down to the floor.
Bounds CarBounds(GameObject& car) {
    Bounds b;
    for (GameObject* o : All(car)) {
        bool glow = false;
        // Climbs from the object itself through its ancestors, so a mesh nested at whatever depth
        // under LightsOn is left out, whatever its own name.
        for (engine::Transform* t = &o->transform(); t; t = t->parent())
            glow = glow || t->gameObject().name() == "LightsOn";
        if (!glow) b.Add(MeshBounds(*o));
    }
    return b;
}

// Gives null when the part is missing, so callers assert on the result before using it.
GameObject* Child(GameObject& parent, const std::string& name) {
    engine::Transform* t = parent.transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

// The letters matter: the turntable test reads character 5 as front or rear and character 6 as
// left or right.
const char* const kWheels[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
const char* const kLamps[] = {"HeadlampL", "HeadlampR", "TaillampL", "TaillampR"};

class ShowroomAssets : public ::testing::Test {
  protected:
    // The store stays closed, so no data folder is needed. The engine holds the asset system;
    // assets_ only points to it.
    ShowroomAssets()
        : engine_({.dataDir = {},
                   .assetsDir = STUNTDRIVE_SOURCE_ASSETS,
                   .seed = 0,
                   .openStore = false}) {
        assets_ = &engine_.AddService<engine::AssetSystem>(
            engine_, std::make_unique<engine::FileAssetSource>(STUNTDRIVE_SOURCE_ASSETS));
        engine_.CreateEmptyScene("garage");
    }

    GameObject* Load(const std::string& path) {
        std::string error;
        GameObject* root = assets_->InstantiateNow({path}, &error);
        // A failed load is recorded but does not stop the test, since gtest's fatal assertions
        // cannot be used in a function that returns a value. Callers must check the root for null
        // themselves.
        EXPECT_NE(root, nullptr) << path << ": " << error;
        // The log is not cleared between loads, so in a test that loads several files an error may
        // be reported again under a later path.
        for (const auto& line : engine_.log().Lines())
            EXPECT_NE(line.level, engine::LogLevel::Error) << path << ": " << line.text;
        return root;
    }

    engine::Engine engine_;
    engine::AssetSystem* assets_ = nullptr;
};

TEST_F(ShowroomAssets, StageAndCarsAreMeshesOnly) {
    std::vector<std::string> files{kStage};
    for (int i = 0; i < kCars; ++i) files.push_back(CarFile(i));
    const std::set<std::string> allowed{"MeshFilter", "MeshRenderer"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        GameObject* root = Load(file);
        ASSERT_NE(root, nullptr);
        const auto objects = All(*root);
        EXPECT_LE(objects.size(),
                  static_cast<size_t>(file == kStage ? kMaxStageObjects : kMaxObjectsPerCar));
        EXPECT_TRUE(root->components().empty()) << "the garage parents and hides the root only";
        for (GameObject* o : objects) {
            for (const auto& c : o->components()) {
                const engine::Component& component = *c;
                // typeid on a reference to a polymorphic object gives its actual class, which is
                // what the registry is searched by. A class it does not know ends the test here,
                // as its name is read next.
                const engine::TypeDescriptor* type =
                    engine::TypeRegistry::Global().Find(typeid(component));
                ASSERT_NE(type, nullptr) << o->Path();
                EXPECT_TRUE(allowed.count(type->name()))
                    << o->Path() << " carries " << type->name();
            }
            if (const auto* filter = o->GetComponent<engine::MeshFilter>()) {
                EXPECT_TRUE(engine::MeshLibrary::IsPrimitive(filter->mesh)) << o->Path();
                EXPECT_NE(o->GetComponent<engine::MeshRenderer>(), nullptr) << o->Path();
            }
        }
    }
}

TEST_F(ShowroomAssets, CarsCarryThePartsTheGarageOptionsFindByName) {
    for (int i = 0; i < kCars; ++i) {
        SCOPED_TRACE(CarFile(i));
        GameObject* car = Load(CarFile(i));
        ASSERT_NE(car, nullptr);
        char rootName[32];
        // The root's number must match the file's: car_07.json has to hold a root called
        // ShowroomCar07.
        std::snprintf(rootName, sizeof rootName, "ShowroomCar%02d", i);
        EXPECT_EQ(car->name(), rootName);

        for (const char* name : kWheels) {
            GameObject* wheel = Child(*car, name);
            ASSERT_NE(wheel, nullptr) << name;
            GameObject* rim = Child(*wheel, "Rim");
            ASSERT_NE(rim, nullptr) << name;
            const auto* tyre = wheel->GetComponent<engine::MeshRenderer>();
            const auto* rimPaint = rim->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(tyre && rimPaint) << name;
            EXPECT_NE(tyre->color, rimPaint->color) << name << ": the rim must show on the tyre";
        }

        for (const char* name : {"DoorL", "DoorR"}) {
            GameObject* door = Child(*car, name);
            ASSERT_NE(door, nullptr) << name;
            // The three angles are measured together as one vector, so a turn about any axis
            // counts as open. The hinge test relies on this, taking the loaded pose as closed and
            // setting angles from zero.
            EXPECT_LT(glm::length(door->transform().localEulerAngles()), 1e-3f)
                << name << " is open";
            GameObject* panel = Child(*door, "BodyDoorPanel");
            ASSERT_NE(panel, nullptr) << name;
            EXPECT_NE(panel->GetComponent<engine::MeshRenderer>(), nullptr) << name;
        }

        for (const char* name : kLamps) {
            GameObject* lamp = Child(*car, name);
            ASSERT_NE(lamp, nullptr) << name;
            EXPECT_TRUE(lamp->activeSelf()) << name;
            EXPECT_NE(lamp->GetComponent<engine::MeshRenderer>(), nullptr) << name;
        }
        GameObject* lights = Child(*car, "LightsOn");
        ASSERT_NE(lights, nullptr);
        EXPECT_FALSE(lights->activeSelf()) << "the lights start switched off";
        EXPECT_NE(lights->GetComponentInChildren<engine::MeshRenderer>(true), nullptr);

        // The paint picker recolours every "Body*" part alike, so they start alike; any other
        // object named like a wheel would be taken for one.
        std::vector<glm::vec4> paints;
        int wheels = 0;
        for (GameObject* o : All(*car)) {
            // Counts the whole tree, not just the root's children. The four wheels were already
            // found by name above, so a total of 4 means that nothing else, such as a WheelCover,
            // shares the prefix.
            if (StartsWith(o->name(), "Wheel")) ++wheels;
            if (!StartsWith(o->name(), "Body")) continue;
            if (const auto* r = o->GetComponent<engine::MeshRenderer>()) paints.push_back(r->color);
        }
        EXPECT_EQ(wheels, 4);
        // Without this, a car with no painted Body part would pass, because the loop below would
        // have nothing to compare.
        ASSERT_FALSE(paints.empty());
        for (const glm::vec4& paint : paints) EXPECT_EQ(paint, paints.front());
    }
}

TEST_F(ShowroomAssets, CarsStandOnTheTurntableCentredAndFacingForward) {
    for (int i = 0; i < kCars; ++i) {
        SCOPED_TRACE(CarFile(i));
        GameObject* car = Load(CarFile(i));
        ASSERT_NE(car, nullptr);
        const Bounds body = CarBounds(*car);
        EXPECT_GT(body.min.y, -0.01f) << "a part sinks into the turntable";
        EXPECT_LT(body.max.x - body.min.x, 3.4f);  // the monster truck's tyres stick out furthest
        // The sum of the two edges is twice the centre, so 0.02 allows 1 cm off centre. The check
        // along z halves the sum, so its 0.4 is the real offset.
        EXPECT_NEAR(body.min.x + body.max.x, 0.0f, 0.02f) << "not centred across";
        EXPECT_NEAR((body.min.z + body.max.z) / 2.0f, 0.0f, 0.4f) << "not centred along";
        const float length = body.max.z - body.min.z;
        EXPECT_TRUE(length > 3.5f && length < 5.2f) << length << " m long";
        // Distance in plan from the turntable's centre to the box corner at +x, +z, with a limit
        // of 4.0. A half width of 1.7 and a half length of 2.6 give about 3.1.
        EXPECT_LT(std::hypot(body.max.x, body.max.z), kTurntableRadius + 0.5f);

        for (const char* name : kWheels) {
            GameObject* wheel = Child(*car, name);
            ASSERT_NE(wheel, nullptr) << name;
            // Takes the wheel's own mesh only; the Rim child is not part of this box.
            const Bounds tyre = MeshBounds(*wheel);
            EXPECT_NEAR(tyre.min.y, 0.0f, 0.01f) << name << " does not touch the floor";
            const Vec3 at = wheel->transform().position();
            // Compares two yes-or-no answers, so both directions are checked: front wheels must
            // have z above 0 and rear ones must not. Likewise left means negative x in the next
            // line.
            EXPECT_EQ(at.z > 0.0f, name[5] == 'F') << name;
            EXPECT_EQ(at.x < 0.0f, name[6] == 'L') << name;
        }
        GameObject* head = Child(*car, "HeadlampL");
        GameObject* tail = Child(*car, "TaillampL");
        ASSERT_TRUE(head && tail);
        EXPECT_GT(head->transform().position().z, 0.0f);
        EXPECT_LT(tail->transform().position().z, 0.0f);
    }
}

TEST_F(ShowroomAssets, DoorsHingeAtTheirFrontEdgeAndSwingOutward) {
    // Opening turns DoorL by +70 degrees and DoorR by -70 about their own up axis.
    const struct {
        const char* name;
        // The sign of x on the door's own side. Multiplying by it makes outward positive for both
        // doors, so one limit serves left and right.
        float side;
        float open;
    } doors[] = {{"DoorL", -1.0f, 70.0f}, {"DoorR", 1.0f, -70.0f}};
    for (int i = 0; i < kCars; ++i) {
        SCOPED_TRACE(CarFile(i));
        GameObject* car = Load(CarFile(i));
        ASSERT_NE(car, nullptr);
        for (const auto& d : doors) {
            GameObject* door = Child(*car, d.name);
            ASSERT_NE(door, nullptr) << d.name;
            GameObject* panel = Child(*door, "BodyDoorPanel");
            ASSERT_NE(panel, nullptr) << d.name;
            const Vec3 hinge = door->transform().position();
            const Bounds closed = MeshBounds(*panel);
            // Cars face +z, so the panel's largest z is its front edge, and the door object's
            // origin, about which it turns, must lie there.
            EXPECT_NEAR(closed.max.z, hinge.z, 0.01f) << d.name << " hinge is not at its front";
            EXPECT_GT(d.side * hinge.x, 0.3f) << d.name << " is on the wrong side";

            door->transform().SetLocalEulerAngles({0.0f, d.open, 0.0f});
            const Bounds open = MeshBounds(*panel);
            // How far the panel's centre moves sideways. If DoorL's panel spans x -0.9 to -0.8
            // closed and -1.7 to -0.8 open, the sums are -1.7 and -2.5; the difference of -0.8
            // times side -1, halved, gives 0.4 outward.
            const float outward =
                d.side * ((open.min.x + open.max.x) - (closed.min.x + closed.max.x)) / 2;
            EXPECT_GT(outward, 0.3f) << d.name << " swings into the car";
            door->transform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        }
    }
}

TEST_F(ShowroomAssets, TheStageLeavesTheTurntableClearForTheCar) {
    GameObject* stage = Load(kStage);
    ASSERT_NE(stage, nullptr);
    bool turntable = false;
    for (GameObject* o : All(*stage)) {
        const Bounds b = MeshBounds(*o);
        if (b.min.x > b.max.x) continue;
        // The round deck the cars stand on: top at the floor the cars' wheels touch.
        const float across = b.max.x - b.min.x;
        // The deck is recognised by shape, not by name: top within 5 mm of y = 0, width between 6
        // and 8 m, depth equal to width within 1 cm, and centred across. One matching object is
        // enough.
        if (std::abs(b.max.y) < 0.005f && std::abs(across - 2 * kTurntableRadius) < 1.0f &&
            std::abs(b.max.z - b.min.z - across) < 0.01f && std::abs(b.min.x + b.max.x) < 0.01f)
            turntable = true;
        // Anything higher stays out of the car's way and out of the orbiting camera's circle.
        if (b.max.y > 0.005f) {
            // Clamping 0 into the box's range gives the point of the box nearest the centre in
            // plan. A box over x 4 to 6 and z 3 to 5 gives (4, 3), 5.0 away, which fails the 5.5
            // limit. A single raised mesh that surrounds the turntable gives 0 and fails too, even
            // if its middle is hollow.
            const float nx = std::clamp(0.0f, b.min.x, b.max.x);
            const float nz = std::clamp(0.0f, b.min.z, b.max.z);
            EXPECT_GT(std::hypot(nx, nz), kTurntableRadius + 2.0f) << o->Path();
        }
    }
    EXPECT_TRUE(turntable) << "no turntable about 7 m across with its top at y = 0";
}

TEST(ShowroomNames, TwelveDistinctDisplayNames) {
    std::ifstream in(std::string(STUNTDRIVE_SOURCE_ASSETS) + "/prefabs/showroom/names.json");
    ASSERT_TRUE(in);
    const nlohmann::json j = nlohmann::json::parse(in);
    ASSERT_TRUE(j.contains("names") && j["names"].is_array());
    std::set<std::string> names;
    for (const auto& n : j["names"]) {
        ASSERT_TRUE(n.is_string());
        EXPECT_FALSE(n.get<std::string>().empty());
        // The set drops repeats, so the two counts at the end check different things: the list
        // must have twelve entries, and all twelve must differ. One repeated name would leave 12
        // and 11.
        names.insert(n.get<std::string>());
    }
    EXPECT_EQ(j["names"].size(), static_cast<size_t>(kCars));
    EXPECT_EQ(names.size(), static_cast<size_t>(kCars));
}

}  // namespace
