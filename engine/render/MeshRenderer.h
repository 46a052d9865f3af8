#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/render/Material.h"

namespace engine {

// Draws the object's MeshFilter mesh with a material while enabled on an active object.
class MeshRenderer : public Component {
    FACILITY_COMPONENT(MeshRenderer, Component)

public:
    // Shared with every renderer that uses the same material asset; none draws plain white.
    std::shared_ptr<Material> sharedMaterial;
    bool castShadows = true;

    // This renderer's own material: a copy of the shared one made on first use, so changing
    // its colour changes this object only.
    Material& material();
    // Makes `value` this renderer's own material (later material() calls return it).
    void SetMaterial(std::shared_ptr<Material> value) {
        sharedMaterial = std::move(value);
        ownsMaterial = sharedMaterial != nullptr;
    }

private:
    bool ownsMaterial = false;
};

}  // namespace engine
