#include "engine/navigation/NavigationTypes.h"

#include "engine/navigation/NavMeshAgent.h"

namespace engine {

void RegisterNavigationTypes() {
    NavMeshAgent::StaticType();
}

}  // namespace engine
