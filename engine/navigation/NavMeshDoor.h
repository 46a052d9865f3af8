#pragma once

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

// Marks the solid collider on its object as a door leaf. The leaf is not baked into the
// navigation mesh as a wall; instead the floor it stands on becomes a door passage, walkable
// while the leaf is out of the way and closed to agents while any part of it is inside. The
// leaf is taken as shut where it stands when the scene's mesh is first built, so content
// places door leaves shut; an animation or code may then move it anywhere (up, aside).
class NavMeshDoor : public Component {
    FACILITY_COMPONENT(NavMeshDoor, Component)

public:
    // The passage agents need where the leaf stands shut, in world space; false before the
    // first mesh build has seen the leaf.
    bool Passage(glm::vec3& min, glm::vec3& max) const;

private:
    friend class NavigationService;
    void RecordPassage(const glm::vec3& min, const glm::vec3& max);

    glm::vec3 passageMin{0.0f};
    glm::vec3 passageMax{0.0f};
    bool recorded = false;
};

}  // namespace engine
