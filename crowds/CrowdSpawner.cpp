/*
 * Builds one side's crowd step by step and enlarges it in flight. onUpdate drives everything: it
 * fires the spawn steps that are due, then serves the doubling requests, then the growth queued by
 * requestGrowth. A step is due only when its flag and the counter agree, and both are reached
 * through subclass hooks. Doubling and growth find the flyer by tag and keep their requests until
 * there is one.
 */
#include "crowds/CrowdSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/RigidBody.h"

namespace bb {

namespace {

// An index outside the array gives null or an empty reference, so callers handle short arrays and
// empty entries alike.
template <class T>
T at(const std::vector<T>& v, int n) {
  return n >= 0 && size_t(n) < v.size() ? v[size_t(n)] : T{};
}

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

bool isCrowdCharacter(const Entity& e) { return e.activeSelf() && !e.destroyPending() && e.get<RigidBody>(); }

// The leader counts without a test; a child that fails the test also hides whatever rides under
// it.
int crowdOf(const Entity& leader) {
  int n = 1;
  for (const Entity* c : leader.children()) {
    if (isCrowdCharacter(*c)) {
      n += crowdOf(*c);
    }
  }
  return n;
}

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
  if (!scene().findByName(profile_.indicator)) {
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
  // Without pacing, several steps can fire in one frame: step 1 raises the counter from 0 to 1,
  // which lets step 2 through in the same pass.
  for (int k = 1; k <= kSteps; ++k) {
    // The counter is read afresh for each step: the step before may just have raised it.
    if (flags.step(k) || counter() != k - 1) {
      continue;
    }
    if (k == 1 && !shared().MenuManager.StartGameBool) {
      continue;
    }
    // Asked only after the checks above, because paced may count down and must not run the timer
    // for a step that is not due.
    if (!paced(k)) {
      continue;
    }
    if (k == 1 && resumeWaiting()) {
      continue;
    }
    fireStep(k);
  }
  const std::array<bool*, 3> req = requests();
  serveDoubling(*req[0], Left2XPos);
  serveDoubling(*req[1], Middle2XPos);
  serveDoubling(*req[2], Right2XPos);
  serveGrowth();
}

void CrowdSpawner::requestGrowth(Entity& board, int32_t factor) {
  for (const Growth& g : growth_) {
    if (g.boardSerial == board.serial()) {
      return;
    }
  }
  if (std::find(grown_.begin(), grown_.end(), board.serial()) != grown_.end()) {
    return;  // a flight that bounces on the gate met it once
  }
  // Position and tag are copied now, since the board may have retired before a flight is there to
  // grow.
  growth_.push_back({&board, board.serial(), board.position(), board.tag(), factor});
}

void CrowdSpawner::serveGrowth() {
  if (growth_.empty()) {
    return;
  }
  Entity* flyer = scene().findWithTag(profile_.flyingTag);
  const Template* t = doublingTemplate();
  if (!flyer) {
    return;
  }
  // The flight is counted anew for each gate, so gates compound: 6 characters with factors 2 and 3
  // become 12, then 36, if the limit allows and the clones count as crowd characters.
  for (const Growth& g : growth_) {
    const int before = crowdOf(*flyer);
    const int64_t wanted = int64_t(before) * (std::max(g.factor, 1) - 1);
    // With 50 flying, factor 3 and maxFlight 120, wanted is 100 but there is room for 70, so 70
    // are added. A flight already over the limit gets 0.
    const int added = t ? int(std::clamp<int64_t>(std::min<int64_t>(wanted, maxFlight - before), 0, wanted)) : 0;
    const int perLayer = std::max(1, int(growthLayer));
    for (int n = 0; n < added; ++n) {
      // A sunflower disc: every clone as far from its neighbours as the spacing, whatever their number.
      const int inLayer = n % perLayer, layer = n / perLayer;
      // The square root keeps the density even as the disc widens, while the golden angle below
      // spreads the clones around it. Each layer starts again at the centre: with 40 per layer, n
      // = 45 is place 5 of layer 1.
      const float r = growthSpacing * std::sqrt(float(inLayer) + 0.5f);
      const float a = 2.39996323f * float(inLayer);
      const Vec3 at = g.at + Vec3(r * std::sin(a), growthHeight + growthLayerStep * float(layer), r * std::cos(a));
      clone(*t, at, identityRotation()).setParent(flyer);
    }
    report(Effect::Multiplied, *flyer, g.kind, added, g.factor);
    grown_.push_back(g.boardSerial);
  }
  growth_.clear();
}

void CrowdSpawner::report(Effect effect, Entity& flyer, std::string kind, int added, int factor) const {
  runState<EffectLog>().add({.effect = effect,
                             .player = profile_.player,
                             .kind = std::move(kind),
                             .at = flyer.position(),
                             .added = added,
                             .count = crowdOf(flyer),
                             .factor = factor});
}

void CrowdSpawner::fireStep(int k) {
  stepStarting(k);
  if (k == 1 && profile_.indicatorBeforeClone) {
    setBoolOn(profile_.indicator, kBar, true);
  }
  // A failed step leaves the counter alone. Where steps raise it themselves, a failed step 3
  // leaves it at 2 while step 4 needs 3, so the sequence halts until the counter is moved or
  // reset.
  if (!spawnStep(k)) {
    stepFailed(k);
  }
  if (k == 1 && !profile_.indicatorBeforeClone) {
    setBoolOn(profile_.indicator, kBar, true);
  }
  if (k == kSteps) {
    setBoolOn(profile_.indicator, kBar, false);
  }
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
  Entity& member = clone(*t, point->position(), rotation);
  // This must come before the counter is raised: at k-1, steps 2 to 6 give Char1 to Char5, the
  // names Tahta::powerUp looks for.
  member.setName("Char" + std::to_string(counter()));
  if (k > 1) {
    Entity* parent = scene().findWithTag(profile_.crowdTag);
    if (!parent) {
      return false;
    }
    member.setParent(parent);
  }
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
  Entity* flyer = scene().findWithTag(profile_.flyingTag);
  if (!flyer) {
    return;
  }
  request = false;
  const Template* t = doublingTemplate();
  if (!t) {
    return;
  }
  // Lookups find the first in creation order, so the clones (made later) never replace the flyer.
  const int32_t last = counter();
  int added = 0;
  // The bound includes the counter, which stays at 5 after step 6 of a self-counting sequence, so
  // a full crowd of six gets six clones if the points suffice.
  for (int32_t j = 0; j <= last && size_t(j) < points.size(); ++j) {
    Entity* point = points[size_t(j)].get();
    if (!point) {
      continue;
    }
    Entity& member = clone(*t, point->position(), identityRotation());
    member.setParent(flyer);
    ++added;
  }
  report(Effect::Doubled, *flyer, "2x", added, 2);
}

}  // namespace bb
