/*
 * Instantiates the drivable car prefabs in a test world and checks their structure, their looks
 * against the showroom models, how their figures climb from car to car, and how quickly they
 * accelerate. Cars come in two sets of twelve, plain and "_other", and the same index in both sets
 * means the same design. Each test destroys its cars as it goes, so results are kept as copied
 * values and not as pointers into a car.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "driving_test_support.h"
#include "platform/graphics/mesh_components.h"

namespace engine::drivingtest {
namespace {

// The order matters to callers: the twelve plain cars come first, then the twelve "_other" ones,
// so entries i and 12 + i are the two set-ups of one car. For example, entry 3 is car_03.json and
// entry 15 is car_03_other.json.
std::vector<std::string> CarPrefabs() {
    std::vector<std::string> out;
    for (const char* variant : {"", "_other"})
        for (int i = 0; i < 12; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "prefabs/cars/car_%02d%s.json", i, variant);
            out.push_back(name);
        }
    return out;
}

using CarPrefabTest = DrivingWorld;

TEST_F(CarPrefabTest, EveryCarIsAWholeDrivablePlayerCar) {
    for (const std::string& path : CarPrefabs()) {
        SCOPED_TRACE(path);
        std::string error;
        GameObject* car = assets_->InstantiateNow({path}, &error);
        ASSERT_NE(car, nullptr) << error;
        EXPECT_EQ(car->tag(), "Player");
        ASSERT_NE(car->GetComponent<Rigidbody>(), nullptr);
        EXPECT_NE(car->GetComponentInChildren<BoxCollider>(), nullptr);
        auto* vc = car->GetComponent<VehicleController>();
        ASSERT_NE(vc, nullptr);
        for (const Ref<GameObject>* wheel :
             {&vc->wheelFL, &vc->wheelFR, &vc->wheelRL, &vc->wheelRR}) {
            ASSERT_TRUE(*wheel);
            EXPECT_EQ((*wheel)->transform().parent(), &car->transform());
            auto* mesh = (*wheel)->GetComponent<MeshFilter>();
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->mesh, "cylinder");
            // The cylinder's axis (its local Y) lies across the car.
            const Vec3 axis = (*wheel)->transform().localRotation() * kUp;
            // The absolute value lets the axis point to either side, so left and right wheels may
            // be mirrored.
            EXPECT_NEAR(std::abs(axis.x), 1.0f, 1e-4f);
            // The wheel paint goes on the rim; the spokes stand out of both its faces so the
            // wheel is still seen to turn.
            Transform* rim = (*wheel)->transform().Find("Rim");
            ASSERT_NE(rim, nullptr);
            ASSERT_NE(rim->gameObject().GetComponent<MeshRenderer>(), nullptr);
            // Spokes and rim are both children of the wheel, so their local scales compare
            // directly. Y is the axle direction, which makes a larger Y scale stick out past the
            // rim's faces.
            for (const char* spoke : {"Spoke", "Spoke2"})
                EXPECT_GT((*wheel)->transform().Find(spoke)->localScale().y, rim->localScale().y)
                    << spoke;
        }
        // Left is negative x and forward is positive z in the car's own space.
        EXPECT_LT(vc->wheelFL->transform().localPosition().x, 0.0f);
        EXPECT_GT(vc->wheelFL->transform().localPosition().z,
                  vc->wheelRL->transform().localPosition().z);
        Transform* body = car->transform().Find("Shell/Body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->gameObject().GetComponent<MeshFilter>()->mesh, "cube");
        EXPECT_NE(body->gameObject().GetComponent<MeshRenderer>(), nullptr);
        for (const char* anchor : {"StuntPoint1", "StuntPoint2", "StuntPoint3"})
            EXPECT_NE(car->transform().Find(anchor), nullptr) << anchor;
        const Vec3 behindLeft = car->transform().Find("StuntPoint1")->localPosition();
        const Vec3 frontRight = car->transform().Find("StuntPoint2")->localPosition();
        const Vec3 above = car->transform().Find("StuntPoint3")->localPosition();
        EXPECT_TRUE(behindLeft.x < 0 && behindLeft.z < 0);
        EXPECT_TRUE(frontRight.x > 0 && frontRight.z > 0);
        EXPECT_GT(above.y, 5.0f);
        engine_.Destroy(*car);
        engine_.FlushDestroys();
    }
    // The log has gathered lines from every car loaded above, so one error from any of them fails
    // the test here.
    bool errors = false;
    for (const auto& line : engine_.log().Lines()) errors |= line.level == LogLevel::Error;
    EXPECT_FALSE(errors);
}

// Objects below `root` in tree order, without the subtrees `skip` names.
void Below(const Transform& root, const std::set<std::string>& skip,
           std::vector<GameObject*>& out) {
    // A parent is added before its children, and the root itself is left out. Two trees of the
    // same shape therefore give lists that match index by index. A skipped name drops everything
    // beneath it too, because the recursion is never reached.
    for (Transform* child : root.children()) {
        if (skip.count(child->gameObject().name())) continue;
        out.push_back(&child->gameObject());
        Below(*child, skip, out);
    }
}

// Both set-ups of a car wear the body of the showroom car of the same index, in its paint, and
// the body is only looks: the car collides and drives as its template and overrides say.
TEST_F(CarPrefabTest, EachCarWearsItsShowroomDesignInItsShowroomPaintAndNothingElse) {
    // These names are left out of the showroom side only. The shell is walked with nothing
    // skipped, so a wheel or a "LightsOn" object inside it would upset the match.
    const std::set<std::string> notWorn{"WheelFL", "WheelFR", "WheelRL", "WheelRR", "LightsOn"};
    const std::vector<std::string> cars = CarPrefabs();
    for (int i = 0; i < 12; ++i) {
        char showroomPath[64];
        std::snprintf(showroomPath, sizeof showroomPath, "prefabs/showroom/car_%02d.json", i);
        GameObject* showroom = assets_->InstantiateNow({showroomPath});
        ASSERT_NE(showroom, nullptr);
        std::vector<GameObject*> design;
        Below(showroom->transform(), notWorn, design);
        const glm::vec4 paint =
            showroom->transform().Find("Body")->gameObject().GetComponent<MeshRenderer>()->color;
        for (const std::string& path : {cars[i], cars[12 + i]}) {
            SCOPED_TRACE(path);
            GameObject* car = assets_->InstantiateNow({path});
            ASSERT_NE(car, nullptr);
            Transform* shell = car->transform().Find("Shell");
            ASSERT_NE(shell, nullptr);
            std::vector<GameObject*> worn;
            Below(*shell, {}, worn);
            // This has to stop the test on a mismatch, because the loop below indexes both lists
            // with the same k.
            ASSERT_EQ(worn.size(), design.size());
            for (size_t k = 0; k < worn.size(); ++k) {
                GameObject& part = *worn[k];
                EXPECT_EQ(part.name(), design[k]->name());
                // A mesh and its renderer, or a bare pivot: nothing that collides or thinks.
                auto* renderer = part.GetComponent<MeshRenderer>();
                // A bare pivot counts 0, so the transform is not among the components. With a
                // renderer the count must be 2, and the next check makes the other one a
                // MeshFilter, leaving no room for a collider or script.
                EXPECT_EQ(part.components().size(), renderer ? 2u : 0u) << part.Path();
                EXPECT_EQ(part.GetComponent<MeshFilter>() != nullptr, renderer != nullptr)
                    << part.Path();
                // The prefix match takes in every part whose name begins with "Body", and each
                // must have exactly the showroom body's colour.
                if (part.name().starts_with("Body")) {
                    ASSERT_NE(renderer, nullptr) << part.Path();
                    EXPECT_EQ(renderer->color, paint) << part.Path();
                }
            }
            engine_.Destroy(*car);
        }
        // The showroom car has to outlive both set-ups, since the design list holds plain pointers
        // to its objects.
        engine_.Destroy(*showroom);
        engine_.FlushDestroys();
    }
}

// Read fills this by position, so the order of the fields must stay in step with its return
// statement.
struct Figures {
    float mass, torque, rpm, top;
};
// The car must be non-null and carry both a VehicleController and a Rigidbody, as neither is
// checked here. The numbers are copied, so they stay usable after the car is destroyed.
Figures Read(GameObject* car) {
    auto* vc = car->GetComponent<VehicleController>();
    return {car->GetComponent<Rigidbody>()->mass(), vc->engineTorque, vc->maxEngineRPM,
            vc->maxSpeed};
}

TEST_F(CarPrefabTest, CarsClimbFromAStarterToTheStrongestAndTheOtherSetUpIsSturdier) {
    std::vector<Figures> mega, other;
    std::vector<glm::vec4> colours;
    for (int i = 0; i < 12; ++i) {
        char a[64], b[64];
        std::snprintf(a, sizeof a, "prefabs/cars/car_%02d.json", i);
        std::snprintf(b, sizeof b, "prefabs/cars/car_%02d_other.json", i);
        GameObject* m = assets_->InstantiateNow({a});
        GameObject* o = assets_->InstantiateNow({b});
        ASSERT_TRUE(m && o);
        mega.push_back(Read(m));
        other.push_back(Read(o));
        colours.push_back(
            m->transform().Find("Shell/Body")->gameObject().GetComponent<MeshRenderer>()->color);
        auto* mv = m->GetComponent<VehicleController>();
        auto* ov = o->GetComponent<VehicleController>();
        // Within a pair, the "_other" car must grip better at the front and have the lower top
        // speed.
        EXPECT_GT(ov->frontGrip, mv->frontGrip) << i;
        EXPECT_LT(ov->maxSpeed, mv->maxSpeed) << i;
        engine_.Destroy(*m);
        engine_.Destroy(*o);
        engine_.FlushDestroys();
    }
    // Starts at 1 because each car is compared with the one before it. Torque and top speed must
    // rise strictly, while the rev limit may stay level. Colours need only differ between
    // neighbours.
    for (int i = 1; i < 12; ++i) {
        EXPECT_GT(mega[i].torque, mega[i - 1].torque) << i;
        EXPECT_GT(mega[i].top, mega[i - 1].top) << i;
        EXPECT_GE(mega[i].rpm, mega[i - 1].rpm) << i;
        EXPECT_NE(colours[i], colours[i - 1]) << i;
    }
}

// The garage's regression drive: from standstill on the flat, full throttle to 100 km/h.
TEST_F(CarPrefabTest, PerformanceDriveEveryCarReaches100KmhInGoodTime) {
    std::printf("\n%-32s %8s %8s %8s %8s %10s\n", "car", "mass", "torque", "rpm", "top", "0-100 s");
    std::vector<double> times;
    for (const std::string& path : CarPrefabs()) {
        SCOPED_TRACE(path);
        GameObject* car = SettledCar(path, {0.0f, 0.05f, -900.0f});
        ASSERT_NE(car, nullptr);
        Hold(DriveAxis::Gas, 1.0f);
        // The drive gives up after 20 seconds, well beyond the 12 allowed below, so a slow car
        // cannot hang the test.
        const double t = RunUntil(20.0, [&] { return Controller(car).speed() >= 100.0f; });
        // The throttle is held for an axis and not for a particular car, so it is let go before
        // the next car is set down.
        ReleaseAll();
        const Figures f = Read(car);
        std::printf("%-32s %8.0f %8.0f %8.0f %8.0f %10.2f\n", path.c_str(), f.mass, f.torque, f.rpm,
                    f.top, t);
        EXPECT_GT(t, 1.5) << "implausibly quick";
        EXPECT_LT(t, 12.0);
        EXPECT_LT(std::abs(Roll(*car)), 2.0f);
        // Times follow the order of CarPrefabs, so set 1, car 3 is times[15] and is compared with
        // times[14]. A car may be up to 0.05 s slower than its predecessor and still pass.
        times.push_back(t);
        engine_.Destroy(*car);
        // Every car starts from the same spot, so a frame runs after the destroy before the next
        // one is placed there.
        Run(kFrame);
    }
    // Each car of a set is at least as quick as the one before it.
    for (size_t set = 0; set < 2; ++set)
        for (size_t i = 1; i < 12; ++i)
            EXPECT_LE(times[set * 12 + i], times[set * 12 + i - 1] + 0.05) << set << " " << i;
}

}  // namespace
}  // namespace engine::drivingtest
