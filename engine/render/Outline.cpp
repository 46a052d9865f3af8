/*
 * Binds the outline's colour and width to content keys and registers the component.
 */
#include "engine/render/Outline.h"

#include "engine/Register.h"

namespace engine {

void Outline::Reflect(Reflector<Outline>& r) {
    r.Field("OutlineColor", &Outline::OutlineColor).Field("OutlineWidth", &Outline::OutlineWidth);
}

}  // namespace engine

FACILITY_REGISTER(engine::Outline)
