// The pair list that keeps each proxy's partners must change exactly as Bullet's own does: the same
// pairs in the same places after every move and removal, since the narrowphase and the solver take
// the pairs in list order and a different order would play a different game.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "platform/physics/WorldImpl.h"

namespace bb::phys::test {
namespace {

std::vector<std::pair<int, int>> pairsOf(btOverlappingPairCache& cache) {
  std::vector<std::pair<int, int>> out;
  const btBroadphasePairArray& list = cache.getOverlappingPairArray();
  out.reserve(static_cast<size_t>(list.size()));
  for (int i = 0; i < list.size(); ++i) {
    out.emplace_back(list[i].m_pProxy0->getUid(), list[i].m_pProxy1->getUid());
  }
  return out;
}

// One broadphase over a pair list, and its proxies in creation order.
struct Side {
  explicit Side(btOverlappingPairCache& c) : cache(c), broadphase(&c) {}
  btOverlappingPairCache& cache;
  btDbvtBroadphase broadphase;
  std::vector<btBroadphaseProxy*> proxies;
};

TEST(PairCache, ListStaysBulletsThroughMovesRemovalsAndCleanUps) {
  PairCache ours;
  btHashedOverlappingPairCache bullets;
  Side a(ours), b(bullets);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> place(0.0f, 4.0f), nudge(-0.6f, 0.6f);
  const btVector3 half(0.4f, 0.9f, 0.4f);
  // A crowd packed into a few metres, as a landing crowd is: most boxes overlap many others.
  // Group 2 pairs only with group 1, as kinematic bodies pair only with dynamic ones.
  int removed = 0;
  for (int op = 0; op < 4000; ++op) {
    const unsigned pick = rng() % 10;
    if (pick < 3 || a.proxies.size() < 2) {
      const btVector3 c(place(rng), 1.0f, place(rng));
      const int group = rng() % 3 == 0 ? 2 : 1, mask = group == 1 ? 3 : 1;
      for (Side* s : {&a, &b}) {
        s->proxies.push_back(s->broadphase.createProxy(c - half, c + half, 0, nullptr, group, mask, nullptr));
      }
    } else if (pick < 8) {
      const size_t k = rng() % a.proxies.size();
      const btVector3 d(nudge(rng), 0.0f, nudge(rng));
      for (Side* s : {&a, &b}) {
        btBroadphaseProxy* p = s->proxies[k];
        s->broadphase.setAabb(p, p->m_aabbMin + d, p->m_aabbMax + d, nullptr);
      }
    } else {
      // As the world takes an object out: its algorithms first, then the proxy and its pairs.
      const size_t k = rng() % a.proxies.size();
      for (Side* s : {&a, &b}) {
        s->cache.cleanProxyFromPairs(s->proxies[k], nullptr);
        s->broadphase.destroyProxy(s->proxies[k], nullptr);
        s->proxies.erase(s->proxies.begin() + static_cast<std::ptrdiff_t>(k));
      }
      ++removed;
    }
    if (op % 7 == 0) {  // a step's broadphase pass drops pairs whose boxes parted
      a.broadphase.calculateOverlappingPairs(nullptr);
      b.broadphase.calculateOverlappingPairs(nullptr);
    }
    ASSERT_EQ(pairsOf(ours), pairsOf(bullets)) << "after operation " << op;
  }
  EXPECT_GT(removed, 500);
  EXPECT_GT(ours.getNumOverlappingPairs(), 200) << "the crowd stayed packed enough to test anything";
  // The broadphase leaves its proxies to whoever made them.
  for (Side* s : {&a, &b}) {
    for (btBroadphaseProxy* p : s->proxies) {
      s->cache.cleanProxyFromPairs(p, nullptr);
      s->broadphase.destroyProxy(p, nullptr);
    }
  }
  EXPECT_EQ(ours.getNumOverlappingPairs(), 0);
  EXPECT_EQ(bullets.getNumOverlappingPairs(), 0);
}

}  // namespace
}  // namespace bb::phys::test
