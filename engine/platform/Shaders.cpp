/*
 * Holds the GLSL text of the renderer's programs as strings without a version line, which Prologue
 * supplies for the current kind of context. The lit program is one text per stage, cut down by the
 * preprocessor, so its macros need numeric values before the text begins. Its vertex outputs and
 * fragment inputs depend on the same macros, so both stages must be built with the same set. The
 * uniform names and attribute locations are the contract with the C++ side: changing one here
 * means changing the code that sets or feeds it.
 */
#include "engine/platform/Shaders.h"

#include <epoxy/gl.h>

namespace engine::shaders {

// Has to be the very start of a shader's source, since GLSL allows nothing but blanks and comments
// before the version line. It asks about the current context, so one must be current when this is
// called. Both results end in a newline, so defines can follow directly.
std::string Prologue() {
    // GLSL 3.30 is the language of OpenGL 3.3. The shader bodies keep to what it shares with ES
    // 3.00, such as numbered vertex inputs, gl_VertexID and texelFetch, so a single text serves
    // both; a feature found in just one of them would break the other.
    if (epoxy_is_desktop_gl()) return "#version 330 core\n";
    // ES fragment shaders have no default precision for floats, and neither stage has one for
    // sampler2DShadow, so the lit fragment stage would not compile without these lines. High
    // precision also suits the world positions and shadow depths it works with. Uniforms that both
    // stages declare, such as uLift, have to agree in precision, which setting it once for both
    // ensures.
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
           "precision highp sampler2DShadow;\n";
}

// The lit program's body; its variant's defines come first (see LitPrograms): TEXTURED, LIT,
// SUN, SHADOW_TAPS (0, 1, 4 or 9), FOG_MODE (0 off, 1 linear, 2 exp, 3 exp squared), POINTS and
// SPOTS (the lights that reach the object), NORMAL_MAP, WORLD_UV, EMISSIVE (0 none, 1 colour,
// 2 colour times picture), SPECULAR, SPOT_SHADOW (the first spot light casts shadows),
// PER_VERTEX (light and fog at the vertices, the shadows and spot cones still per pixel), a
// model's OCCLUSION (0 none, 1 baked at the vertices, 2 its picture), SPECULAR_MAP
// (metallic-roughness picture), SECOND_UV (MeshDraw::secondUv: the pictures on the second uv
// set), FINAL_LOOK and LOOK_GAMMA (see kFinalLook: the view goes straight to the window, so the
// scene's shaders give the final look). kLighting and kFinalLook come before both stages;
// VERTEX_STAGE says which stage this is, LIGHT_STAGE whether it lights.

// The lights and fog, in the stage that computes them; a spot's cone always per pixel, so the
// pools of light keep their edges when the rest is lit at the vertices.
const char* const kLighting = R"(
#if SPOTS > 0 && LIGHT_STAGE && !PER_VERTEX
uniform vec3 uSpotPosition[SPOTS];
uniform vec3 uSpotDirection[SPOTS];
uniform vec2 uSpotCone[SPOTS];  // cosines of the outer and inner half angles
float SpotCone(int i, vec3 world) {
    return smoothstep(uSpotCone[i].x, uSpotCone[i].y,
                      dot(normalize(world - uSpotPosition[i]), uSpotDirection[i]));
}
#endif
#if SPOTS > 0 && LIGHT_STAGE && PER_VERTEX
uniform vec3 uSpotPosition[SPOTS];
// Across the spot's axis over the outer half angle's tangent, and along it: the cone is then
// where x^2 + y^2 < z^2, and a pixel finds its place in it with a couple of operations.
uniform mat3 uSpotFrame[SPOTS];
#endif
#if SPOTS > 0 && !LIGHT_STAGE && PER_VERTEX
uniform float uSpotSoftness[SPOTS];  // 1 / (1 - (tan inner / tan outer)^2)
// Full inside the inner cone, falling to 0 at the outer one (linear in the tangent squared).
float SpotCone(int i, vec3 q) {
    float z = max(q.z, 1e-4);
    return clamp((1.0 - dot(q.xy, q.xy) / (z * z)) * uSpotSoftness[i], 0.0, 1.0);
}
#endif
#if LIGHT_STAGE
#if LIT
uniform vec3 uAmbient;
#endif
#if SUN
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
#endif
#if POINTS > 0
uniform vec3 uPointPosition[POINTS];
uniform vec3 uPointColor[POINTS];
uniform float uPointInverseRange[POINTS];
#endif
#if SPOTS > 0
uniform vec3 uSpotColor[SPOTS];
uniform float uSpotInverseRange[SPOTS];
#endif
#if FOG_MODE > 0
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;

// How much of the surface's own colour is left at `dist` (the rest is fog).
float FogFactor(float dist) {
#if FOG_MODE == 1
    return clamp((uFogEnd - dist) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0);
#elif FOG_MODE == 2
    return exp(-uFogDensity * dist);
#else
    float f = uFogDensity * dist;
    return exp(-f * f);
#endif
}
#endif

// The direction to a light and how much of it arrives (falloff, and the cone for a spot).
struct Ray {
    vec3 l;
    float reach;
};
Ray PointRay(vec3 toLight, float inverseRange) {
    float inverse = inversesqrt(max(dot(toLight, toLight), 1e-8));
    float falloff = clamp(1.0 - inverseRange / inverse, 0.0, 1.0);
    return Ray(toLight * inverse, falloff * falloff);
}
#if SPOTS > 0
// Without the cone at the vertices.
Ray SpotRay(int i, vec3 world) {
    Ray r = PointRay(uSpotPosition[i] - world, uSpotInverseRange[i]);
#if !PER_VERTEX
    r.reach *= SpotCone(i, world);
#endif
    return r;
}
#endif
#endif
)";

// With PER_VERTEX the light is split: ambient, point lights and an unshadowed sun go into vScale,
// while a shadowed sun and the spots travel apart, because a shadow or cone found per pixel may
// dim only its own light. The shadow bias is doubled because clip depth spans -1 to 1 and the map
// 0 to 1, and multiplied by w to survive the division. WORLD_UV picks the normal's largest axis, x
// before y before z on ties: a wall facing +x at (5, 2, 3) gets (-3, -2) times the tiling.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTangent;  // xyz along +u, w: the side +v lies on
layout(location = 4) in vec4 aColor;
#if SECOND_UV != 0
layout(location = 5) in vec2 aUv2;
out vec2 vUv2;
#endif
#if OCCLUSION == 1
layout(location = 6) in float aOcclusion;
#endif
uniform vec4 uColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uTiling;
out vec2 vUv;
#if NORMAL_MAP
out vec3 vTangent;
out vec3 vBitangent;
#endif
#if SHADOW_TAPS > 0
uniform mat4 uLightViewProjection;
out vec4 vLight;
#endif
#if SPOT_SHADOW
uniform mat4 uSpotLightViewProjection;
out vec4 vSpotLight;
#endif
#if PER_VERTEX
// A pixel is picture * (vScale + the shadowed and coned lights' shares) + vAdd.
uniform vec3 uCameraPosition;
out vec4 vScale;  // colour times light times fog (alpha: the colour's)
out vec3 vAdd;    // the fog's colour (and a glow's)
#if EMISSIVE > 0
uniform vec3 uEmission;
#endif
#if EMISSIVE > 1
out vec3 vGlow;  // times the glow picture
#endif
#if FOG_MODE > 0
uniform vec3 uFogColor;
#endif
#if LIT && SUN && SHADOW_TAPS > 0
out vec3 vSunScale;  // times the sun's shadow
#endif
#if LIT && SPOTS > 0
out vec3 vSpotScale[SPOTS];  // times the cone (and the first one's shadow)
out vec3 vSpotPlace[SPOTS];  // in the spot's frame
#endif
#else
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 normal = uNormalMatrix * aNormal;
    vec4 color = uColor * aColor;
#if !PER_VERTEX
    vWorld = world.xyz;
    vNormal = normal;
    vColor = color;
#endif
#if WORLD_UV
    // Across the face's main axis, the picture's top up on walls.
    vec3 a = abs(normal);
    vec3 side = sign(normal);
    vec3 du;
    vec3 dv;
    if (a.x >= a.y && a.x >= a.z) {
        du = vec3(0.0, 0.0, -side.x);
        dv = vec3(0.0, -1.0, 0.0);
    } else if (a.y >= a.z) {
        du = vec3(1.0, 0.0, 0.0);
        dv = vec3(0.0, 0.0, -side.y);
    } else {
        du = vec3(side.z, 0.0, 0.0);
        dv = vec3(0.0, -1.0, 0.0);
    }
    vUv = vec2(dot(world.xyz, du), dot(world.xyz, dv)) * uTiling;
#else
    vUv = aUv * uTiling;
#endif
#if SECOND_UV != 0
    vUv2 = aUv2;
#endif
#if NORMAL_MAP
#if WORLD_UV
    vTangent = du;
    vBitangent = dv;
#else
    vTangent = mat3(uModel) * aTangent.xyz;
    vBitangent = cross(normal, vTangent) * aTangent.w;
#endif
#endif
#if SHADOW_TAPS > 0
    vLight = uLightViewProjection * world;
#endif
#if SPOT_SHADOW
    vSpotLight = uSpotLightViewProjection * world;
#endif
#if PER_VERTEX
#if FOG_MODE > 0
    float fog = FogFactor(length(world.xyz - uCameraPosition));
#else
    float fog = 1.0;
#endif
    vec3 tint = color.rgb * fog;
#if LIT
    vec3 n = normalize(normal);
#if OCCLUSION == 1
    vec3 light = uAmbient * aOcclusion;
#else
    vec3 light = uAmbient;
#endif
#if SUN
    vec3 sun = uSunColor * max(dot(n, -uSunDirection), 0.0);
#if SHADOW_TAPS > 0
    vSunScale = sun * tint;
    // The slope's bias here, so the pixel needs no normal.
    vLight.z -= 2.0 * max(0.004 * (1.0 - dot(n, -uSunDirection)), 0.001) * vLight.w;
#else
    light += sun;
#endif
#endif
#if POINTS > 0
    for (int i = 0; i < POINTS; ++i) {
        Ray r = PointRay(uPointPosition[i] - world.xyz, uPointInverseRange[i]);
        light += uPointColor[i] * (max(dot(n, r.l), 0.0) * r.reach);
    }
#endif
#if SPOTS > 0
    for (int i = 0; i < SPOTS; ++i) {
        Ray r = SpotRay(i, world.xyz);
        vSpotScale[i] = uSpotColor[i] * (max(dot(n, r.l), 0.0) * r.reach) * tint;
        vSpotPlace[i] = uSpotFrame[i] * (world.xyz - uSpotPosition[i]);
    }
#endif
    vScale = vec4(light * tint, color.a);
#else
    vScale = vec4(tint, color.a);
#endif
#if FINAL_LOOK == 2
    vScale.rgb = Gamma(vScale.rgb);
#endif
#if FOG_MODE > 0
    vAdd = uFogColor * (1.0 - fog);
#else
    vAdd = vec3(0.0);
#endif
#if EMISSIVE == 1
    vAdd += uEmission * fog;
#elif EMISSIVE == 2
    vGlow = uEmission * fog;
#endif
#endif
    gl_Position = uViewProjection * world;
}
)";

// SECOND_UV is a set of bits: 9 is 1 + 8, so the base colour and occlusion use the second set.
// Outside a shadow map the surface counts as lit; fully blocked at strength 0.6, 0.4 of the light
// remains. In the per-pixel branch the order matters: highlights and glow are added after the
// colour is multiplied by the light, so they are not tinted by it, and fog comes after both, so it
// hides them too. With a specular map, metallic 0 and roughness 0.5 give strength 0.0625 and
// shininess 64; the cap of 256 holds for very smooth surfaces.
const char* const kLitFragment = R"(
in vec2 vUv;
out vec4 fragColor;
// The uv set each picture lies on.
#if SECOND_UV != 0
in vec2 vUv2;
#endif
#if (SECOND_UV & 1) != 0
#define TEXTURE_UV vUv2
#else
#define TEXTURE_UV vUv
#endif
#if (SECOND_UV & 2) != 0
#define NORMAL_UV vUv2
#else
#define NORMAL_UV vUv
#endif
#if (SECOND_UV & 4) != 0
#define EMISSION_UV vUv2
#else
#define EMISSION_UV vUv
#endif
#if (SECOND_UV & 8) != 0
#define OCCLUSION_UV vUv2
#else
#define OCCLUSION_UV vUv
#endif
#if (SECOND_UV & 16) != 0
#define SPECULAR_UV vUv2
#else
#define SPECULAR_UV vUv
#endif
#if TEXTURED
uniform sampler2D uTexture;
#endif
#if NORMAL_MAP
in vec3 vTangent;
in vec3 vBitangent;
uniform sampler2D uNormalMap;
uniform float uNormalScale;
#endif
#if OCCLUSION == 2
uniform sampler2D uOcclusionMap;
uniform float uOcclusionStrength;
#endif
#if EMISSIVE > 1
uniform sampler2D uEmissionMap;
#endif
#if FINAL_LOOK
uniform vec2 uInverseWindow;
#endif
#if PER_VERTEX
in vec4 vScale;
in vec3 vAdd;
#if EMISSIVE > 1
in vec3 vGlow;
#endif
#if LIT && SUN && SHADOW_TAPS > 0
in vec3 vSunScale;
#endif
#if LIT && SPOTS > 0
in vec3 vSpotScale[SPOTS];
in vec3 vSpotPlace[SPOTS];
#endif
#else
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uCameraPosition;
#if EMISSIVE > 0
uniform vec3 uEmission;
#endif
#if SPECULAR && SPECULAR_MAP
uniform sampler2D uSpecularMap;
uniform vec2 uMetallicRoughness;
#elif SPECULAR
uniform float uSpecular;
uniform float uShininess;
#endif
#endif
#if SHADOW_TAPS > 0
in vec4 vLight;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
#endif
#if SPOT_SHADOW
in vec4 vSpotLight;
uniform sampler2DShadow uSpotShadowMap;
uniform float uSpotShadowStrength;

// The first spot light's shadow: one filtered lookup, the map's slope offset as the bias.
float SpotVisibility() {
    vec3 p = vSpotLight.xyz / vSpotLight.w * 0.5 + 0.5;
    if (vSpotLight.w <= 0.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0)
        return 1.0;
    return mix(1.0, texture(uSpotShadowMap, vec3(p.xy, p.z - 0.0005)), uSpotShadowStrength);
}
#endif
#if FOG_MODE > 0 && !PER_VERTEX
uniform vec3 uFogColor;
#endif

#if SHADOW_TAPS > 0
// The map's linear filter compares four texels per tap.
float SunVisibility() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
#if PER_VERTEX
    float z = p.z;  // biased at the vertices
#else
    float z = p.z - max(0.004 * (1.0 - dot(normalize(vNormal), -uSunDirection)), 0.001);
#endif
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, vec3(p.xy, z));
#elif SHADOW_TAPS == 4
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
    lit *= 0.25;
#else
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, z));
    lit /= 9.0;
#endif
    return mix(1.0, lit, uShadowStrength);
}
#endif

void main() {
#if PER_VERTEX
#if TEXTURED
    vec4 picture = texture(uTexture, TEXTURE_UV);
#else
    vec4 picture = vec4(1.0);
#endif
    vec3 scale = vScale.rgb;
#if LIT && SUN && SHADOW_TAPS > 0
    scale += vSunScale * SunVisibility();
#endif
#if LIT && SPOTS > 0
    for (int i = 0; i < SPOTS; ++i) {
        float cone = SpotCone(i, vSpotPlace[i]);
#if SPOT_SHADOW
        if (i == 0) cone *= SpotVisibility();
#endif
        scale += vSpotScale[i] * cone;
    }
#endif
    vec3 color = picture.rgb * scale + vAdd;
#if EMISSIVE == 2
    color += vGlow * texture(uEmissionMap, EMISSION_UV).rgb;
#endif
#if FINAL_LOOK
    color = FinalLook(color, gl_FragCoord.xy * uInverseWindow);
#endif
    fragColor = vec4(color, picture.a * vScale.a);
#else
#if TEXTURED
    vec4 base = vColor * texture(uTexture, TEXTURE_UV);
#else
    vec4 base = vColor;
#endif
    vec3 color = base.rgb;
#if LIT
#if NORMAL_MAP
    vec3 bump = texture(uNormalMap, NORMAL_UV).xyz * 2.0 - 1.0;
    bump.xy *= uNormalScale;
    vec3 n = normalize(vTangent * bump.x + vBitangent * bump.y + vNormal * bump.z);
#else
    vec3 n = normalize(vNormal);
#endif
#if OCCLUSION == 2
    vec3 light = uAmbient *
                 (1.0 + uOcclusionStrength * (texture(uOcclusionMap, OCCLUSION_UV).r - 1.0));
#else
    vec3 light = uAmbient;
#endif
#if SPECULAR
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 shine = vec3(0.0);
#if SPECULAR_MAP
    // As HighlightOf: metallic in blue, roughness in green.
    vec2 metalRough = uMetallicRoughness * texture(uSpecularMap, SPECULAR_UV).bg;
    float gloss = 1.0 - metalRough.y;
    float specular = gloss * gloss * (0.25 + 0.75 * metalRough.x);
    float shininess = min(exp2(1.0 + 10.0 * gloss), 256.0);
#else
    float specular = uSpecular;
    float shininess = uShininess;
#endif
#endif
#if SUN
    float sun = max(dot(n, -uSunDirection), 0.0);
#if SHADOW_TAPS > 0
    sun *= SunVisibility();
#endif
    light += uSunColor * sun;
#if SPECULAR
    shine += uSunColor * (pow(max(dot(n, normalize(toEye - uSunDirection)), 0.0), shininess) *
                          step(0.0001, sun));
#endif
#endif
#if POINTS > 0
    for (int i = 0; i < POINTS; ++i) {
        Ray r = PointRay(uPointPosition[i] - vWorld, uPointInverseRange[i]);
        float facing = max(dot(n, r.l), 0.0);
        light += uPointColor[i] * (facing * r.reach);
#if SPECULAR
        shine += uPointColor[i] * (pow(max(dot(n, normalize(toEye + r.l)), 0.0), shininess) *
                                   r.reach * step(0.0001, facing));
#endif
    }
#endif
#if SPOTS > 0
#if SPOT_SHADOW
    float spotLit = SpotVisibility();
#endif
    for (int i = 0; i < SPOTS; ++i) {
        Ray r = SpotRay(i, vWorld);
#if SPOT_SHADOW
        if (i == 0) r.reach *= spotLit;
#endif
        float facing = max(dot(n, r.l), 0.0);
        light += uSpotColor[i] * (facing * r.reach);
#if SPECULAR
        shine += uSpotColor[i] * (pow(max(dot(n, normalize(toEye + r.l)), 0.0), shininess) *
                                  r.reach * step(0.0001, facing));
#endif
    }
#endif
    color *= light;
#if SPECULAR
    color += shine * specular;
#endif
#endif
#if EMISSIVE == 1
    color += uEmission;
#elif EMISSIVE == 2
    color += uEmission * texture(uEmissionMap, EMISSION_UV).rgb;
#endif
#if FOG_MODE > 0
    color = mix(uFogColor, color, FogFactor(length(vWorld - uCameraPosition)));
#endif
#if FINAL_LOOK == 2
    color = Gamma(color);
#endif
#if FINAL_LOOK
    color = FinalLook(color, gl_FragCoord.xy * uInverseWindow);
#endif
    fragColor = vec4(color, base.a);
#endif
}
)";

// Reads just the position, at location 0 as in kLitVertex, so the same mesh buffers can feed both.
// For a shadow map, uViewProjection must be the matrix the lit stage later gets as its light's
// view projection, or the lookups would land on the wrong texels. The two matrices are multiplied
// before the position here, while kLitVertex applies the model first; rounding can differ, so an
// exact depth comparison between the two passes cannot be relied on.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Nothing to compute: the depth comes from the rasterised position, and there is no colour output
// to write. Pictures are not read either, so a mesh drawn with this fills its whole shape, even
// where its texture is transparent.
const char* const kDepthFragment = R"(
void main() {}
)";

// Takes end points already in world space, so there is no model matrix. The colour sits at
// location 1, where kLitVertex expects a normal, so lines need a vertex layout of their own. The
// colour is interpolated along the line; both ends must carry the same one for an even line.
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Passes the colour on without light, fog or the final look, so a line keeps its colour at any
// distance. Its alpha has an effect only while blending is on.
const char* const kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Alpha is forced to 1 because kDilateFragment reads it as coverage: above 0 means inside a shape.
// An outline colour of (1, 0.5, 0, 0.3) is stored as (1, 0.5, 0, 1), and the outline's own alpha
// comes back later through uAlpha. The mask must therefore start out with alpha 0 wherever no
// shape is drawn. It takes no inputs from the vertex stage, so one that sets only the position,
// like kDepthVertex, is enough.
const char* const kMaskFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb, 1.0); }
)";

// One triangle over the whole target; at the far plane when FAR is set.
const char* const kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
#ifdef FAR
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
#else
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
#endif
}
)";

// One direction of a square dilation of the mask; the second pass also keeps only what lies
// outside the highlighted shapes, at the outline's own alpha.
const char* const kDilateFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
uniform sampler2D uMask;
uniform vec2 uStep;
uniform int uRadius;
uniform int uComposite;
uniform float uAlpha;
void main() {
    vec4 best = vec4(0.0);
    for (int i = -uRadius; i <= uRadius; ++i) {
        vec4 s = texture(uSource, vUv + uStep * float(i));
        if (s.a > best.a) best = s;
    }
    if (uComposite != 0) {
        if (texture(uMask, vUv).a > 0.0 || best.a <= 0.0) discard;
        best.a = uAlpha;
    }
    fragColor = best;
}
)";

// The final look: FINAL_LOOK 1 is vignette, gamma and film grain per pixel, after clamping as the
// view's picture holds it when the look is a pass of its own; 2 is only the vignette per pixel,
// from the window position, with the gamma given to the light (at the vertices when they light),
// and no grain: every pixel pays the look, and a software rasteriser counts each operation.
// LOOK_GAMMA picks the gamma's term: 0 none, 1 a lift (gamma above 1), 2 a deepening (below 1),
// 3 either. Cheap on purpose: a blend toward the square root (or the square) for the gamma, a
// hash for the grain.
const char* const kFinalLook = R"(
#ifndef VERTEX_STAGE
#define VERTEX_STAGE 0
#endif
#if FINAL_LOOK
uniform float uLift;    // toward sqrt(colour): a gamma above 1
uniform float uDeepen;  // toward colour squared: a gamma below 1
vec3 Gamma(vec3 color) {
#if LOOK_GAMMA == 1 || LOOK_GAMMA == 3
    color += uLift * (sqrt(color) - color);
#endif
#if LOOK_GAMMA == 2 || LOOK_GAMMA == 3
    color += uDeepen * (color * color - color);
#endif
    return color;
}
#if !VERTEX_STAGE && FINAL_LOOK == 1
uniform float uVignette;
uniform float uGrain;
uniform vec2 uGrainOffset;
vec3 FinalLook(vec3 color, vec2 uv) {
    vec2 d = uv - 0.5;
    color = Gamma(clamp(color, 0.0, 1.0) * (1.0 - uVignette * 2.0 * dot(d, d)));
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy + uGrainOffset,
                                               vec2(0.06711056, 0.00583715))));
    return color + (noise - 0.5) * uGrain;
}
#elif !VERTEX_STAGE
uniform vec3 uVignetteFrame;  // xy: a window pixel's step, z: the centre (both times the strength)
vec3 FinalLook(vec3 color, vec2 uv) {
    vec2 d = gl_FragCoord.xy * uVignetteFrame.xy - uVignetteFrame.z;
    return color * (1.0 - dot(d, d));
}
#endif
#endif
)";

// The 3D view carried to the window, scaled up by the texture's filter when SCALED, through the
// final look when FINAL_LOOK is set.
const char* const kFinalFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
void main() {
#if SCALED
    vec3 color = texture(uScene, vUv).rgb;
#else
    vec3 color = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
#endif
#if FINAL_LOOK == 2
    color = Gamma(color);
#endif
#if FINAL_LOOK
    color = FinalLook(color, vUv);
#endif
    fragColor = vec4(color, 1.0);
}
)";

// The background colour where no solid was drawn (drawn at the far plane, depth-tested), so the
// final look drawn into the scene's shaders also covers it.
const char* const kBackgroundFragment = R"(
out vec4 fragColor;
uniform vec3 uColor;
uniform vec2 uInverseWindow;
void main() { fragColor = vec4(FinalLook(uColor, gl_FragCoord.xy * uInverseWindow), 1.0); }
)";

// Maps positions measured from the top left, y down, to clip space, where y points up; hence the
// flipped sign on y. With uScreen at 1920 by 1080, (0, 0) goes to (-1, 1), (960, 540) to the
// centre and (1920, 1080) to (1, -1). uScreen must be in the same units as the positions and not
// zero in either direction. Every vertex gets the same depth, so what covers what has to come from
// the drawing order.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Gives what kOverlayFragment would with a plain white picture, but without a texture lookup or a
// bound texture. It pairs with the same kOverlayVertex; leaving vUv unread is allowed, but vColor
// must keep its name and type. Uniforms belong to a program, so uScreen has to be set for this one
// as well as for the textured one.
const char* const kOverlayPlainFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace engine::shaders
