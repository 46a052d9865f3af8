/*
 * Turns the running scene into draw lists, one view per camera. The meshes and lights are read
 * once into shared lists, with pictures looked up through the SpriteBitmaps given at construction.
 * Each camera then gets its own copy, with the meshes filtered by its layer mask. A mesh with
 * sub-meshes goes through SubMeshDraw, which lays each part's own look over the draw built for the
 * whole object.
 */
#include "engine/platform/SceneCollector.h"

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/MeshFilter.h"
#include "engine/Runtime.h"
#include "engine/platform/SpriteBitmaps.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/RenderSettings.h"

namespace engine {

namespace {

// The nearest enabled outline on the object or above it.
const Outline* OutlineOf(const GameObject& object) {
    // The walk starts at the object itself, so its own outline wins over a parent's. A disabled
    // outline does not end the search; the next component or the next parent is tried.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (const Outline* outline : t->gameObject().GetComponents<Outline>())
            if (outline->enabled()) return outline;
    return nullptr;
}

FogDraw CurrentFog() {
    FogDraw fog;
    if (!RenderSettings::fog) return fog;
    // Converted by number, so the two enums must give the same value to the same mode.
    fog.mode = static_cast<FogMode>(static_cast<int>(RenderSettings::fogMode));
    fog.color = glm::vec3(RenderSettings::fogColor);
    fog.density = RenderSettings::fogDensity;
    fog.start = RenderSettings::fogStartDistance;
    fog.end = RenderSettings::fogEndDistance;
    return fog;
}

}  // namespace

// Starts from a full copy of the object's draw, so whatever the part does not override, such as
// the model matrix, the outline and shadow casting, stays the object's.
MeshDraw SubMeshDraw(const MeshDraw& object, const SubMesh& run, SpriteBitmaps& bitmaps) {
    MeshDraw draw = object;
    draw.firstIndex = run.firstIndex;
    // For a mesh of 36 indices, a run of 12 from index 24 keeps 24 and 12, while a run of 36 from
    // 0 gets the count -1, which stands for the whole mesh.
    draw.indexCount = static_cast<int>(run.indexCount);
    // A run over the whole mesh draws it whole, so it can be cut into cells like a plain one.
    if (run.firstIndex == 0 && object.mesh && run.indexCount == object.mesh->triangles.size())
        draw.indexCount = -1;
    // Starts at zero rather than from the object's bits, and gains a bit only for a picture taken
    // from the part itself.
    uint8_t secondUv = 0;
    auto take = [&](const ModelTexture& map, std::shared_ptr<const Bitmap>& bitmap,
                    TextureSampler& sampler, uint8_t bit) {
        bitmap = bitmaps.For(map.picture);
        sampler = map.sampler;
        if (map.secondUv) secondUv |= bit;
    };
    if (run.baseColorMap) {
        take(run.baseColorMap, draw.texture, draw.textureSampler, MeshDraw::kTextureUv2);
        // The shaders multiply this colour with the picture, so white leaves the picture as it is:
        // an object colour of (0.5, 0, 0, 0.4) becomes (1, 1, 1, 0.4).
        draw.color = glm::vec4(1, 1, 1, object.color.a);
    }
    if (run.normalMap) {
        take(run.normalMap, draw.normalMap, draw.normalSampler, MeshDraw::kNormalUv2);
        draw.normalScale = run.normalScale;
    }
    if (run.emission != glm::vec3(0)) {
        draw.emission = run.emission;
        // Drops the object's glow picture first, so a part with an emission but no picture glows
        // evenly instead of through a picture that belongs to the object.
        draw.emissionMap = nullptr;
        if (run.emissionMap)
            take(run.emissionMap, draw.emissionMap, draw.emissionSampler, MeshDraw::kEmissionUv2);
    }
    if (run.occlusionMap) {
        take(run.occlusionMap, draw.occlusionMap, draw.occlusionSampler, MeshDraw::kOcclusionUv2);
        draw.occlusionStrength = run.occlusionStrength;
    }
    // The object's material may still set the highlight of a model; without one the model's
    // own metallic and roughness give it.
    if (run.ownHighlight && object.specular <= 0) {
        draw.specular = run.specular;
        draw.shininess = run.shininess;
        if (run.metallicRoughnessMap) {
            take(run.metallicRoughnessMap, draw.specularMap, draw.specularSampler,
                 MeshDraw::kSpecularUv2);
            // With a picture the fragment shader works out the highlight per pixel from these
            // factors times the picture, in place of the specular and shininess set above.
            draw.metallicRoughness = run.metallicRoughness;
        }
    }
    draw.secondUv = secondUv;
    if (run.unlit) draw.shader = ShaderKind::Unlit;
    if (run.baseColorMap || run.normalMap || run.emissionMap || run.occlusionMap ||
        run.metallicRoughnessMap) {
        // The part's pictures are laid out for the mesh's own coordinates; world projection or the
        // object's tiling would put them in the wrong place.
        draw.worldUv = false;
        draw.tiling = glm::vec2(1);
    }
    return draw;
}

std::vector<SceneDraw> SceneCollector::Collect(glm::ivec2 drawableSize) {
    std::vector<SceneDraw> views;
    const std::vector<Camera*> cameras = Camera::allCameras();
    if (cameras.empty()) return views;

    // What every camera shares: meshes (with their layers), lights, fog.
    std::vector<std::pair<int, MeshDraw>> meshes;
    for (MeshRenderer* renderer : FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->isActiveAndEnabled()) continue;
        const MeshFilter* filter = renderer->GetComponent<MeshFilter>();
        if (!filter || !filter->mesh) continue;
        MeshDraw draw;
        draw.mesh = filter->mesh;
        draw.model = renderer->transform().localToWorldMatrix();
        if (const Material* material = renderer->sharedMaterial.get()) {
            draw.color = material->color;
            draw.texture = bitmaps.For(material->mainTexture);
            draw.shader = material->IsUnlit() ? ShaderKind::Unlit : ShaderKind::Standard;
            draw.normalMap = bitmaps.For(material->normalMap);
            // Alpha acts as the glow's strength: (1, 0.5, 0) with alpha 0.5 gives (0.5, 0.25, 0).
            draw.emission = glm::vec3(material->emissionColor) * material->emissionColor.a;
            draw.emissionMap = bitmaps.For(material->emissionMap);
            draw.specular = material->specular;
            draw.shininess = material->shininess;
            draw.tiling = material->tiling;
            draw.worldUv = material->worldUv;
        }
        draw.castShadows = renderer->castShadows;
        if (const Outline* outline = OutlineOf(renderer->gameObject())) {
            draw.outline = true;
            draw.outlineColor = outline->OutlineColor;
            draw.outlineWidth = outline->OutlineWidth;
        }
        const int layer = renderer->gameObject().layer;
        if (filter->mesh->subMeshes.empty()) {
            // The draw is moved from here, so the loop must go on to the next renderer without
            // touching it again.
            meshes.emplace_back(layer, std::move(draw));
            continue;
        }
        for (const SubMesh& run : filter->mesh->subMeshes)
            meshes.emplace_back(layer, SubMeshDraw(draw, run, bitmaps));
    }

    std::optional<DirectionalLightDraw> sun;
    // Below zero, so that a directional light of intensity 0 can still become the sun. The
    // strongest one wins, and on a tie the first found stays: of 0.8, 1.2 and 1.2 the second is
    // taken.
    float sunIntensity = -1;
    std::vector<PointLightDraw> points;
    for (Light* light : FindObjectsOfType<Light>()) {
        if (!light->isActiveAndEnabled()) continue;
        const glm::vec3 color = glm::vec3(light->color);
        if (light->type == LightType::Directional) {
            if (light->intensity <= sunIntensity) continue;
            sunIntensity = light->intensity;
            DirectionalLightDraw draw;
            draw.direction = light->transform().forward();
            draw.color = color;
            draw.intensity = light->intensity;
            draw.shadows = light->shadows != LightShadows::None;
            draw.shadowStrength = light->shadowStrength;
            sun = draw;
        } else {
            PointLightDraw draw{light->transform().position(), color, light->intensity,
                                light->range};
            if (light->type == LightType::Spot) {
                draw.direction = light->transform().forward();
                // The floor of 1 keeps the cone from closing to zero width, where its edge could
                // no longer be worked out from its half angles.
                draw.spotAngle = std::max(light->spotAngle, 1.0f);
                draw.shadows = light->shadows != LightShadows::None;
                draw.shadowStrength = light->shadowStrength;
            }
            points.push_back(draw);
        }
    }

    const QualityLevel& level = QualitySettings::level();
    const glm::vec2 drawable(drawableSize);
    for (Camera* camera : cameras) {
        SceneDraw view;
        const Transform& t = camera->transform();
        const glm::vec4 rect = glm::clamp(camera->rect, glm::vec4(0), glm::vec4(1));
        // At least one pixel each way, so the aspect ratio never divides by zero. Half the width
        // of a 1920 by 1080 window gives 960 / 1080, about 0.89.
        const float w = std::max(1.0f, rect.z * drawable.x),
                    h = std::max(1.0f, rect.w * drawable.y);
        view.camera = MakeCamera(t.position(), glm::mat4_cast(t.rotation()), camera->fieldOfView,
                                 w / h, camera->nearClipPlane, camera->farClipPlane);
        view.camera.background = camera->backgroundColor;
        // A skybox camera is cleared to its background colour just like a solid one; with other
        // flags the view goes over what earlier cameras drew.
        view.camera.clearColor = camera->clearFlags == CameraClearFlags::Skybox ||
                                 camera->clearFlags == CameraClearFlags::SolidColor;
        view.camera.viewport = rect;
        // Masking the layer with 31 keeps the shift inside 32 bits, so layer 33 tests the same bit
        // as layer 1.
        for (const auto& [layer, draw] : meshes)
            if (camera->cullingMask & (1 << (layer & 31))) view.meshes.push_back(draw);
        view.sun = sun;
        view.pointLights = points;
        view.ambient = glm::vec3(RenderSettings::ambientLight);
        view.fog = CurrentFog();
        view.shadows = QualitySettings::shadows();
        // Filled by position, so this order must follow the order of the fields in the quality
        // struct.
        view.quality = {
            level.shadowMapSize,       level.shadowTaps,        level.lightsPerObject,
            level.surfaceDetail,       level.spotShadowMapSize, level.vertexLightingCell,
            level.nearestMinification,
        };
        // The service may be absent, and then no lines are added. Lines have no layer, so every
        // view gets them all.
        if (const DebugLines* lines = Runtime::Current().FindService<DebugLines>())
            for (const DebugLines::Line& line : lines->Lines())
                view.lines.push_back({line.from, line.to, line.colour});

        views.push_back(std::move(view));
    }
    return views;
}

}  // namespace engine
