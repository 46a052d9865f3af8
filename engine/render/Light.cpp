/*
 * Ties the light to content: the two name tables turn enum values to and from text, Reflect gives
 * each field its key, and the registration makes the component known.
 */
#include "engine/render/Light.h"

#include "engine/Register.h"

// Content refers to the values by these strings, so renaming one breaks files that use it.
FACILITY_ENUM_NAMES(engine::LightType, {"Spot", engine::LightType::Spot},
                    {"Directional", engine::LightType::Directional},
                    {"Point", engine::LightType::Point})
FACILITY_ENUM_NAMES(engine::LightShadows, {"None", engine::LightShadows::None},
                    {"Hard", engine::LightShadows::Hard}, {"Soft", engine::LightShadows::Soft})

namespace engine {

void Light::Reflect(Reflector<Light>& r) {
    r.Field("lightType", &Light::type)  // "type" names the component in content
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
}

FACILITY_REGISTER(Light)

}  // namespace engine
