#include "engine/navigation/NavigationTypes.h"

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshDoor.h"

namespace engine {

void RegisterNavigationTypes() {
    NavMeshAgent::StaticType();
    NavMeshDoor::StaticType();
}

}  // namespace engine
