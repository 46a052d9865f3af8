/*
 * Checks transform behaviour: axis directions, Euler conversion, parenting, sibling order and
 * LookAt. Tests that create objects open a World first and reach each transform through its
 * GameObject, while the Euler round trip works on plain values. Vectors are compared through
 * ExpectNear, within 1e-4 per component.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/testing/Testing.h"

using engine::GameObject;
using engine::testing::World;

namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    // A NaN component compares as false here, so it fails the check instead of slipping through.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

TEST(Transforms, AxesFollowTheGameConventions) {
    World world;
    auto& t = GameObject::Create("T").transform();
    t.SetEulerAngles({0, 90, 0});
    ExpectNear(t.forward(), {1, 0, 0});  // a positive turn faces right
    ExpectNear(t.right(), {0, 0, -1});
    t.SetEulerAngles({30, 0, 0});
    EXPECT_LT(t.forward().y, 0) << "a positive pitch looks down";
}

TEST(Transforms, EulerAnglesRoundTrip) {
    // The comparison is per component, so QuatToEuler must return angles in the form given: 350
    // may not come back as -10.
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 180, 5), glm::vec3(0, 270, 0),
                        glm::vec3(80, 45, 0)}) {
        ExpectNear(engine::QuatToEuler(engine::EulerToQuat(e)), e);
    }
}

TEST(Transforms, ChildrenFollowTheirParentAndReparentingKeepsTheWorldPose) {
    World world;
    auto& parent = GameObject::Create("Parent").transform();
    auto& child = GameObject::Create("Child", &parent).transform();
    child.SetLocalPosition({0, 0, 2});
    parent.SetPosition({1, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale(glm::vec3(2));
    // Scale, then rotate, then move: (0, 0, 2) doubles to (0, 0, 4), the 90 degree yaw turns it to
    // (4, 0, 0), and the parent's position makes it (5, 0, 0).
    ExpectNear(child.position(), {5, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 2});

    child.SetParent(nullptr);
    ExpectNear(child.position(), {5, 0, 0});
    ExpectNear(child.lossyScale(), glm::vec3(2));
    EXPECT_EQ(parent.childCount(), 0);
}

TEST(Transforms, SiblingOrderAndFindByNameOrPath) {
    World world;
    auto& root = GameObject::Create("Root").transform();
    auto& a = GameObject::Create("A", &root).transform();
    auto& b = GameObject::Create("B", &root).transform();
    GameObject::Create("Hand", &b);
    // The children go from A, B to B, A, so B takes index 0 and A index 1.
    a.SetAsLastSibling();
    EXPECT_EQ(root.GetChild(0), &b);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    EXPECT_EQ(&root.Find("B/Hand")->gameObject(), &b.GetChild(0)->gameObject());
    EXPECT_EQ(root.Find("Missing"), nullptr);
}

TEST(Transforms, LookAtTurnsForwardTowardsTheTarget) {
    World world;
    auto& t = GameObject::Create("Eye").transform();
    t.SetPosition({1, 1, 1});
    t.LookAt({1, 1, 5});
    ExpectNear(t.forward(), {0, 0, 1});
    // The offset from the eye is (3, 4, 0), of length 5, so forward becomes (0.6, 0.8, 0).
    t.LookAt({4, 5, 1});
    ExpectNear(t.forward(), glm::normalize(glm::vec3(3, 4, 0)));
    t.LookAt({1, 9, 1});  // straight up: no NaN
    ExpectNear(t.forward(), {0, 1, 0});
}

}  // namespace
