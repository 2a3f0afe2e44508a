/*
 * Places a seeded crowd once, then turns it and a fixed arena into renderer submissions frame
 * after frame. makeCrowd's result is kept by the caller and handed back one character at a time to
 * submitCharacter, which derives the pose from time and the stored phase alone, so no animation
 * state is carried between frames. The submit functions belong between the renderer's beginFrame,
 * which takes levelCamera's result, and endFrame. Both sides rely on one layout: y is up, the ring
 * is centred on the origin, and blue holds negative z.
 */
#include "DemoScene.h"

#include <cmath>
#include <random>

namespace bb::render::demo {
namespace {

// Scale applies first, then rotation, then translation, so s is measured along the mesh's own axes
// even when the part is turned.
Mat4 trs(Vec3 t, Quat r, Vec3 s) {
  return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
}

constexpr Vec4 kBlue{0.16f, 0.52f, 1.0f, 1.0f};
constexpr Vec4 kRed{1.0f, 0.24f, 0.26f, 1.0f};
constexpr float kCanvas = 0.7f;  // height of the ring floor

}  // namespace

std::vector<Character> makeCrowd(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Character> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const bool blue = i % 2 == 0;
    // Fill a half of the ring first, then spill onto the floor behind it.
    const int k = i / 2;
    const float side = blue ? -1.0f : 1.0f;
    Vec3 p;
    // The first 260 characters (k 0 to 129 on each side) stand on the canvas, within 5.2 of the
    // centre and so inside the ropes at 6.0.
    if (k < 130) {
      p = Vec3(-5.2f + 10.4f * u(rng), kCanvas, side * (0.6f + 4.6f * u(rng)));
    } else {
      // The radius grows with k, from 8.0 at k = 130 to 8.3 at k = 140, and the 7.5 added to z
      // below keeps the overflow clear of the ring.
      const float ring = 8.0f + 0.03f * static_cast<float>(k - 130);
      const float a = 6.2832f * u(rng);
      p = Vec3(ring * std::cos(a) * 1.4f, 0.0f, side * (std::abs(ring * std::sin(a)) + 7.5f));
    }
    out.push_back({p, blue ? 0.0f : 180.0f, blue, 6.2832f * u(rng)});
  }
  return out;
}

Camera levelCamera() {
  Camera c;
  c.position = Vec3(0.0f, 17.0f, -31.0f);
  c.rotation = fromEuler(Vec3(27.0f, 0.0f, 0.0f));
  c.fovYDegrees = 52.0f;
  return c;
}

void submitArena(Renderer& r) {
  const Quat id = identityRotation();
  // Grass island with a darker rim, floating in the sky.
  r.submit(Mesh::Box, trs(Vec3(0, -0.5f, -4), id, Vec3(34, 1, 50)), Vec4(0.36f, 0.82f, 0.36f, 1));
  r.submit(Mesh::Box, trs(Vec3(0, -1.6f, -4), id, Vec3(33.2f, 1.2f, 49.2f)), Vec4(0.78f, 0.52f, 0.3f, 1));
  // Launch path: a lighter strip from the launch spot to the ring.
  r.submit(Mesh::Box, trs(Vec3(0, 0.02f, -15), id, Vec3(5, 0.05f, 14)), Vec4(0.98f, 0.86f, 0.42f, 1));
  // Ring: apron, canvas, corner posts, ropes.
  r.submit(Mesh::Box, trs(Vec3(0, kCanvas * 0.5f - 0.02f, 0), id, Vec3(13.2f, kCanvas - 0.04f, 13.2f)),
           Vec4(0.2f, 0.3f, 0.75f, 1));
  // The canvas top is at 0.7 and the wider apron stops at 0.66, so the two faces never coincide
  // and flicker.
  r.submit(Mesh::Box, trs(Vec3(0, kCanvas * 0.5f, 0), id, Vec3(12.4f, kCanvas, 12.4f)), Vec4(0.95f, 0.96f, 1.0f, 1));
  const float e = 6.0f, postH = 3.0f;
  // Listed in order around the ring, so corner i and corner (i + 1) % 4 always share a side. The y
  // of each Vec2 holds world z.
  const Vec2 corners[4] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
  for (int i = 0; i < 4; ++i) {
    const Vec4 col = corners[i].y < 0 ? kBlue : kRed;
    r.submit(Mesh::Cylinder,
             trs(Vec3(corners[i].x, kCanvas + postH * 0.5f, corners[i].y), id, Vec3(0.45f, postH, 0.45f)), col);
    r.submit(Mesh::Sphere, trs(Vec3(corners[i].x, kCanvas + postH + 0.1f, corners[i].y), id, Vec3(0.6f)),
             Vec4(1, 0.85f, 0.2f, 1));
    r.submitShadow({Vec3(corners[i].x, kCanvas, corners[i].y), 0.5f, 0.35f});
  }
  const Vec4 ropeColors[3] = {Vec4(1, 1, 1, 1), kRed, kBlue};
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = corners[i], b = corners[(i + 1) % 4];
    const Vec2 mid = 0.5f * (a + b);
    const float len = glm::length(b - a);
    // Cylinders stand along y; lay them along the side.
    const Quat lay = std::abs(b.x - a.x) > 0.1f ? glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1))
                                                : glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));
    // Ropes sit 0.9, 1.65 and 2.4 above the canvas, below the post tops at 3.0.
    for (int k = 0; k < 3; ++k) {
      r.submit(Mesh::Cylinder,
               trs(Vec3(mid.x, kCanvas + 0.9f + 0.75f * static_cast<float>(k), mid.y), lay, Vec3(0.12f, len, 0.12f)),
               ropeColors[k]);
    }
  }
  // The three boards beside the launch path, and the launch trampoline.
  const Vec4 boards[3] = {Vec4(1.0f, 0.55f, 0.1f, 1), Vec4(0.7f, 0.3f, 1.0f, 1), Vec4(0.1f, 0.85f, 0.75f, 1)};
  for (int i = 0; i < 3; ++i) {
    r.submit(Mesh::Box, trs(Vec3(-7.0f + 7.0f * static_cast<float>(i), 0.25f, -12.5f), id, Vec3(3.2f, 0.5f, 2.2f)),
             boards[i]);
    r.submitShadow({Vec3(-7.0f + 7.0f * static_cast<float>(i), 0.0f, -12.5f), 2.0f, 0.3f});
  }
  r.submit(Mesh::Cylinder, trs(Vec3(0, 0.2f, -17.0f), id, Vec3(3.0f, 0.4f, 3.0f)), Vec4(0.15f, 0.2f, 0.35f, 1));
  r.submit(Mesh::Cylinder, trs(Vec3(0, 0.42f, -17.0f), id, Vec3(2.6f, 0.06f, 2.6f)), Vec4(1.0f, 0.3f, 0.55f, 1));
}

void submitCharacter(Renderer& r, const Character& c, float time) {
  const Quat yaw = glm::angleAxis(glm::radians(c.yaw), Vec3(0, 1, 0));
  // The absolute value keeps the bob between 0 and 0.06, so feet never sink through the floor.
  const float bob = 0.06f * std::abs(std::sin(time * 6.0f + c.phase));
  const Vec3 base = c.position + Vec3(0, bob, 0);
  const Vec4 col = c.blue ? kBlue : kRed;
  auto at = [&](Vec3 local) { return base + yaw * local; };
  r.submit(Mesh::Capsule, trs(at(Vec3(0, 0.5f, 0)), yaw, Vec3(0.55f, 0.3f, 0.5f)), col);
  r.submit(Mesh::Sphere, trs(at(Vec3(0, 1.12f, 0)), yaw, Vec3(0.5f)), col);
  // Eyes look forward (+z of the character).
  for (const float s : {-1.0f, 1.0f}) {
    r.submit(Mesh::Sphere, trs(at(Vec3(0.1f * s, 1.18f, 0.21f)), yaw, Vec3(0.12f)), Vec4(1, 1, 1, 1));
  }
  // Arms swing forward in turn, a punch.
  const float swing = std::sin(time * 5.0f + c.phase);
  for (const float s : {-1.0f, 1.0f}) {
    // Arms hang along -y, and a negative turn about x raises them forward. With swing = 1 the arm
    // at s = 1 reaches -100 degrees, just above level, while the other drops to -20.
    const Quat arm = yaw * glm::angleAxis(glm::radians(-60.0f - 40.0f * swing * s), Vec3(1, 0, 0));
    r.submit(Mesh::Capsule,
             trs(at(Vec3(0.33f * s, 0.72f, 0.05f)) + arm * Vec3(0, -0.15f, 0), arm, Vec3(0.16f, 0.17f, 0.16f)),
             glm::mix(col, Vec4(1.0f), 0.15f));
  }
  // Uses c.position rather than base, so the shadow stays on the floor while the body bobs.
  r.submitShadow({c.position, 0.42f, 0.42f});
}

}  // namespace bb::render::demo
