/*
 * Looks each frame for the spawn step that is due, fires it, then serves pending doubling
 * requests. Counter and flags work as a pair: the counter picks the step and the step's flag stops
 * it from firing twice. The derived class decides through its hooks when a step may run and what a
 * failure triggers. Both counter and flags live in shared state, so code elsewhere can halt or
 * restart the sequence by writing them.
 */
#include "crowds/CrowdSpawner.h"

#include <cstdio>

namespace bb {

namespace {

template <class T>
T at(const std::vector<T>& v, int n) {
  return n >= 0 && size_t(n) < v.size() ? v[size_t(n)] : T{};
}

// A short array and empty entries are separate problems: four entries with one empty give two
// messages.
void checkPoints(const char* field, const std::vector<EntityRef>& v, std::vector<std::string>& out) {
  size_t missing = 0;
  for (const EntityRef& r : v) {
    missing += r ? 0 : 1;
  }
  if (v.size() < size_t(CrowdSpawner::kSteps)) {
    out.push_back(std::string(field) + " holds " + std::to_string(v.size()) + " of 6 entries");
  }
  if (missing) {
    out.push_back(std::string(field) + " has " + std::to_string(missing) + " empty entries");
  }
}

}  // namespace

void CrowdSpawner::resetSequence() {
  counter() = 0;
  stepFlags().setAll(false);
}

void CrowdSpawner::reportContent(std::vector<std::string> problems) const {
  size_t missing = 0;
  for (const Template* t : Chars) {
    missing += t ? 0 : 1;
  }
  if (Chars.size() < size_t(kSteps)) {
    problems.push_back("Chars holds " + std::to_string(Chars.size()) + " of 6 templates");
  }
  if (missing) {
    problems.push_back("Chars has " + std::to_string(missing) + " empty entries");
  }
  checkPoints("CharsPosition", CharsPosition, problems);
  checkPoints("Left2XPos", Left2XPos, problems);
  checkPoints("Middle2XPos", Middle2XPos, problems);
  checkPoints("Right2XPos", Right2XPos, problems);
  if (!engine().scene().findByName(profile_.indicator)) {
    problems.push_back(std::string("no active entity \"") + profile_.indicator + "\"");
  }
  if (problems.empty()) {
    return;
  }
  std::string line;
  for (const std::string& p : problems) {
    line += (line.empty() ? "" : "; ") + p;
  }
  std::fprintf(stderr, "bounce-brawl: %s: %s; what needs them is skipped\n", profile_.owner, line.c_str());
}

void CrowdSpawner::onUpdate() {
  SpawnStepFlags& flags = stepFlags();
  for (int k = 1; k <= kSteps; ++k) {
    // The counter is read afresh for each step: the step before may just have raised it.
    if (flags.step(k) || counter() != k - 1) {
      continue;
    }
    if (k == 1 && !shared().MenuManager.StartGameBool) {
      continue;
    }
    // Asked only after the checks above because it may count down, so time runs only for a step
    // that is really due.
    if (!paced(k)) {
      continue;
    }
    if (k == 1 && resumeWaiting()) {
      continue;
    }
    fireStep(k);
  }
  // Served after the steps, so a counter raised in this pass already adds a clone.
  const std::array<bool*, 3> req = requests();
  serveDoubling(*req[0], Left2XPos);
  serveDoubling(*req[1], Middle2XPos);
  serveDoubling(*req[2], Right2XPos);
}

void CrowdSpawner::fireStep(int k) {
  stepStarting(k);
  if (k == 1 && profile_.indicatorBeforeClone) {
    setBoolOn(profile_.indicator, kBar, true);
  }
  if (!spawnStep(k)) {
    stepFailed(k);
  }
  if (k == 1 && !profile_.indicatorBeforeClone) {
    setBoolOn(profile_.indicator, kBar, true);
  }
  if (k == kSteps) {
    setBoolOn(profile_.indicator, kBar, false);
  }
  // While the counter still stands at k-1, as after the last step or until a routine raises it,
  // this flag alone keeps step k from firing again next frame.
  stepFlags().step(k) = true;
  stepDone(k);
}

bool CrowdSpawner::spawnStep(int k) {
  const int n = k - 1;
  const Template* t = at(Chars, n);
  Entity* point = at(CharsPosition, n).get();
  if (!t || !point) {
    return false;
  }
  Quat rotation = identityRotation();
  if (profile_.rotateLikeFirstPoint) {
    if (Entity* first = at(CharsPosition, 0).get()) {
      rotation = first->rotation();
    }
  }
  Entity& clone = engine().clone(*t, point->position(), rotation);
  // The name takes the counter before it is raised: step 3 runs at counter 2 and makes Char2.
  clone.setName("Char" + std::to_string(counter()));
  if (k > 1) {
    Entity* parent = engine().scene().findWithTag(profile_.crowdTag);
    if (!parent) {
      return false;
    }
    clone.setParent(parent);
  }
  // The last step leaves the counter at 5, so a later doubling makes at most six clones.
  if (profile_.stepRaisesCounter && k < kSteps) {
    ++counter();
  }
  return true;
}

void CrowdSpawner::serveDoubling(bool& request, const std::vector<EntityRef>& points) {
  if (!request) {
    return;
  }
  // Without a flyer the request waits, untouched (it survives reloads like any pending request);
  // nothing is cloned meanwhile. Once there is one it is served exactly once.
  Entity* flyer = engine().scene().findWithTag(profile_.flyingTag);
  if (!flyer) {
    return;
  }
  // Cleared before the template check, so a request without a template is used up instead of
  // coming back every frame.
  request = false;
  const Template* t = doublingTemplate();
  if (!t) {
    return;
  }
  // Lookups find the first in creation order, so the clones (made later) never replace the flyer.
  const int32_t last = counter();
  // The bound is inclusive because counter 0 already stands for one character: at counter 2 with
  // six points, j runs from 0 to 2 and makes three clones.
  for (int32_t j = 0; j <= last && size_t(j) < points.size(); ++j) {
    Entity* point = points[size_t(j)].get();
    if (!point) {
      continue;
    }
    Entity& clone = engine().clone(*t, point->position(), identityRotation());
    clone.setParent(flyer);
  }
}

}  // namespace bb
