/*
 * Binds the renderer's content fields and hands out a private material, with ownsMaterial
 * recording that the copy has been made.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/MeshFilter.h"
#include "engine/Register.h"

namespace engine {

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
    r.Field("material", &MeshRenderer::sharedMaterial)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Requires<MeshFilter>();
}

Material& MeshRenderer::material() {
    // A null material is replaced even when the flag is set, so the reference returned has an
    // object behind it.
    if (!ownsMaterial || !sharedMaterial) {
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                                        : std::make_shared<Material>();
        ownsMaterial = true;
    }
    return *sharedMaterial;
}

FACILITY_REGISTER(MeshRenderer)

}  // namespace engine
