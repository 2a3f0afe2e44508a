#pragma once
// The renderer's shaders. Each is written in platform/render/shaders/ as GLSL 3.30 core without its
// version line and built into the binary (includes expanded), so the game needs no files at run time.
#include <string>

namespace bb::render::shaders {

extern const char kMeshVertex[];
extern const char kMeshFragment[];
extern const char kScreenVertex[];  // a triangle over the whole screen: the sky and the upscale
extern const char kSkyFragment[];
extern const char kShadowVertex[];
extern const char kShadowFragment[];
extern const char kBillboardVertex[];
extern const char kBillboardFragment[];
extern const char kRibbonVertex[];
extern const char kRibbonFragment[];
extern const char kUiVertex[];
extern const char kUiFragment[];
extern const char kUpscaleFragment[];

// A shader as the context compiles it: GLSL 3.30 core, or for OpenGL ES GLSL ES 3.00 with default
// precisions, which is all the shaders' subset needs.
std::string source(const char* shader, bool gles);

}  // namespace bb::render::shaders
