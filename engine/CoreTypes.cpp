#include "engine/CoreTypes.h"

#include "engine/Outline.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace engine {

void RegisterCoreTypes() {
    Outline::StaticType();
    Transform::StaticType();
    RegisterTemplateLoader();
}

}  // namespace engine
