// Queries: the closest-hit ray cast over the broadphase, with exact tests for bare shapes.
#include <algorithm>
#include <chrono>

#include "platform/physics/WorldImpl.h"

namespace bb::phys {

// Closest hit, skipping triggers on request. Bullet's convex casts never report a shape that
// contains the ray's origin, which gives "a ray does not hit the collider it starts in".
// The broadphase hands over every object whose box the ray crosses, in no particular order. A box
// the ray enters only beyond the closest hit so far cannot hold a closer one and is skipped. Bare
// spheres, boxes and capsules (every character, crate and floor) are then hit exactly here, in the
// shape's own frame; compounds go through Bullet's convex cast. In a packed crowd that makes a
// short ray cost a few cheap tests instead of one iterative cast per character along it.
struct PhysicsWorld::Impl::RayCallback final : btCollisionWorld::RayResultCallback {
  const Impl& impl;
  btVector3 from;
  btVector3 delta;
  bool skipTriggers;
  // The closest hit, kept here because needsCollision (const) records the exact hits itself.
  mutable btScalar best = 1.0f;
  mutable const btCollisionObject* bestObject = nullptr;
  mutable uint32_t collider = 0;
  mutable btVector3 normal{0, 0, 0};

  RayCallback(const Impl& i, const btVector3& f, const btVector3& t, bool skip)
      : impl(i), from(f), delta(t - f), skipTriggers(skip) {
    // The default sub-simplex cast misses round shapes by millimetres; GJK is exact enough.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool found() const { return bestObject != nullptr; }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (skipTriggers && !co->hasContactResponse()) {
      return false;
    }
    if (entry(from, delta, proxy->m_aabbMin, proxy->m_aabbMax) >= best) {
      return false;
    }
    const btCollisionShape* shape = co->getCollisionShape();
    const int type = shape->getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) {
      return true;  // Bullet's cast, reported through addSingleResult
    }
    const auto& list = impl.childList(co);
    if (list.empty()) {
      return false;
    }
    const btTransform& t = co->getWorldTransform();
    const btVector3 o = t.invXform(from);
    const btVector3 d = t.getBasis().transpose() * delta;
    btVector3 n(0, 0, 0);
    btScalar f = -1.0f;
    if (type == SPHERE_SHAPE_PROXYTYPE) {
      f = raySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), n);
    } else if (type == BOX_SHAPE_PROXYTYPE) {
      f = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), n);
    } else {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      f = rayCapsule(o, d, capsule->getRadius(), capsule->getHalfHeight(), capsule->getUpAxis(), n);
    }
    if (f >= 0.0f && f < best) {
      best = f;
      bestObject = co;
      collider = list.front();
      normal = t.getBasis() * n;
    }
    return false;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const auto& list = impl.childList(r.m_collisionObject);
    if (list.empty()) {
      return m_closestHitFraction;
    }
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    const uint32_t slot = Impl::childAt(list, child);
    // A cast that starts inside a compound's child reports it at once: not a hit, as for bare shapes.
    if (r.m_hitFraction <= 0.0f || r.m_hitFraction >= best) {
      return m_closestHitFraction;
    }
    best = r.m_hitFraction;
    bestObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = slot;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }

  // The ray is o + f d for f in [0, 1]. Each test returns the entry fraction and the outward normal
  // there, or -1 when the ray misses or starts inside (a ray does not hit what it starts in).

  // Slab test against an axis-aligned box; past 1 when the ray misses it.
  static btScalar entry(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi) {
    btScalar t0 = 0.0f, t1 = 1.0f;
    for (int a = 0; a < 3; ++a) {
      if (std::abs(d[a]) < 1e-12f) {
        if (o[a] < lo[a] || o[a] > hi[a]) {
          return 2.0f;
        }
        continue;
      }
      btScalar near = (lo[a] - o[a]) / d[a], far = (hi[a] - o[a]) / d[a];
      if (near > far) {
        std::swap(near, far);
      }
      t0 = std::max(t0, near);
      t1 = std::min(t1, far);
      if (t0 > t1) {
        return 2.0f;
      }
    }
    return t0;
  }

  static btScalar raySphere(const btVector3& o, const btVector3& d, btScalar r, btVector3& n) {
    const btScalar c = o.length2() - r * r;
    if (c <= 0.0f) {
      return -1.0f;
    }
    const btScalar a = d.length2(), b = o.dot(d);
    const btScalar disc = b * b - a * c;
    if (disc < 0.0f || b >= 0.0f) {
      return -1.0f;
    }
    const btScalar f = (-b - std::sqrt(disc)) / a;
    if (f > 1.0f) {
      return -1.0f;
    }
    n = (o + d * f) / r;
    return f;
  }

  static btScalar rayBox(const btVector3& o, const btVector3& d, const btVector3& h, btVector3& n) {
    if (std::abs(o.x()) <= h.x() && std::abs(o.y()) <= h.y() && std::abs(o.z()) <= h.z()) {
      return -1.0f;
    }
    const btScalar f = entry(o, d, -h, h);
    if (f > 1.0f) {
      return -1.0f;
    }
    // The face entered is the one the entry point lies on (nearest to it, relative to the size).
    const btVector3 p = o + d * f;
    int axis = 0;
    btScalar most = -1.0f;
    for (int a = 0; a < 3; ++a) {
      const btScalar q = std::abs(p[a]) / h[a];
      if (q > most) {
        most = q;
        axis = a;
      }
    }
    n.setZero();
    n[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
    return f;
  }

  // A capsule is its cylinder and two end spheres; from outside, the ray enters it where it first
  // enters one of them.
  static btScalar rayCapsule(const btVector3& o, const btVector3& d, btScalar r, btScalar half, int up, btVector3& n) {
    const int u = up, v = (up + 1) % 3, w = (up + 2) % 3;
    const btScalar along = std::clamp(o[u], -half, half);
    btVector3 axisPoint(0, 0, 0);
    axisPoint[u] = along;
    if ((o - axisPoint).length2() <= r * r) {
      return -1.0f;
    }
    btScalar bestF = 2.0f;
    const btScalar a = d[v] * d[v] + d[w] * d[w];
    if (a > 1e-12f) {
      const btScalar b = o[v] * d[v] + o[w] * d[w];
      const btScalar c = o[v] * o[v] + o[w] * o[w] - r * r;
      const btScalar disc = b * b - a * c;
      if (disc >= 0.0f) {
        const btScalar f = (-b - std::sqrt(disc)) / a;
        const btScalar y = o[u] + d[u] * f;
        if (f >= 0.0f && f <= 1.0f && std::abs(y) <= half) {
          bestF = f;
          n = o + d * f;
          n[u] = 0.0f;
          n /= r;
        }
      }
    }
    for (const btScalar end : {-half, half}) {
      btVector3 c(0, 0, 0);
      c[u] = end;
      btVector3 sn;
      const btScalar f = raySphere(o - c, d, r, sn);
      if (f >= 0.0f && f < bestF) {
        bestF = f;
        n = sn;
      }
    }
    return bestF <= 1.0f ? bestF : -1.0f;
  }
};

void PhysicsWorld::Impl::Broadphase::rayTest(const btVector3& from, const btVector3& to,
                                             btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                                             const btVector3& aabbMax) {
  if (!ray) {
    btDbvtBroadphase::rayTest(from, to, callback, aabbMin, aabbMax);
    return;
  }
  // Bullet's walk (btDbvt::rayTestInternal: the same node test, the same order, the moving set
  // before the sleeping one) plus one cut: a node that the ray enters clearly past the best hit so
  // far. Its leaves lie inside it, so the callback would turn each of them down by its own entry
  // test; the margin is far above the rounding of either test, so both agree on every leaf cut.
  for (const btDbvt& set : m_sets) {
    if (!set.m_root) {
      continue;
    }
    if (stack.size() < 128) {
      stack.resize(128);
    }
    int depth = 0;
    stack[depth++] = set.m_root;
    btVector3 bounds[2];
    do {
      const btDbvtNode* node = stack[--depth];
      bounds[0] = node->volume.Mins() - aabbMax;
      bounds[1] = node->volume.Maxs() - aabbMin;
      btScalar tmin = 1.0f;
      if (!btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.0f,
                      callback.m_lambda_max)) {
        continue;
      }
      if (ray->best < 1.0f && tmin > ray->best * callback.m_lambda_max * 1.0001f + 1e-5f) {
        continue;
      }
      if (node->isinternal()) {
        if (depth + 2 > stack.size()) {
          stack.resize(2 * stack.size());
        }
        stack[depth++] = node->childs[0];
        stack[depth++] = node->childs[1];
      } else {
        callback.process(static_cast<const btBroadphaseProxy*>(node->data));
      }
    } while (depth > 0);
  }
}

std::optional<RayHit> PhysicsWorld::rayCast(glm::vec3 origin, glm::vec3 direction, float length,
                                            RayOptions options) const {
  Impl& w = *impl_;
  const float len2 = glm::dot(direction, direction);
  if (!finite(origin) || !std::isfinite(len2) || len2 < 1e-12f || !std::isfinite(length) || length <= 0.0f) {
    return std::nullopt;
  }
  const glm::vec3 dir = direction / std::sqrt(len2);
  if (w.aabbsStale) {
    if (w.costClock) {
      const auto t0 = std::chrono::steady_clock::now();
      w.refreshActiveAabbs();
      w.aabbSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } else {
      w.refreshActiveAabbs();
    }
    w.aabbsStale = false;
  }
  const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
  Impl::RayCallback cb(w, from, to, options.skipTriggers);
  w.broadphase.ray = &cb;
  ++w.rays;
  if (w.costClock) {
    // A ray takes a microsecond or so: the monotonic clock (no system call) is fine enough for it.
    const auto t0 = std::chrono::steady_clock::now();
    w.world.rayTest(from, to, cb);
    w.raySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } else {
    w.world.rayTest(from, to, cb);
  }
  w.broadphase.ray = nullptr;
  if (!cb.found()) {
    return std::nullopt;
  }
  const Impl::Collider& c = w.colliders[cb.collider];
  const Impl::Object& o = w.objects[c.object];
  RayHit hit;
  hit.collider = w.colliderIdOf(cb.collider);
  hit.object = w.idOf(c.object);
  hit.colliderUser = c.desc.user;
  hit.objectUser = o.user;
  hit.kind = o.kind;
  hit.distance = length * cb.best;
  hit.point = origin + dir * hit.distance;
  glm::vec3 n = toGlm(cb.normal);
  const float nl = glm::length(n);
  hit.normal = nl > 0.0f ? n / nl : -dir;
  return hit;
}

}  // namespace bb::phys
