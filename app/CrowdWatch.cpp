#include "app/CrowdWatch.h"

#include "content/Looks.h"
#include "platform/Scene.h"

namespace bb {

namespace {

// Riders sit right on the leader or on another rider; a character's own bones are not searched.
int riders(const Entity& e) {
  int n = 0;
  for (const Entity* c : e.children()) {
    if (c->activeSelf() && !c->destroyPending() && looks::characterTag(c->tag())) {
      n += 1 + riders(*c);
    }
  }
  return n;
}

}  // namespace

int crowdSize(const Entity& leader) { return 1 + riders(leader); }

void CrowdWatch::observe(const Scene& scene) {
  crowds_.clear();
  for (const Entity* e : scene.entities()) {
    if (e->parent() || !e->activeInHierarchy() || e->destroyPending()) {
      continue;
    }
    const looks::CharacterTag* tag = looks::characterTag(e->tag());
    if (tag && tag->leader) {
      crowds_.push_back({e, tag->player, tag->flying, crowdSize(*e)});
    }
  }
}

}  // namespace bb
