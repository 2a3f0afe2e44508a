// Contacts: after each step the manifolds are read into collider-keyed pairs, sorted, and merged
// with the previous step's pairs into begin, persist and end lists.
#include <algorithm>

#include "platform/physics/WorldImpl.h"

namespace bb::phys {

namespace {

bool isCompound(const btCollisionObject* co) {
  return co->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
}

}  // namespace

// Must follow any change of kind or epoch, since the contact pass reads the copies in hot and not
// the object.
void PhysicsWorld::Impl::refreshHot(const Object& o) {
  for (ColliderId c : o.colliders) {
    hot[c.index].kind = o.kind;
    hot[c.index].epoch = o.epoch;
  }
}

// The smaller key goes first and the epochs swap along with the keys. Bullet may hand over the
// same two colliders in either order, and both must give an equal pair for the sort and merge.
void PhysicsWorld::Impl::addPair(uint32_t ca, uint32_t cb, bool trigger) {
  const Hot& ha = hot[ca];
  const Hot& hb = hot[cb];
  Pair p;
  p.a = ha.key;
  p.b = hb.key;
  p.epochA = ha.epoch;
  p.epochB = hb.epoch;
  p.trigger = trigger;
  if (p.b < p.a) {
    std::swap(p.a, p.b);
    std::swap(p.epochA, p.epochB);
  }
  current.push_back(p);
}

// Fills current with one sorted entry per touching collider pair. Pairs of bare shapes take the
// short path through user index 3; compounds are resolved point by point to their child colliders.
void PhysicsWorld::Impl::collectPairs() {
  current.clear();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) {
      continue;
    }
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // One side without contact response is enough to make the pair a trigger pair.
    const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    const int single0 = o0->getUserIndex3(), single1 = o1->getUserIndex3();
    if (single0 >= 0 && single1 >= 0) {
      // Solids count as touching with any point at all, triggers only with a distance of 0 or
      // less: distances 0.01 and -0.02 report a trigger pair, 0.01 alone does not.
      bool touching = !trigger;
      for (int p = 0; p < points && !touching; ++p) {
        touching = m->getContactPoint(p).getDistance() <= 0.0f;
      }
      if (touching) {
        addPair(static_cast<uint32_t>(single0), static_cast<uint32_t>(single1), trigger);
      }
      if (trigger && (o0->isActive() || o1->isActive())) {
        m->clearManifold();
      }
      continue;
    }
    const auto& list0 = childList(o0);
    const auto& list1 = childList(o1);
    if (list0.empty() || list1.empty()) {
      continue;
    }
    if (!isCompound(o0) && !isCompound(o1)) {
      bool touching = !trigger;
      for (int p = 0; p < points && !touching; ++p) {
        touching = m->getContactPoint(p).getDistance() <= 0.0f;
      }
      if (touching) {
        addPair(list0.front(), list1.front(), trigger);
      }
    } else {
      for (int p = 0; p < points; ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        // A trigger counts real overlap only; solid pairs count every manifold point.
        if (trigger && pt.getDistance() > 0.0f) {
          continue;
        }
        // Bullet's point index names a child only on a compound side; a bare side has a single
        // collider, at 0. Several points on the same children add duplicates, which are removed
        // after the loop.
        addPair(childAt(list0, isCompound(o0) ? pt.m_index0 : 0), childAt(list1, isCompound(o1) ? pt.m_index1 : 0),
                trigger);
      }
    }
    // Recomputed next step only if one side is awake; a sleeping pair keeps its points.
    if (trigger && (o0->isActive() || o1->isActive())) {
      m->clearManifold();
    }
  }
  std::sort(current.begin(), current.end());
  // unique drops only neighbours, so it needs the sort, and diffPairs relies on the same order.
  current.erase(std::unique(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.sameKey(y); }),
                current.end());
}

// The upper half of a key is the collider slot and the lower half its generation, so
// 0x0000000500000002 is slot 5, generation 2. A freed collider fails on the key, a disabled object
// on the epoch.
bool PhysicsWorld::Impl::alive(uint64_t key, uint32_t epoch) const {
  const Hot& h = hot[static_cast<uint32_t>(key >> 32)];
  return h.key == key && h.epoch == epoch;
}

ContactSide PhysicsWorld::Impl::side(uint64_t key) const {
  const Hot& h = hot[static_cast<uint32_t>(key >> 32)];
  return {{static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)},
          {h.object, h.objectGeneration},
          h.user,
          h.objectUser,
          h.kind};
}

// Merge of two sorted lists: only-current -> begin, both -> persist, only-previous -> end.
void PhysicsWorld::Impl::diffPairs() {
  // With previous {P, Q} and current {Q, R}, P ends, Q persists and R begins.
  events.begin.clear();
  events.persist.clear();
  events.end.clear();
  size_t i = 0, j = 0;
  while (i < previous.size() || j < current.size()) {
    if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
      if (alive(previous[i])) {
        events.end.push_back(publicPair(previous[i]));
      }
      ++i;
    } else if (i == previous.size() || current[j] < previous[i]) {
      events.begin.push_back(publicPair(current[j]));
      ++j;
    } else {
      // An object disabled and enabled again between two steps has a new epoch, so its contact
      // begins anew instead of persisting.
      const bool same = previous[i].epochA == current[j].epochA && previous[i].epochB == current[j].epochB;
      (same ? events.persist : events.begin).push_back(publicPair(current[j]));
      ++i;
      ++j;
    }
  }
  // This step's pairs become the next merge's previous; the old ones left in current are cleared
  // by collectPairs.
  previous.swap(current);
}

const ContactEvents& PhysicsWorld::events() const { return impl_->events; }

}  // namespace bb::phys
