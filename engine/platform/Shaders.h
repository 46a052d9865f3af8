#pragma once

#include <string>

// GLSL sources of the renderer's programs, written once for OpenGL 3.3 and OpenGL ES 3.0:
// Prologue() gives the version line (and precisions) of the current context's API.
namespace engine::shaders {

std::string Prologue();

extern const char* const kLighting;
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kMaskFragment;
extern const char* const kFullscreenVertex;
extern const char* const kDilateFragment;
extern const char* const kFinalLook;
extern const char* const kFinalFragment;
extern const char* const kBackgroundFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;
extern const char* const kOverlayPlainFragment;  // plain quads: the vertex colour alone

}  // namespace engine::shaders
