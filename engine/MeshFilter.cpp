/*
 * Lets content set a MeshFilter's mesh under the field name "mesh".
 */
#include "engine/MeshFilter.h"

#include "engine/Register.h"

namespace engine {

void MeshFilter::Reflect(Reflector<MeshFilter>& r) {
    r.Field("mesh", &MeshFilter::mesh);
}

}  // namespace engine

FACILITY_REGISTER(engine::MeshFilter)
