#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "engine/physics/Collider.h"

namespace engine {

class CharacterMover;

// The player's (or any walker's) capsule: moves by displacements with collision, sliding
// along walls, climbing steps up to stepOffset and slopes up to slopeLimit. The capsule stands
// upright at `center` (local, scaled) with `height` and `radius`. While disabled it is out of
// the world and the object may be placed anywhere; the next Move starts from there.
class CharacterController : public Collider {
    FACILITY_COMPONENT(CharacterController, Collider)

public:
    float height = 2.0f;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.01f;

    // Moves the object by up to `displacement` (world units) and reports whether it ended
    // on walkable ground. Does nothing while disabled.
    void Move(const glm::vec3& displacement);
    // Whether the last Move ended standing on walkable ground.
    bool isGrounded() const { return grounded; }
    // The last Move's displacement per second of its frame.
    glm::vec3 velocity() const { return lastVelocity; }
    // Whether a capsule of this height and centre (local values, as the fields) would overlap
    // something solid here: test before standing up under a low ceiling.
    bool WouldOverlap(float height, const glm::vec3& center) const;

    bool BuildShape(const glm::vec3& scale, PhysicsShape& shape) const override;
    std::string DescribeSize() const override;
    SizeFields Size() const override;

    CharacterController();
    ~CharacterController() override;

private:
    friend class PhysicsService;

    glm::vec3 WorldCentre() const;
    float WorldRadius() const;
    float WorldHeight() const;

    std::unique_ptr<CharacterMover> mover;  // exists while in the world
    bool grounded = false;
    glm::vec3 lastVelocity{0.0f};
};

}  // namespace engine
