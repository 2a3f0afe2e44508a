// Entities live in slots (index + generation) so handles can be checked; the creation-order list and
// a per-class index of components serve the lookups. Destruction only marks; flush() frees what was
// marked at the end of the frame, children first, and raises the slots' generations.
#include "platform/Scene.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <span>

#include "platform/Behaviour.h"

namespace bb {

Scene::~Scene() { clear(); }

Entity& Scene::create(std::string name, Entity* parent) {
  const uint32_t index = slots_.acquire();
  Slot& s = slots_[index];
  s.entity = std::make_unique<Entity>(*this, slots_.idOf<EntityTag>(index), std::move(name), ++lastSerial_);
  Entity* e = s.entity.get();
  order_.push_back(e);
  layoutChanged();
  if (parent) {
    e->setParent(parent, false);
  }
  return *e;
}

Entity* Scene::get(EntityId id) const {
  const Slot* s = slots_.get(id);
  return s ? s->entity.get() : nullptr;
}

Entity* Scene::findByName(std::string_view name) const {
  for (Entity* e : order_) {
    if (e->activeInHierarchy() && e->name() == name) {
      return e;
    }
  }
  return nullptr;
}

Entity* Scene::findWithTag(std::string_view tag) const {
  if (tag != kUntagged) {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) {
      return nullptr;
    }
    for (Entity* e : it->second) {
      if (e->activeInHierarchy()) {
        return e;
      }
    }
    return nullptr;
  }
  for (Entity* e : order_) {
    if (e->activeInHierarchy() && e->tag() == tag) {
      return e;
    }
  }
  return nullptr;
}

Entity* Scene::findPath(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Entity* e : order_) {
    if (e->parent() || e->name() != head || e->destroyPending()) {
      continue;
    }
    if (slash == std::string_view::npos) {
      return e;
    }
    if (Entity* f = e->find(path.substr(slash + 1))) {
      return f;
    }
  }
  return nullptr;
}

std::vector<Entity*> Scene::roots() const {
  std::vector<Entity*> out;
  for (Entity* e : order_) {
    if (!e->parent()) {
      out.push_back(e);
    }
  }
  return out;
}

namespace {
auto bySerial(std::vector<Entity*>& list, const Entity& e) {
  return std::lower_bound(list.begin(), list.end(), e.serial(),
                          [](const Entity* a, uint64_t serial) { return a->serial() < serial; });
}
}  // namespace

std::span<Entity* const> Scene::tagged(std::string_view tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? std::span<Entity* const>() : std::span<Entity* const>(it->second);
}

void Scene::untag(Entity& e, std::string_view tag) {
  if (tag == kUntagged) {
    return;
  }
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) {
    return;
  }
  auto at = bySerial(it->second, e);
  if (at != it->second.end() && *at == &e) {
    it->second.erase(at);
  }
}

void Scene::retagged(Entity& e, std::string_view from) {
  untag(e, from);
  if (e.tag() == kUntagged) {
    return;
  }
  auto it = byTag_.find(std::string_view(e.tag()));
  if (it == byTag_.end()) {
    it = byTag_.emplace(e.tag(), std::vector<Entity*>{}).first;
  }
  it->second.insert(bySerial(it->second, e), &e);
}

void Scene::registerComponent(Component* c) {
  c->serial_ = lastSerial_ + 1;
  lastSerial_ += std::max<uint64_t>(c->serialSpan_, 1);
  byType_[c->typeKey_].push_back(c);
  if (Behaviour* b = c->asBehaviour()) {
    behaviours_.push_back(b);
  }
}

void Scene::retire(Component* c, std::vector<Component*>& dead) {
  c->destroyPending_ = true;
  ++c->entity_->componentStamp_;
  layoutChanged();
  c->onDetach();
  if (Behaviour* b = c->asBehaviour(); b && !b->routines_.empty()) {
    b->killRoutines();
  }
  dead.push_back(c);
}

namespace {
// Takes `gone` out of `list`: both run in creation order and `gone` is part of `list`, so one walk
// from the first of them drops them by address, without reading the elements that stay.
template <class T, class Serial>
void removeInOrder(std::vector<T*>& list, std::span<T* const> gone, Serial serial) {
  if (gone.empty()) {
    return;
  }
  auto from = std::lower_bound(list.begin(), list.end(), serial(gone.front()),
                               [&](const T* a, uint64_t s) { return serial(a) < s; });
  auto out = from;
  size_t g = 0;
  for (auto it = from; it != list.end(); ++it) {
    if (g < gone.size() && *it == gone[g]) {
      ++g;
    } else {
      *out++ = *it;
    }
  }
  assert(g == gone.size() && "removeInOrder: a removed element was not in the list");
  list.erase(out, list.end());
}
}  // namespace

size_t Scene::flush() {
  // The working lists are taken out while in use: a hook run from here that flushes again (a scene
  // cleared from a destructor) builds its own.
  FlushBuffers buf = std::move(flushBuffers_);
  const size_t n = flushWith(buf);
  // What went is freed here, after every list dropped it.
  buf.graveyard.clear();
  buf.walk.clear();
  buf.doomed.clear();
  buf.deadComponents.clear();
  buf.dead.clear();
  buf.pending.clear();
  flushBuffers_ = std::move(buf);
  return n;
}

size_t Scene::flushWith(FlushBuffers& buf) {
  std::vector<Component*>& dead = buf.dead;
  // Components destroyed on their own (their entity stays), in creation order of their entities,
  // then of the components. Those on an entity whose destruction is pending go with it below.
  if (!pendingComponents_.empty()) {
    buf.pending.swap(pendingComponents_);
    struct Found {
      Entity* entity;
      Component* component;
    };
    std::vector<Found> found;
    found.reserve(buf.pending.size());
    for (const auto& [id, serial] : buf.pending) {
      Entity* e = get(id);
      Component* c = e && !e->destroyPending_ ? e->componentBySerial(serial) : nullptr;
      if (c) {
        found.push_back({e, c});
      }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
      return a.entity->serial_ != b.entity->serial_ ? a.entity->serial_ < b.entity->serial_
                                                    : a.component->serial_ < b.component->serial_;
    });
    for (const Found& f : found) {
      auto& comps = f.entity->components_;
      auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& c) { return c.get() == f.component; });
      if (it == comps.end()) {
        continue;
      }
      retire(it->get(), dead);
      buf.deadComponents.push_back(std::move(*it));
      comps.erase(it);
    }
  }
  size_t freed = 0;
  if (anyEntityPending_) {
    anyEntityPending_ = false;
    freed = freeDoomed(buf);
  }
  dropFromLists(buf);
  return freed;
}

// Entities: a destroyed entity takes its whole subtree with it. Only the destroyed subtrees are
// walked; the doomed go in creation order (serials rise with it), as every list keeps them.
size_t Scene::freeDoomed(FlushBuffers& buf) {
  std::vector<Entity*>& doomed = buf.doomed;
  std::vector<Entity*>& roots = buf.walk;
  roots.swap(pendingRoots_);
  for (size_t k = 0; k < roots.size(); ++k) {
    doomed.push_back(roots[k]);
    for (Entity* c : roots[k]->children_) {
      roots.push_back(c);
    }
  }
  std::sort(doomed.begin(), doomed.end(), [](const Entity* a, const Entity* b) { return a->serial_ < b->serial_; });
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  for (Entity* e : doomed) {
    e->destroyPending_ = true;
  }
  if (!doomed.empty()) {
    layoutChanged();
  }
  buf.graveyard.reserve(doomed.size());
  for (Entity* e : doomed) {
    for (auto it = e->components_.rbegin(); it != e->components_.rend(); ++it) {
      retire(it->get(), buf.dead);
    }
    if (e->parent_ && !e->parent_->destroyPending_) {
      std::erase(e->parent_->children_, e);
    }
    untag(*e, e->tag_);
    buf.graveyard.push_back(std::move(slots_[e->id_.index].entity));
    slots_.release(e->id_.index);
  }
  removeInOrder(order_, std::span<Entity* const>(doomed), [](const Entity* e) { return e->serial_; });
  return doomed.size();
}

// The retired components leave the per-class lists and the behaviour list.
void Scene::dropFromLists(FlushBuffers& buf) {
  std::vector<Component*>& dead = buf.dead;
  if (dead.empty()) {
    return;
  }
  if (order_.empty()) {
    // The whole scene went (a scene load): every list empties, without sorting what left them.
    for (auto& [key, list] : byType_) {
      list.clear();
    }
    behaviours_.clear();
    return;
  }
  auto serial = [](const Component* c) { return c->serial_; };
  std::sort(dead.begin(), dead.end(), [](const Component* a, const Component* b) {
    return a->typeKey_ != b->typeKey_ ? std::less<>()(a->typeKey_, b->typeKey_) : a->serial_ < b->serial_;
  });
  for (size_t k = 0; k < dead.size();) {
    size_t end = k;
    while (end < dead.size() && dead[end]->typeKey_ == dead[k]->typeKey_) {
      ++end;
    }
    removeInOrder(byType_[dead[k]->typeKey_], std::span<Component* const>(dead.data() + k, end - k), serial);
    k = end;
  }
  std::vector<Behaviour*>& gone = buf.deadBehaviours;
  gone.clear();
  for (Component* c : dead) {
    if (Behaviour* b = c->asBehaviour()) {
      gone.push_back(b);
    }
  }
  std::sort(gone.begin(), gone.end(), [](const Behaviour* a, const Behaviour* b) { return a->serial() < b->serial(); });
  removeInOrder(behaviours_, std::span<Behaviour* const>(gone), [](const Behaviour* b) { return b->serial(); });
}

void Scene::markDestroyed(Entity& e) {
  e.destroyPending_ = true;
  layoutChanged();
  anyEntityPending_ = true;
  pendingRoots_.push_back(&e);
}

void Scene::clear() {
  for (Entity* e : order_) {
    if (!e->parent_) {
      markDestroyed(*e);
    }
  }
  anyEntityPending_ = true;
  flush();
}

}  // namespace bb
