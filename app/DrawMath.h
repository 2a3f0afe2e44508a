#pragma once
// Small pieces every room of the drawing shares: the engine's transform composition, a look's
// model on its part, the affine product, the renderer's mesh for a MeshVisual's, and a component's
// exact class read without its vtable.
#include "platform/Component.h"
#include "platform/Effects.h"
#include "platform/Math.h"
#include "platform/render/Types.h"

namespace bb::draw {

// Translate-rotate-scale as one matrix, the engine's Entity::localToWorld composition.
inline Mat4 trs(Vec3 t, Quat r, Vec3 s) {
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t, 1.0f);
  return m;
}

// The model of a look on a part at m: m x translate(offset) x scale(size), without a full product.
inline Mat4 lookModel(const Mat4& m, Vec3 size, Vec3 offset) {
  Mat4 model;
  model[0] = m[0] * size.x;
  model[1] = m[1] * size.y;
  model[2] = m[2] * size.z;
  model[3] = m * Vec4(offset, 1.0f);
  return model;
}

// a x b for affine matrices (bottom row 0 0 0 1), leaving out the products with its zeros.
inline Mat4 affineTimes(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 3; ++c) {
    r[c] = a[0] * b[c].x + a[1] * b[c].y + a[2] * b[c].z;
  }
  r[3] = a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3];
  return r;
}

inline render::Mesh meshOf(MeshKind k) {
  switch (k) {
    case MeshKind::Box:
      return render::Mesh::Box;
    case MeshKind::Sphere:
      return render::Mesh::Sphere;
    case MeshKind::Capsule:
      return render::Mesh::Capsule;
    case MeshKind::Cylinder:
      return render::Mesh::Cylinder;
  }
  return render::Mesh::Box;
}

// Exact class of a component, by the key it was added with: a field of the component itself, so
// the walk reads no type information through its vtable.
template <class T>
bool is(const Component& c) {
  return c.typeKey() == typeKey<T>();
}

}  // namespace bb::draw
