#pragma once

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

struct CharacterMoverSettings {
    float radius = 0.5f;
    float height = 2.0f;       // caps included
    float stepOffset = 0.3f;   // highest ledge walked onto without jumping
    float slopeLimit = 45.0f;  // steepest walkable ground, degrees
    float skinWidth = 0.01f;   // gap kept to what the capsule touches
    int layer = 0;
    void* user = nullptr;
};

// An upright capsule that moves by displacements, stopping at solid bodies and sliding along
// them: walls deflect it, steps up to stepOffset are climbed, slopes up to slopeLimit are
// walked, steeper ones block like walls. Triggers never block it. It lives in the world as a
// Mover body so rays, triggers and rigid bodies see it.
class CharacterMover {
public:
    CharacterMover(PhysicsWorld& world, const glm::vec3& centre,
                   const CharacterMoverSettings& settings);
    ~CharacterMover();
    CharacterMover(const CharacterMover&) = delete;
    CharacterMover& operator=(const CharacterMover&) = delete;

    // Moves the capsule by up to `displacement` and returns how far it actually went.
    glm::vec3 Move(const glm::vec3& displacement);
    // Puts the capsule at `centre` without testing what lies between.
    void Teleport(const glm::vec3& centre);
    glm::vec3 Centre() const { return centre; }
    // Whether the last move ended standing on walkable ground.
    bool isGrounded() const { return grounded; }

    // Changes the capsule (the caller keeps its feet where they were by moving the centre).
    void SetShape(float radius, float height);
    void SetSettings(const CharacterMoverSettings& settings);
    const CharacterMoverSettings& Settings() const { return settings; }
    // Whether a capsule of this size at `centre` would overlap a solid body (touching does
    // not count); used before standing up from a crouch.
    bool Overlaps(const glm::vec3& centre, float radius, float height) const;

    BodyId Body() const { return body; }

private:
    struct Hit {
        bool hit = false;
        float distance = 0.0f;
        glm::vec3 normal{0.0f};
        glm::vec3 point{0.0f};
    };

    Hit Sweep(const glm::vec3& from, const glm::vec3& to) const;
    glm::vec3 SweepTo(const glm::vec3& from, const glm::vec3& to) const;
    glm::vec3 Slide(glm::vec3 position, const glm::vec3& delta) const;
    glm::vec3 Depenetrate(glm::vec3 position) const;
    bool Walkable(const glm::vec3& normal) const;
    bool WalkableAt(const Hit& hit, float highest) const;
    void Place(const glm::vec3& position);

    PhysicsWorld& world;
    CharacterMoverSettings settings;
    BodyId body = kNoBody;
    glm::vec3 centre;
    bool grounded = false;
};

}  // namespace engine
