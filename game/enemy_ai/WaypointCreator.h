#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace Tarvel::Kestra::Waypoint {

// An editing aid on an agent root: adds patrol points to it.
class WaypointCreator : public engine::Component {
    FACILITY_COMPONENT(WaypointCreator, engine::Component)

public:
    // Appends a small yellow trigger sphere named "waypoint", marked as a patrol point, at a
    // random spot of the square from -5 to 5 on the local x and z axes of `go`.
    void CreateNewWaypoint(engine::GameObject* go);
};

}  // namespace Tarvel::Kestra::Waypoint
