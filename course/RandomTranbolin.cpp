/*
 * Fills the course's slots with boards cloned from randomly picked templates, at the start and
 * again whenever a slot's refill flag is up. A slot is served in two steps: draw stores an index
 * in the slot's own field, then place reads that field back and builds the board. The slot table's
 * member pointers say which field, list, position and flag to use, so one body of code serves both
 * sides.
 */
#include "course/RandomTranbolin.h"

#include <cstdio>
#include <string>

#include "platform/Animator.h"
#include "platform/Services.h"

namespace bb {

int32_t RandomTranbolin::drawnIndex(SlotId id) const { return this->*courseSlot(id).index; }

bool RandomTranbolin::draw(const CourseSlot& s) {
  const auto& set = this->*s.templates;
  if (set.empty()) {
    return false;
  }
  this->*s.index = random().range(0, int(set.size()));
  return true;
}

Entity* RandomTranbolin::place(const CourseSlot& s) {
  const auto& set = this->*s.templates;
  const int32_t k = this->*s.index;
  Entity* at = (this->*s.position).get();
  // The index is an ordinary field, so its range is checked again before use. A null return means
  // nothing was cloned and boards_ is unchanged.
  if (k < 0 || size_t(k) >= set.size() || !set[size_t(k)] || !at) {
    return nullptr;
  }
  Entity& b = clone(*set[size_t(k)], at->position(), identityRotation());
  // The behaviour classes depend on the slot, not on the template, so they are attached after
  // cloning.
  s.addBoard(b);
  if (b.compareTag("2x")) {
    s.addGate(b);
  }
  if (auto* a = b.get<Animator>()) {
    a->setBool(s.parameter, true);
  }
  boards_[size_t(s.id)] = &b;
  return &b;
}

void RandomTranbolin::layOut(Side side) {
  const CourseSide& cs = courseSide(side);
  // All of the side's draws are made before its first clone. A slot with an empty list stays false
  // here, which keeps place from using an index that was not drawn now.
  bool drawn[kSlotCount] = {};
  for (const CourseSlot& s : courseSlots()) {
    if (s.side == side) {
      drawn[size_t(s.id)] = draw(s);
    }
  }
  Entity* first = nullptr;
  const Template* ft = this->*cs.firstTemplate;
  if (Entity* at = (this->*cs.firstArea).get(); ft && at) {
    first = &clone(*ft, at->position(), identityRotation());
  }
  std::vector<Entity*> pieces{first};
  for (const CourseSlot& s : courseSlots()) {
    if (s.side == side) {
      pieces.push_back(drawn[size_t(s.id)] ? place(s) : nullptr);
    }
  }
  Entity* parent = (this->*cs.parent).get();
  for (Entity* p : pieces) {
    if (p && parent) {
      p->setParent(parent, true);
    }
  }
}

void RandomTranbolin::onStart() {
  if (Entity* o = closedragobj.get()) {
    o->setActive(false);
  }
  // Cleared before the layout, since a refill request still set would put a second board in its
  // slot at the first update. Each area flag turns true only once its side is laid out.
  auto& f = shared().RandomTranbolin;
  f.SpawnLeft = f.SpawnMiddle = f.SpawnRight = false;
  f.EnemySpawnLeft = f.EnemySpawnMiddle = f.EnemySpawnRight = false;
  f.AreaBoolCharacter = f.AreaBoolEnemy = false;
  reportContent();
  layOut(Side::Player);
  f.AreaBoolCharacter = true;
  layOut(Side::Enemy);
  f.AreaBoolEnemy = true;
}

void RandomTranbolin::onUpdate() {
  auto& f = shared().RandomTranbolin;
  if (f.closedrag) {
    if (Entity* o = closedragobj.get()) {
      o->setActive(true);
    }
  }
  for (const CourseSlot& s : courseSlots()) {
    bool& request = f.*s.refill;
    if (!request) {
      continue;
    }
    if (draw(s)) {
      if (Entity* b = place(s)) {
        if (Entity* parent = (this->*s.parent).get()) {
          b->setParent(parent, true);
        }
      }
    }
    // Cleared even when nothing could be placed, so a slot without usable content is not tried
    // again every frame.
    request = false;
  }
}

// Gathers every problem into one line on stderr and changes nothing; the layout runs regardless
// and skips what is missing.
void RandomTranbolin::reportContent() const {
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  for (Side side : {Side::Player, Side::Enemy}) {
    const CourseSide& cs = courseSide(side);
    const std::string who = cs.name;
    const auto& set = this->*cs.templates;
    if (set.empty()) {
      add("no " + who + " board templates (its slots stay empty)");
    }
    for (size_t k = 0; k < set.size(); ++k) {
      if (!set[k]) {
        add(who + " board template " + std::to_string(k) + " is missing");
      }
    }
    if (!(this->*cs.firstTemplate)) {
      add("no " + who + " first trampoline template");
    }
    if (!(this->*cs.firstArea)) {
      add("no " + who + " first trampoline position");
    }
    if (!(this->*cs.parent)) {
      add("no " + who + " parent area");
    }
  }
  for (const CourseSlot& s : courseSlots()) {
    if (!(this->*s.position)) {
      add(std::string("no position for the ") + courseSide(s.side).name + " " + s.slot + " slot");
    }
  }
  if (!closedragobj) {
    add("no closedragobj");
  }
  if (scene().componentsOf<RandomTranbolin>().size() > 1) {
    add("more than one in the scene (keep one: each lays out a course and they share the refill flags)");
  }
  if (!problems.empty()) {
    std::fprintf(stderr, "bounce-brawl: RandomTranbolin: %s\n", problems.c_str());
  }
}

}  // namespace bb
