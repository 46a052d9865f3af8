#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void RegisterRenderTypes() {
    Camera::StaticType();
    Light::StaticType();
    MeshFilter::StaticType();
    MeshRenderer::StaticType();
    RegisterMeshLoader();
}

}  // namespace engine
