/*
 * Calls StaticType on two component types for its registering effect, then registers the template
 * loader.
 */
#include "engine/CoreTypes.h"

#include "engine/MeshFilter.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace engine {

void RegisterCoreTypes() {
    MeshFilter::StaticType();
    Transform::StaticType();
    RegisterTemplateLoader();
}

}  // namespace engine
