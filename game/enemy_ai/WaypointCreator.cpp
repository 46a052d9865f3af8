/*
 * Adds one patrol point to a given object per call: it builds a sphere primitive, hangs it below
 * the object, then places, colours and marks it. No list of the points is kept here, so they exist
 * only as children in the hierarchy.
 */
#include "game/enemy_ai/WaypointCreator.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Register.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/enemy_ai/WaypointIdentifier.h"

namespace Tarvel::Kestra::Waypoint {

void WaypointCreator::Reflect(engine::Reflector<WaypointCreator>& r) {
    r.Method("CreateNewWaypoint", &WaypointCreator::CreateNewWaypoint);
}

void WaypointCreator::CreateNewWaypoint(engine::GameObject* go) {
    if (!go) return;
    auto material = std::make_shared<engine::Material>("Standard");
    material->color = glm::vec4(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);

    engine::GameObject& point = engine::CreatePrimitive(engine::PrimitiveType::Sphere);
    // Parented first, because the scale and position set below are local to the parent.
    point.transform().SetParent(&go->transform(), false);
    point.transform().SetLocalScale(glm::vec3(0.2f));
    const float x = engine::Random::Range(-5.0f, 5.0f);
    const float z = engine::Random::Range(-5.0f, 5.0f);
    // The height follows the parent's own y scale: a scale of 2 puts the point at 0.5.
    point.transform().SetLocalPosition({x, go->transform().localScale().y * 0.25f, z});
    point.name = "waypoint";
    point.GetComponent<engine::MeshRenderer>()->SetMaterial(material);
    point.GetComponent<engine::Collider>()->isTrigger = true;
    point.AddComponent<WaypointIdentifier>();
}

}  // namespace Tarvel::Kestra::Waypoint

FACILITY_REGISTER(Tarvel::Kestra::Waypoint::WaypointCreator)
