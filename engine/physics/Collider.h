#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Rigidbody;
class PhysicsService;

// A shape of an object that rays, overlaps, triggers and rigid bodies meet. It follows its
// object's transform (scale included) and is in the physics world while it is enabled on an
// active object; disabling, deactivating or destroying it takes it out at once.
class Collider : public Component {
    FACILITY_COMPONENT(Collider, Component)

public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // local space

    // The rigid body on this object that moves this collider, if any.
    Rigidbody* attachedRigidbody() const;
    // The world's body, or kNoBody while out of the world (disabled, or a degenerate size).
    BodyId body() const { return bodyId; }

    // The shape in world units for the object's scale; false when the size is degenerate.
    virtual bool BuildShape(const glm::vec3& scale, PhysicsShape& shape) const = 0;
    // The shape's size in words, for warnings ("size (0, 1, 1)").
    virtual std::string DescribeSize() const = 0;

    // The fields the shape is built from, as they stand: comparing them with the last placed
    // ones notices a field written directly without building the shape again.
    struct SizeFields {
        glm::vec4 values{0.0f};
        const void* mesh = nullptr;
        uint32_t revision = 0;
        bool operator==(const SizeFields&) const = default;
    };
    virtual SizeFields Size() const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

    bool isCharacter = false;  // a CharacterController, whose body its mover keeps

private:
    friend class PhysicsService;
    friend class CharacterController;

    BodyId bodyId = kNoBody;
    // What the world holds, to notice changes of the fields, the transform or the body kind.
    PhysicsShape placedShape;
    glm::vec3 placedPosition{0.0f};
    glm::quat placedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    BodyKind placedKind = BodyKind::Static;
    bool placedTrigger = false;
    int placedLayer = 0;
    bool warned = false;  // a bad size or position was reported; stays quiet until it is fixed
    // The transform's last-move stamp and the fields when last placed: while neither differs,
    // the body needs no update.
    uint64_t placedMove = 0;
    SizeFields placedSize;
    glm::vec3 placedCenter{0.0f};
    float placedMass = 0.0f;
    bool placedGravity = true;
    Ref<Rigidbody> rigidbody;  // the body on this object when last placed
};

}  // namespace engine
