// The broadphase's pair list with each proxy's partners kept beside it (see WorldImpl.h).
#include <algorithm>
#include <cassert>

#include "platform/physics/WorldImpl.h"

namespace bb::phys {

std::vector<btBroadphaseProxy*>& PairCache::partnersOf(const btBroadphaseProxy* p) {
  const auto uid = static_cast<size_t>(p->getUid());
  if (uid >= partners_.size()) {
    partners_.resize(uid + 1);
  }
  return partners_[uid];
}

void PairCache::indicesOf(btBroadphaseProxy* proxy, const std::vector<btBroadphaseProxy*>& partners) {
  index_.clear();
  if (partners.empty()) {
    return;
  }
  const btBroadphasePair* first = getOverlappingPairArrayPtr();
  for (btBroadphaseProxy* other : partners) {
    const btBroadphasePair* pair = findPair(proxy, other);
    assert(pair && "a partner without its pair");
    index_.push_back(static_cast<int>(pair - first));
  }
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
  if (getNumOverlappingPairs() != before) {
    partnersOf(a).push_back(b);
    partnersOf(b).push_back(a);
  }
  return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
  const int before = getNumOverlappingPairs();
  void* user = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  if (getNumOverlappingPairs() != before) {
    for (auto [from, other] : {std::pair{a, b}, std::pair{b, a}}) {
      std::vector<btBroadphaseProxy*>& list = partnersOf(from);
      const auto at = std::find(list.begin(), list.end(), other);
      *at = list.back();
      list.pop_back();
    }
  }
  return user;
}

// Bullet walks the list from the front and frees each of the proxy's pairs' algorithms as it meets
// them: the same, in the order of their places in the list.
void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  indicesOf(proxy, partnersOf(proxy));
  std::sort(index_.begin(), index_.end());
  btBroadphasePairArray& list = getOverlappingPairArray();
  for (int i : index_) {
    cleanOverlappingPair(list[i], dispatcher);
  }
}

// Bullet's walk removes a pair by moving the list's last pair into its place and looks at that
// place again, so it always removes the proxy's pair nearest the front: the same here.
void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  gone_ = partnersOf(proxy);
  indicesOf(proxy, gone_);
  while (!gone_.empty()) {
    const size_t k = static_cast<size_t>(std::min_element(index_.begin(), index_.end()) - index_.begin());
    const int place = index_[k];
    const int last = getNumOverlappingPairs() - 1;
    removeOverlappingPair(proxy, gone_[k], dispatcher);
    gone_[k] = gone_.back();
    gone_.pop_back();
    index_[k] = index_.back();
    index_.pop_back();
    for (int& i : index_) {
      if (i == last) {
        i = place;
      }
    }
  }
  std::vector<btBroadphaseProxy*>().swap(partnersOf(proxy));
}

}  // namespace bb::phys
