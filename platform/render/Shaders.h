#pragma once
// GLSL 330 core sources of the renderer's passes.
namespace bb::render::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kRibbonVertex;
extern const char* const kRibbonFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace bb::render::shaders
