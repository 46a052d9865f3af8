#pragma once

// GLSL 3.30 sources of the renderer's programs.
namespace engine::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kMaskFragment;
extern const char* const kFullscreenVertex;
extern const char* const kDilateFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace engine::shaders
