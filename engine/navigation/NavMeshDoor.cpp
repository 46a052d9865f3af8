#include "engine/navigation/NavMeshDoor.h"

#include "engine/Register.h"

namespace engine {

void NavMeshDoor::Reflect(Reflector<NavMeshDoor>&) {}

bool NavMeshDoor::Passage(glm::vec3& min, glm::vec3& max) const {
    min = passageMin;
    max = passageMax;
    return recorded;
}

void NavMeshDoor::RecordPassage(const glm::vec3& min, const glm::vec3& max) {
    passageMin = min;
    passageMax = max;
    recorded = true;
}

}  // namespace engine

FACILITY_REGISTER(engine::NavMeshDoor)
