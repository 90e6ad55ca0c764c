// The world looks again only at colliders whose settings or transforms changed: whatever the
// change and however far up it was made, it is in Bullet by the next step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "physics_test_support.h"

namespace engine::physicstest {
namespace {

using ColliderChangesTest = PhysicsTest;

// Where a ray straight down from 10 m above (x, z) meets a solid, or -1.
float HeightAt(PhysicsWorld& world, float x, float z = 0.0f) {
    RaycastHit hit;
    if (!world.Raycast({x, 10, z}, {0, -1, 0}, 100.0f, hit)) return -1.0f;
    return 10.0f - hit.distance;
}

TEST_F(ColliderChangesTest, StaticCollidersTakeEveryKindOfChangeAtTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider&)> change;
        float x;       // where to look afterwards
        float height;  // what the ray meets there
    } cases[] = {
        {"a setting alone", [](BoxCollider& b) { b.size = {1, 4, 1}; }, 0, 2},
        {"turned into a trigger", [](BoxCollider& b) { b.isTrigger = true; }, 0, -1},
        {"its centre", [](BoxCollider& b) { b.center = {0, 1, 0}; }, 0, 1.5f},
        {"moved twice, never read between",
         [](BoxCollider& b) {
             b.transform().SetPosition({3, 0, 0});
             b.transform().SetPosition({5, 0, 0});
         },
         5, 0.5f},
        {"its grandparent moved",
         [this](BoxCollider& b) {
             GameObject& top = Object("Top", {0, 0, 0});
             GameObject& middle = Object("Middle", {0, 0, 0}, &top.transform());
             b.transform().SetParent(&middle.transform());
             Steps(1);
             top.transform().SetPosition({-4, 0, 0});
         },
         -4, 0.5f},
        {"its parent scaled",
         [this](BoxCollider& b) {
             GameObject& top = Object("Top", {0, 0, 0});
             b.transform().SetParent(&top.transform());
             Steps(1);
             top.transform().SetLocalScale(Vec3(3.0f));
         },
         0, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider& box = StaticBox(c.name, {0, 0, 0}, {1, 1, 1});
        Steps(1);
        ASSERT_NEAR(HeightAt(world, 0), 0.5f, 1e-4f);
        c.change(box);
        Steps(1);
        EXPECT_NEAR(HeightAt(world, c.x), c.height, 1e-4f);
        box.gameObject().SetActive(false);
    }
}

// A car's colliders move with it: Bullet moves them and the world never looks. A child moved
// on the car, even below an object the car's own motion left unread, is seen all the same.
TEST_F(ColliderChangesTest, AColliderMovedOnAMovingBodyReshapesTheBody) {
    GameObject& car = Object("Car", {0, 5, 0});
    Rigidbody& rb = car.AddComponent<Rigidbody>();
    Object("Front", {0, 0, 1}, &car.transform()).AddComponent<BoxCollider>();
    GameObject& mount = Object("Mount", {0, 0, 0}, &car.transform());
    Object("Back", {0, 0, -1}, &mount.transform()).AddComponent<BoxCollider>();
    Steps(3);  // falling: each step writes the car's pose, which leaves the children unread
    EXPECT_NEAR(rb.centerOfMass().z, 0.0f, 1e-4f);

    mount.transform().SetLocalPosition({0, 0, -2});  // Back now at z = -3
    Steps(1);
    EXPECT_NEAR(rb.centerOfMass().z, -1.0f, 1e-4f);
}

TEST_F(ColliderChangesTest, ReparentingMovesACollidersBetweenTheWorldAndABody) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& car = Object("Car", {0, 2, 0});
    Rigidbody& rb = car.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    car.AddComponent<BoxCollider>();
    BoxCollider& roof = StaticBox("Roof", {6, 3, 0}, {1, 1, 1});
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({6, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.rigidbody(), nullptr);

    roof.transform().SetParent(&car.transform());
    Steps(1);
    ASSERT_TRUE(world.Raycast({6, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, &roof);
    EXPECT_EQ(hit.rigidbody(), &rb);

    roof.transform().SetParent(nullptr);
    Steps(1);
    ASSERT_TRUE(world.Raycast({6, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

}  // namespace
}  // namespace engine::physicstest
