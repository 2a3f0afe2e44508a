// Capsule against box, found exactly instead of by Bullet's iterative GJK: every character standing
// on the ring's floor is one such pair, and GJK spends thousands of instructions on each per step.
//
// In the box's frame the capsule is a segment with a radius and the box a core box with a margin
// (Bullet's rounded box). The squared distance from a point of the segment to the core box is convex
// along the segment, so its minimum is found by a golden-section search; the contact is reported as
// Bullet's sphere-box algorithm reports a sphere there (normal from the box, point on its rounded
// surface). The segment's ends are reported too while they are in reach, so a capsule lying on a face
// gets both of its contacts at once. A segment that reaches into the core box (a body sunk deeper
// than its radius) is pushed out along the face direction that clears it soonest.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/physics/WorldImpl.h"

namespace bb::phys {

namespace {

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, bool swapped)
      : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(shared), swapped_(swapped) {
    const btCollisionObject* capsule = (swapped ? w1 : w0)->getCollisionObject();
    const btCollisionObject* box = (swapped ? w0 : w1)->getCollisionObject();
    if (!manifold_ && m_dispatcher->needsCollision(capsule, box)) {
      manifold_ = m_dispatcher->getNewManifold(capsule, box);
      own_ = true;
    }
  }
  ~CapsuleBoxAlgorithm() override {
    if (own_ && manifold_) {
      m_dispatcher->releaseManifold(manifold_);
    }
  }
  CapsuleBoxAlgorithm(const CapsuleBoxAlgorithm&) = delete;
  CapsuleBoxAlgorithm& operator=(const CapsuleBoxAlgorithm&) = delete;

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                        btManifoldResult* result) override {
    if (!manifold_) {
      return;
    }
    const btCollisionObjectWrapper* capsuleWrap = swapped_ ? w1 : w0;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? w0 : w1;
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    result->setPersistentManifold(manifold_);

    const btTransform& tb = boxWrap->getWorldTransform();
    const btTransform& tc = capsuleWrap->getWorldTransform();
    const btVector3 axis = tc.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    const btVector3 a = tb.invXform(tc.getOrigin() - axis), b = tb.invXform(tc.getOrigin() + axis);
    const btVector3 core = box->getHalfExtentsWithoutMargin();
    const btScalar margin = box->getMargin(), reach = capsule->getRadius() + margin;
    const btScalar limit = reach + manifold_->getContactBreakingThreshold();

    const auto at = [&](btScalar t) { return a + (b - a) * t; };
    const auto nearest = [&](const btVector3& p) {
      return btVector3(std::clamp(p.x(), -core.x(), core.x()), std::clamp(p.y(), -core.y(), core.y()),
                       std::clamp(p.z(), -core.z(), core.z()));
    };
    const auto gap = [&](btScalar t) {
      const btVector3 p = at(t);
      return (p - nearest(p)).length2();
    };
    // Golden-section search for the segment's point nearest the core box.
    constexpr btScalar kGolden = 0.618034f;
    btScalar lo = 0.0f, hi = 1.0f;
    btScalar x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    btScalar f1 = gap(x1), f2 = gap(x2);
    for (int k = 0; k < 24; ++k) {
      if (f1 <= f2) {
        hi = x2, x2 = x1, f2 = f1;
        x1 = hi - kGolden * (hi - lo);
        f1 = gap(x1);
      } else {
        lo = x1, x1 = x2, f1 = f2;
        x2 = lo + kGolden * (hi - lo);
        f2 = gap(x2);
      }
    }
    btScalar best = 0.5f * (lo + hi);
    btScalar bestGap = gap(best);
    for (const btScalar end : {btScalar(0.0f), btScalar(1.0f)}) {
      const btScalar g = gap(end);
      if (g < bestGap) {
        best = end, bestGap = g;
      }
    }

    if (bestGap <= SIMD_EPSILON * SIMD_EPSILON) {
      pushOut(result, tb, a, b, core, margin, reach);
    } else {
      report(result, tb, at(best), nearest(at(best)), margin, reach, limit);
      // The ends in reach as well, unless one is the point just reported.
      for (const btScalar end : {btScalar(0.0f), btScalar(1.0f)}) {
        if (std::abs(end - best) > 0.25f) {
          const btVector3 p = at(end);
          report(result, tb, p, nearest(p), margin, reach, limit);
        }
      }
    }
    if (own_ && manifold_->getNumContacts()) {
      result->refreshContactPoints();
    }
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }
  void getAllContactManifolds(btManifoldArray& out) override {
    if (manifold_ && own_) {
      out.push_back(manifold_);
    }
  }

  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
      return new (mem) CapsuleBoxAlgorithm(ci.m_manifold, ci, w0, w1, m_swapped);
    }
  };

 private:
  // One sphere of the capsule (centre p in the box's frame, q the core box's point nearest it, apart).
  static void report(btManifoldResult* result, const btTransform& tb, const btVector3& p, const btVector3& q,
                     btScalar margin, btScalar reach, btScalar limit) {
    const btVector3 d = p - q;
    const btScalar d2 = d.length2();
    if (d2 > limit * limit || d2 <= SIMD_EPSILON * SIMD_EPSILON) {
      return;
    }
    const btScalar dist = std::sqrt(d2);
    const btVector3 normal = d / dist;
    result->addContactPoint(tb.getBasis() * normal, tb * (q + normal * margin), dist - reach);
  }

  // The segment reaches into the core box: out along the face direction that takes the shortest
  // move to clear the whole capsule, from the end that lies deepest that way.
  static void pushOut(btManifoldResult* result, const btTransform& tb, const btVector3& a, const btVector3& b,
                      const btVector3& core, btScalar margin, btScalar reach) {
    int axis = 0;
    btScalar sign = 1.0f, least = BT_LARGE_FLOAT;
    for (int k = 0; k < 3; ++k) {
      for (const btScalar s : {btScalar(1.0f), btScalar(-1.0f)}) {
        const btScalar deepest = std::min(s * a[k], s * b[k]);
        const btScalar move = core[k] + reach - deepest;
        if (move < least) {
          least = move, axis = k, sign = s;
        }
      }
    }
    btVector3 normal(0, 0, 0);
    normal[axis] = sign;
    btVector3 surface = sign * a[axis] < sign * b[axis] ? a : b;
    for (int k = 0; k < 3; ++k) {
      surface[k] = std::clamp(surface[k], -core[k], core[k]);
    }
    surface[axis] = sign * (core[axis] + margin);
    result->addContactPoint(tb.getBasis() * normal, tb * surface, -least);
  }

  btPersistentManifold* manifold_ = nullptr;
  bool own_ = false;
  bool swapped_ = false;
};

CapsuleBoxAlgorithm::CreateFunc gCapsuleBox;
CapsuleBoxAlgorithm::CreateFunc gBoxCapsule;

}  // namespace

void useCapsuleBox(btCollisionDispatcher& dispatcher) {
  gBoxCapsule.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &gCapsuleBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &gBoxCapsule);
}

}  // namespace bb::phys
