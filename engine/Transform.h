#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace engine {

// Position, rotation and scale of an object and its place in the object tree. Every object has
// exactly one, created with it. Axes: +X right, +Y up, +Z forward (left-handed); a positive
// turn about Y faces right, a positive turn about X looks down. Euler angles are degrees,
// applied Z, then X, then Y.
class Transform : public Component {
    FACILITY_COMPONENT(Transform, Component)

public:
    glm::vec3 localPosition() const { return localPos; }
    glm::quat localRotation() const { return localRot; }
    glm::vec3 localScale() const { return localScl; }
    void SetLocalPosition(const glm::vec3& value);
    void SetLocalRotation(const glm::quat& value);
    void SetLocalScale(const glm::vec3& value);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& value);
    void SetRotation(const glm::quat& value);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;  // rotation only
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    void Translate(const glm::vec3& worldOffset);
    // Turns by Euler degrees about the object's own axes.
    void Rotate(const glm::vec3& degrees);
    // Turns the forward axis towards `target`, keeping `worldUp` as close to up as it can.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    Transform* parent() const { return parentTransform; }
    // Re-parents (nullptr: a root of the scene). With worldPositionStays the object keeps its
    // world pose; otherwise it keeps its local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name, or a path of names ("Arm/Hand"); nullptr when none matches.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    // Grows whenever any transform's pose or parent changes; lets physics skip unmoved objects.
    static uint64_t ChangeCounter();
    // The counter's value when this transform's world pose last changed: its own local pose or
    // parent, or an ancestor's. One compare tells whether anything above moved since.
    uint64_t LastMove() const { return moved; }

private:
    friend class GameObject;
    friend class Runtime;
    std::vector<Transform*>& SiblingList();
    // Stamps this transform and everything below it as moved now.
    void Moved();
    void StampTree(uint64_t now);

    glm::vec3 localPos{0.0f};
    glm::quat localRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScl{1.0f};
    Transform* parentTransform = nullptr;
    std::vector<Transform*> children;
    uint64_t moved = 0;
    // The world values as of the stamp beside each (valid while it equals `moved`): reading
    // them walks the ancestors only after something on the way moved.
    mutable glm::mat4 worldMatrix{1.0f};
    mutable glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale{1.0f};
    mutable uint64_t matrixAt = ~uint64_t{0};
    mutable uint64_t rotationAt = ~uint64_t{0};
    mutable uint64_t scaleAt = ~uint64_t{0};
};

// Euler helpers shared by transforms, content and cameras.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);

}  // namespace engine
