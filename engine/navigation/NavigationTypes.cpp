/*
 * Adds the navigation service to the service types, then asks the agent and door components for
 * their static types.
 */
#include "engine/navigation/NavigationTypes.h"

#include "engine/ServiceTypes.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshDoor.h"
#include "engine/navigation/NavigationService.h"

namespace engine {

void RegisterNavigationTypes() {
    ServiceTypes::Instance().Add<NavigationService>();
    NavMeshAgent::StaticType();
    NavMeshDoor::StaticType();
}

}  // namespace engine
