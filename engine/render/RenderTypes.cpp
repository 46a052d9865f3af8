/*
 * Calls StaticType on each render component and then registers the mesh loader, which makes them
 * all known to content.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"

namespace engine {

void RegisterRenderTypes() {
    Camera::StaticType();
    Light::StaticType();
    MeshRenderer::StaticType();
    Outline::StaticType();
    RegisterMeshLoader();
}

}  // namespace engine
