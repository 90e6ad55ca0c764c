/*
 * Checks that a Ref turns empty by itself once its object is destroyed, also when it was copied or
 * converted to a base type. Destroy takes effect only as the frame ends, so each test runs one
 * frame before it expects empty handles.
 */
#include "platform/base/ref.h"

#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace engine::enginetest {
namespace {

using RefTest = EngineTest;

TEST_F(RefTest, HandlesTestFalseOnceTheObjectIsDestroyed) {
    Probe& probe = MakeProbe("A");
    const Ref<GameObject> object(&probe.gameObject());
    const Ref<Probe> component(&probe);
    const Ref<Probe> copy = component;
    ASSERT_TRUE(object);
    ASSERT_EQ(copy.get(), &probe);
    EXPECT_EQ(&copy->gameObject(), object.get());

    // Destroying the game object takes its components along, so the Probe handles must turn empty
    // too. After the frame only the handles may be asked: probe is a plain reference and cannot
    // tell.
    engine.Destroy(probe.gameObject());
    EXPECT_TRUE(copy) << "destruction waits for the end of the frame";
    Frames(1);
    for (bool alive :
         {static_cast<bool>(object), static_cast<bool>(component), static_cast<bool>(copy)})
        EXPECT_FALSE(alive);
    EXPECT_EQ(component.get(), nullptr);
    EXPECT_TRUE(component == nullptr);
}

TEST_F(RefTest, DerivedHandleConvertsToBaseAndStillFollowsTheObject) {
    Probe& probe = MakeProbe("A");
    const Ref<Probe> derived(&probe);
    const Ref<Component> base = derived;
    EXPECT_EQ(base.get(), static_cast<Component*>(&probe));
    EXPECT_EQ(base->TypeName(), probe.TypeName());

    // Destroys the component alone, not the game object it sits on.
    engine.Destroy(probe);
    Frames(1);
    EXPECT_FALSE(base);
}

TEST_F(RefTest, EqualityComparesTheObjectReferredTo) {
    Probe& a = MakeProbe("A");
    Probe& b = MakeProbe("B");
    // a1 and a2 are built separately, so equality cannot rest on one being a copy.
    const Ref<Probe> a1(&a), a2(&a), b1(&b), none;
    EXPECT_TRUE(a1 == a2);
    EXPECT_FALSE(a1 == b1);
    EXPECT_TRUE(none == nullptr);
    EXPECT_TRUE(Ref<Probe>(nullptr) == none);
    EXPECT_FALSE(a1 == nullptr);

    engine.Destroy(a.gameObject());
    engine.Destroy(b.gameObject());
    Frames(1);
    // Handles of destroyed objects are all "nothing", and so equal to each other.
    EXPECT_TRUE(a1 == b1);
    EXPECT_TRUE(a1 == none);
}

}  // namespace
}  // namespace engine::enginetest
