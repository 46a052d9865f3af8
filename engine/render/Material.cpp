/*
 * Binds material fields to content keys, picks lit or unlit drawing from the shader's name, and
 * turns metallic and roughness into a highlight.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Register.h"

namespace engine {

void Material::Reflect(Reflector<Material>& r) {
    r.Field("shader", &Material::shader)
        .Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("normalMap", &Material::normalMap)
        .Field("emissionColor", &Material::emissionColor)
        .Field("emissionMap", &Material::emissionMap)
        .Field("specular", &Material::specular)
        .Field("shininess", &Material::shininess)
        .Field("tiling", &Material::tiling)
        .Field("worldUv", &Material::worldUv);
}

bool Material::IsUnlit() const {
    // A prefix test: whatever starts with "Unlit" counts, without a warning.
    if (shader.rfind("Unlit", 0) == 0) return true;
    if (shader != "Standard") {
        static std::mutex guard;
        static std::set<std::string> warned;
        // The set is shared by all materials, so the lock covers both the lookup and the insert.
        const std::lock_guard lock(guard);
        if (warned.insert(shader).second)
            Log::Warning("shader \"" + shader + "\" is unknown; drawing it as \"Standard\"");
    }
    return false;
}

Highlight HighlightOf(float metallic, float roughness) {
    const float gloss = 1 - std::clamp(roughness, 0.0f, 1.0f);
    const float metal = std::clamp(metallic, 0.0f, 1.0f);
    // Metallic 0 and roughness 0.5 give gloss 0.5, strength 0.25 * 0.25 = 0.0625 and exponent 2^6
    // = 64. The cap of 256 is reached at roughness 0.3.
    return {gloss * gloss * (0.25f + 0.75f * metal), std::min(std::exp2(1 + 10 * gloss), 256.0f)};
}

}  // namespace engine
