/*
 * Builds variants of one lit shader and keeps them in a map under a packed number. For looks a
 * variant up by its Key and, on a miss, has Check compile it with the variant's Defines in front
 * of the shared sources. A failure is stored as a null entry, so later lookups neither compile nor
 * log again.
 */
#include "engine/platform/LitPrograms.h"

#include "engine/Log.h"
#include "engine/platform/GlProgram.h"
#include "engine/platform/Shaders.h"

namespace engine {

// Packs the fields side by side without masking, so a value wider than its slot would spill into
// the next and let two variants share a program. Shadow taps have four bits (3 to 6) because 9
// needs them; points and spots have four each, so up to 15. Lit with sun and 4 taps gives 2 + 4 +
// 32 = 38.
uint64_t LitVariant::Key() const {
    const uint64_t models = static_cast<uint64_t>(occlusion) |
                            static_cast<uint64_t>(specularMap) << 2 |
                            static_cast<uint64_t>(secondUv) << 3;
    return models << 32 | static_cast<uint32_t>(textured) | static_cast<uint32_t>(lit) << 1 |
           static_cast<uint32_t>(sun) << 2 | static_cast<uint32_t>(shadowTaps) << 3 |
           static_cast<uint32_t>(fog) << 7 | static_cast<uint32_t>(points) << 9 |
           static_cast<uint32_t>(spots) << 13 | static_cast<uint32_t>(normalMap) << 17 |
           static_cast<uint32_t>(worldUv) << 18 | static_cast<uint32_t>(emissive) << 19 |
           static_cast<uint32_t>(specular) << 21 | static_cast<uint32_t>(spotShadow) << 22 |
           static_cast<uint32_t>(finalLook) << 23 | static_cast<uint32_t>(lookGamma) << 25 |
           static_cast<uint32_t>(perVertex) << 27;
}

// A field written here must also be in Key, or variants with different sources would find the same
// program.
std::string LitVariant::Defines() const {
    auto line = [](const char* name, int value) {
        return "#define " + std::string(name) + " " + std::to_string(value) + "\n";
    };
    return line("TEXTURED", textured) + line("LIT", lit) + line("SUN", sun) +
           line("SHADOW_TAPS", shadowTaps) + line("FOG_MODE", static_cast<int>(fog)) +
           line("POINTS", points) + line("SPOTS", spots) + line("NORMAL_MAP", normalMap) +
           line("WORLD_UV", worldUv) + line("EMISSIVE", emissive) + line("SPECULAR", specular) +
           line("SPOT_SHADOW", spotShadow) + line("FINAL_LOOK", finalLook) +
           line("LOOK_GAMMA", lookGamma) + line("PER_VERTEX", perVertex) +
           line("OCCLUSION", occlusion) + line("SPECULAR_MAP", specularMap) +
           line("SECOND_UV", secondUv);
}

bool LitPrograms::Check(const LitVariant& variant, std::string& error) {
    const std::string defines = variant.Defines();
    // The lights are declared in the stage that computes them.
    auto program = std::make_unique<GlProgram>(
        "Standard",
        defines + "#define VERTEX_STAGE 1\n#define LIGHT_STAGE PER_VERTEX\n" + shaders::kLighting +
            shaders::kFinalLook + shaders::kLitVertex,
        defines + "#define VERTEX_STAGE 0\n#define LIGHT_STAGE (1 - PER_VERTEX)\n" +
            shaders::kLighting + shaders::kFinalLook + shaders::kLitFragment,
        error);
    const bool valid = program->valid();
    // Compiling a variant again replaces its entry and destroys the old program, so pointers For
    // gave out for it earlier no longer hold.
    programs[variant.Key()] = valid ? std::move(program) : nullptr;
    return valid;
}

GlProgram* LitPrograms::For(const LitVariant& variant) {
    auto it = programs.find(variant.Key());
    if (it != programs.end()) return it->second.get();
    std::string error;
    if (!Check(variant, error))
        Log::Error(error + " (variant " + std::to_string(variant.Key()) + "; not drawn)");
    return programs[variant.Key()].get();
}

}  // namespace engine
