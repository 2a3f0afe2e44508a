#pragma once
// Plain data the client hands the renderer every frame. Nothing here touches OpenGL, so the
// game side can build these lists without a context.
#include <cstdint>

#include "platform/CameraView.h"
#include "platform/Math.h"

namespace bb::render {

// Procedural meshes built at start. Sizes are unit sized so a model matrix scale reads as metres:
// Box: edges of 1, centred. Sphere: diameter 1. Cylinder: diameter 1, height 1, axis y.
// Capsule: diameter 1, height 2 (two half spheres of radius 0.5 on a cylinder of height 1), axis y,
// the usual proportions of a character collider. Quad: 1 x 1 in the xz plane facing +y.
enum class Mesh : std::uint8_t { Box, Sphere, Capsule, Cylinder, Quad, Count };
inline constexpr int kMeshCount = static_cast<int>(Mesh::Count);

// One mesh drawn once: its world matrix and an RGBA colour (alpha below 1 draws it translucent,
// after the opaque pass).
struct Instance {
  Mesh mesh = Mesh::Box;
  Mat4 model{1.0f};
  Vec4 color{1.0f};
};

// A dark soft disc on the ground under a character. `position` is the point on the ground.
struct Shadow {
  Vec3 position{0.0f};
  float radius = 0.5f;
  float strength = 0.45f;  // 0..1, opacity at the centre
};

// The camera math is the engine's own, so drawing and pointer picks agree.
using Camera = CameraView;

// Sun and sky. `direction` is where the light travels (from the sun towards the ground).
struct Lighting {
  Vec3 direction = glm::normalize(Vec3(-0.35f, -1.0f, 0.45f));
  Vec3 sunColor{1.0f, 0.96f, 0.88f};
  Vec3 skyAmbient{0.50f, 0.62f, 0.85f};
  Vec3 groundAmbient{0.36f, 0.30f, 0.28f};
  Vec3 skyZenith{0.12f, 0.42f, 0.96f};
  Vec3 skyHorizon{0.58f, 0.84f, 1.0f};
  float fogStart = 40.0f;  // metres from the camera where the haze begins
  float fogEnd = 160.0f;
};

// How a polyline is drawn. Width is in world metres. Dotted draws round dots `spacing` apart
// along the line (the launch arc preview); otherwise a flat ribbon that turns to face the camera.
struct LineStyle {
  Vec4 color{1.0f};
  float width = 0.15f;
  bool dotted = true;
  float spacing = 0.35f;
  float endWidth = -1.0f;  // dotted: < 0 keeps every dot `width`; else they shrink to this at the end
};

// Counted over the last finished frame.
struct FrameStats {
  int drawCalls = 0;
  std::int64_t instances = 0;  // every instance of every instanced draw, UI and particles too
  std::int64_t triangles = 0;
  int meshInstances = 0;
  int shadows = 0;
  int particles = 0;
  int uiItems = 0;
};

}  // namespace bb::render
