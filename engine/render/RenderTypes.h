#pragma once

namespace engine {

// Makes cameras, lights, meshes and the mesh loader known to content; called once at start-up, in
// layer order.
void RegisterRenderTypes();

}  // namespace engine
