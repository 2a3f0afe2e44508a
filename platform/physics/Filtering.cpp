// Which objects may touch: broadphase groups and masks by kind, "never with your own trigger
// volume", and objects set apart, which the dispatcher skips on every step; and the dispatcher's
// new manifolds.
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>

#include "platform/physics/WorldImpl.h"

namespace bb::phys {

// Pairs pass two gates. PairFilter decides from group bits, and for companions from user indices,
// whether a pair enters the broadphase; Dispatcher::needsCollision then consults the objects'
// apart lists for pairs that already overlap. setApart writes both objects' lists and the
// apartPairs count together, so every lookup here can read one side alone. Main and companion
// objects carry the same user index, their slot in objects.
int groupOf(BodyKind k) {
  switch (k) {
    case BodyKind::Dynamic:
      return kGroupDynamic;
    case BodyKind::Kinematic:
      return kGroupKinematic;
    case BodyKind::Static:
      return kGroupStatic;
  }
  return kGroupStatic;
}

int maskOf(BodyKind k) {
  // The filter needs both directions to agree, so two non-dynamic bodies never pair: static
  // against kinematic fails because each mask holds only the dynamic group.
  return k == BodyKind::Dynamic ? (kGroupDynamic | kGroupKinematic | kGroupStatic) : kGroupDynamic;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
      (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
    return false;
  }
  if (((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & kGroupCompanion) == 0) {
    return true;
  }
  const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  // Equal indices mean both proxies belong to one Object.
  return a->getUserIndex() != b->getUserIndex();
}

bool PhysicsWorld::Impl::Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  // The zero count spares the list search while nothing is set apart.
  return btCollisionDispatcher::needsCollision(a, b) && (impl.apartPairs == 0 || !impl.apart(a, b));
}

btPersistentManifold* PhysicsWorld::Impl::Dispatcher::getNewManifold(const btCollisionObject* a,
                                                                     const btCollisionObject* b) {
  auto breaking = [this](const btCollisionObject* co) {
    // User index 2 picks the threshold: zero for the first entry, anything else for the second.
    return impl.objects[static_cast<uint32_t>(co->getUserIndex())].breaking[co->getUserIndex2() ? 1 : 0];
  };
  const btScalar breakingThreshold = (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0
                                         ? btMin(breaking(a), breaking(b))
                                         : gContactBreakingThreshold;
  const btScalar processingThreshold = btMin(a->getContactProcessingThreshold(), b->getContactProcessingThreshold());
  void* mem = m_persistentManifoldPoolAllocator->allocate(sizeof(btPersistentManifold));
  if (!mem) {
    mem = btAlignedAlloc(sizeof(btPersistentManifold), 16);  // past the pool, as Bullet does
  }
  auto* manifold = new (mem) btPersistentManifold(a, b, 0, breakingThreshold, processingThreshold);
  // Bullet's releaseManifold finds the entry to swap out by this index, so it must be the size
  // before the push.
  manifold->m_index1a = m_manifoldsPtr.size();
  m_manifoldsPtr.push_back(manifold);
  return manifold;
}

bool PhysicsWorld::Impl::apart(const btCollisionObject* a, const btCollisionObject* b) const {
  const auto& list = objects[static_cast<uint32_t>(a->getUserIndex())].apart;
  return !list.empty() && std::find(list.begin(), list.end(), static_cast<uint32_t>(b->getUserIndex())) != list.end();
}

// Frees the algorithms, and with them the contacts, of up to four main and companion pairings. The
// pairs stay in the cache, so contact can resume later without a new overlap being found.
void PhysicsWorld::Impl::forgetPairs(Object& x, Object& y) {
  if (!x.inWorld || !y.inWorld) {
    return;
  }
  btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
  for (btCollisionObject* a : {x.main.get(), x.companion.get()}) {
    for (btCollisionObject* b : {y.main.get(), y.companion.get()}) {
      if (!a || !b || !a->getBroadphaseHandle() || !b->getBroadphaseHandle()) {
        continue;
      }
      if (btBroadphasePair* pair = cache->findPair(a->getBroadphaseHandle(), b->getBroadphaseHandle())) {
        cache->cleanOverlappingPair(*pair, &dispatcher);
      }
    }
  }
}

void PhysicsWorld::setApart(ObjectId a, ObjectId b, bool apart) {
  Impl& w = *impl_;
  Impl::Object* x = w.get(a);
  Impl::Object* y = w.get(b);
  if (!x || !y || x == y) {
    return;
  }
  const bool was = std::find(x->apart.begin(), x->apart.end(), b.index) != x->apart.end();
  // Returning on no change keeps the lists free of duplicates and apartPairs exact: one count for
  // two list entries.
  if (was == apart) {
    return;
  }
  if (apart) {
    x->apart.push_back(b.index);
    y->apart.push_back(a.index);
    ++w.apartPairs;
    w.forgetPairs(*x, *y);
  } else {
    std::erase(x->apart, b.index);
    std::erase(y->apart, a.index);
    --w.apartPairs;
    // A resting body would not notice the other is back.
    for (Impl::Object* o : {x, y}) {
      if (btRigidBody* rb = o->body(); rb && o->kind == BodyKind::Dynamic && o->inWorld) {
        rb->activate();
      }
    }
  }
}

bool PhysicsWorld::apart(ObjectId a, ObjectId b) const {
  const Impl::Object* x = impl_->get(a);
  // The lists hold bare slot indices, so b must still resolve before its index means anything.
  return x && impl_->get(b) && std::find(x->apart.begin(), x->apart.end(), b.index) != x->apart.end();
}

}  // namespace bb::phys
