#include "ring/Fighter.h"

#include <cstdio>
#include <cstring>

#include "flow/EffectEvents.h"
#include "platform/Animator.h"
#include "platform/Services.h"
#include "ring/BossHealth.h"
#include "ring/CharacterParams.h"
#include "ring/ClosestGrid.h"
#include "ring/Shield.h"

namespace bb {

// The opponents of one side as the search saw them this frame, with their grid. Raw pointers are
// safe within the frame they were collected in: nothing is freed before the frame's end, and the key
// (frame number and refresh epoch) forces a rebuild in any later frame.
struct FighterSearch {
  struct Side {
    bool valid = false;
    uint64_t frame = 0;
    uint64_t epoch = 0;
    std::vector<Fighter*> list;
    std::vector<Vec3> positions;
    ClosestGrid grid;
  };
  Side sides[2];
  // The latest answer per character (by entity slot): its sibling behaviours ask the same question
  // from the same spot against the same grid, one after the other.
  struct Answer {
    EntityId entity;
    uint64_t frame = 0, epoch = 0;
    int slot = -1;
    Vec3 from{0.0f};
    int index = -1;
    // The facing the first of them computed toward that answer, for the same direction bit for bit.
    bool faced = false;
    Vec3 facedAlong{0.0f};
    Quat facing = identityRotation();
    // How the first of them steered the character toward it (FindClosestEnemy): a sibling that finds
    // the agent, the pose and the target as they were left repeats only the steps that differ.
    struct Steered {
      const NavAgent* agent = nullptr;
      int slot = -1;                     // the steering behaviour's side
      Vec3 there{0.0f};                  // the target's position
      Vec3 aim{0.0f};                    // the agent's destination (near there: see kAimSlack)
      Quat turned = identityRotation();  // the character's rotation after the turn
      Vec3 along{0.0f};                  // its forward then
      bool upperCut = false;             // the punch was asked for
      bool walk = false;                 // the walk flag as set
    };
    bool steered = false;
    Steered steer{};
  };
  std::vector<Answer> answers;
  // The latest forward ray per character (by entity slot). Bodies move only in a fixed step, and a
  // character turns toward where its target stood after the last one, so every fighter behaviour of
  // the character, in every frame until the next step, would cast this very ray again. (A character
  // fights only after the ring's contact, a step of its own scene, so a record of an earlier scene
  // never matches.)
  struct Ray {
    EntityId entity;
    uint64_t step = 0;
    Vec3 from{0.0f}, along{0.0f};
    float length = 0.0f;
    FighterHit hit;
  };
  std::vector<Ray> rays;
  uint64_t epoch = 0;
  bool reportedMissing[2] = {false, false};
  // Per side: rises whenever a fighter of the side sees an opponent, so that a bar-step wait that
  // began before can tell that it no longer carries the side's rhythm.
  uint64_t rhythm[2] = {0, 0};
  // Per side: its death-effect template as last looked up, kept while no template comes or goes.
  struct Death {
    const char* name = nullptr;
    uint64_t revision = 0;
    const Template* found = nullptr;
  };
  Death death[2];
};

namespace {

// The character, its agent and its target stand as the sibling that steered it left them, bit for
// bit, so that the shortcut gives exactly what the full steps would.
// NOLINTBEGIN(bugprone-suspicious-memory-comparison): bitwise sameness is the point
bool sameSteer(const FighterSearch::Answer::Steered& st, const NavAgent& agent, const Entity& me, const Entity& target,
               int slot) {
  const Vec3 there = target.position();
  const Quat turned = me.rotation();
  const Vec3 destination = agent.destination();
  return st.agent == &agent && st.slot == slot && agent.speed() == Fighter::kAgentSpeed && agent.hasDestination() &&
         std::memcmp(&destination, &st.aim, sizeof there) == 0 && std::memcmp(&there, &st.there, sizeof there) == 0 &&
         std::memcmp(&turned, &st.turned, sizeof turned) == 0;
}
// NOLINTEND(bugprone-suspicious-memory-comparison)

// Releases the side's pending mark when the wait that holds it dies with its fighter (or with the
// scene) before it could deliver, so that another fighter of the side takes the rhythm over and a
// side alone in the ring always scores.
struct PendingStep {
  FighterShared& flags;
  const uint64_t& rhythm;
  uint64_t mine;
  bool delivered = false;
  ~PendingStep() {
    if (!delivered && rhythm == mine) {
      flags.barbooldelay = false;
    }
  }
};

}  // namespace

Fighter::Fighter(const FighterProfile& profile)
    : profile_(profile), operations_{profile.upperCutEvent, profile.animEndEvent} {}

void Fighter::runOwnOperation(size_t index) {
  if (index == 0) {
    resolveUpperCut();
  } else {
    endUpperCut();
  }
}

void Fighter::refreshSearch(Engine& engine) { ++stateOf<FighterSearch>(engine).epoch; }

// The engine's state lives as long as the engine, and so longer than any of its behaviours.
FighterSearch& Fighter::searchState() {
  if (!search_) {
    search_ = &runState<FighterSearch>();
  }
  return *search_;
}

void Fighter::setParam(Animator::ParamId CharacterParams::*param, bool v) const {
  if (auto* a = animator_.get(entity())) {
    a->setBool(CharacterParams::of(engine()).*param, v);
  }
}

void Fighter::onUpdate() {
  FighterSearch::Death& death = searchState().death[opponentSlot()];
  if (death.name != profile_.deathResource || death.revision != templatesRevision()) {
    death = {profile_.deathResource, templatesRevision(), loadResource(profile_.deathResource)};
  }
  deathparti = death.found;
  if (!deathparti) {
    bool& reported = searchState().reportedMissing[opponentSlot()];
    if (!reported) {
      std::fprintf(stderr, "bounce-brawl: %s: no template \"%s\"; punches remove nobody\n", profile_.owner,
                   profile_.deathResource);
    }
    reported = true;
  }
  FindClosestEnemy();
  FighterShared& flags = sideFlags();
  if (!flags.barbooldelay && flags.barbool) {
    DelayBar();
    flags.barbool = false;
  }
}

Fighter* Fighter::closestOpponent(size_t& count) {
  FighterSearch& search = searchState();
  FighterSearch::Side& side = search.sides[opponentSlot()];
  const uint64_t frame = gameTime().frame;
  if (!side.valid || side.frame != frame || side.epoch != search.epoch) {
    collectOpponents(side.list);
    side.positions.resize(side.list.size());
    for (size_t k = 0; k < side.list.size(); ++k) {
      side.positions[k] = side.list[k]->entity().position();
    }
    side.grid.build(side.positions);
    side.valid = true;
    side.frame = frame;
    side.epoch = search.epoch;
  }
  count = side.list.size();
  const Vec3 me = entity().position();
  const EntityId id = entity().id();
  if (id.index >= search.answers.size()) {
    search.answers.resize(size_t(id.index) + 1);
  }
  FighterSearch::Answer& a = search.answers[id.index];
  if (a.entity != id || a.frame != frame || a.epoch != search.epoch || a.slot != opponentSlot() ||
      // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is the point
      std::memcmp(&a.from, &me, sizeof me) != 0) {
    a = {id, frame, search.epoch, opponentSlot(), me, side.grid.closest(me)};
  }
  return a.index < 0 ? nullptr : side.list[size_t(a.index)];
}

// Sibling behaviours turn their character toward the same target from the same spot: the rotation
// is computed once per answer and direction.
Quat Fighter::facing(Vec3 dir) {
  FighterSearch& search = searchState();
  FighterSearch::Answer& a = search.answers[entity().id().index];
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is the point
  if (!a.faced || std::memcmp(&a.facedAlong, &dir, sizeof dir) != 0) {
    a.faced = true;
    a.facedAlong = dir;
    a.facing = lookRotation(dir, Vec3(0, 1, 0));
  }
  return a.facing;
}

void Fighter::FindClosestEnemy() {
  NavAgent* agent = agent_.get(entity());
  nMesh = agent;
  if (!agent) {
    return;  // nothing to steer: the search ends here
  }

  FighterShared& flags = sideFlags();
  size_t count = 0;
  Fighter* target = closestOpponent(count);
  if (count == 0) {
    agent->setSpeed(kAgentSpeed);
    agent->setEnabled(false);
    flags.barbool = true;
    if (profile_.drivesFireworks) {
      shared().RingBar.barboolhavaifısek = true;
    }
    setParam(&CharacterParams::dance, true);
    return;
  }

  ++searchState().rhythm[1 - opponentSlot()];
  flags.barbool = false;
  flags.barbooldelay = false;
  if (profile_.drivesFireworks) {
    shared().RingBar.barboolhavaifısek = false;
  }

  // Every position is finite in play; a search that found no finite opponent leaves the agent be.
  const Vec3 me = entity().position();
  FighterSearch::Answer& answer = searchState().answers[entity().id().index];
  if (target && answer.steered && sameSteer(answer.steer, *agent, entity(), target->entity(), opponentSlot())) {
    // A sibling behaviour steered this character this frame and nothing moved since: the agent, the
    // turn and the dance flag already hold what this one would set. Only its own hit is new.
    agent->setEnabled(true);
    FighterSearch::Answer::Steered& st = answer.steer;
    FighterHit& h = hitField();
    h = forwardRay(me, st.along);
    if (!st.upperCut && h.any && h.entity && h.entity->compareTag(profile_.opponentTag)) {
      setParam(&CharacterParams::upperCut, true);
      st.upperCut = true;
    }
    const RigidBody* body = body_.get(entity());
    const bool walk = body && glm::length(body->velocity()) > 0.0f;
    if (walk != st.walk) {
      setParam(&CharacterParams::walk, walk);
      st.walk = walk;
    }
    return;
  }

  agent->setSpeed(kAgentSpeed);
  setParam(&CharacterParams::dance, false);
  agent->setEnabled(true);
  Vec3 there(0.0f);
  if (target) {
    there = target->entity().position();
    const Vec3 dir = there - me;
    // The crowd plans toward the target only once it has strayed far enough from the spot the agent
    // walks to: a chased fighter moves every step, and each new goal is a mesh query and a re-plan.
    const Vec3 off = there - agent->destination();
    if (!agent->hasDestination() || glm::dot(off, off) > kAimSlack * kAimSlack * glm::dot(dir, dir)) {
      agent->setDestination(there);
    }
    if (glm::dot(dir, dir) > 1e-12f) {
      entity().setRotation(facing(dir));
    }
  }

  // Turned first, so the ray looks where the character now faces.
  const Vec3 along = entity().forward();
  FighterHit& h = hitField();
  h = forwardRay(me, along);
  const bool upperCut = h.any && h.entity && h.entity->compareTag(profile_.opponentTag);
  if (upperCut) {
    setParam(&CharacterParams::upperCut, true);
  }

  const RigidBody* body = body_.get(entity());
  const bool walk = body && glm::length(body->velocity()) > 0.0f;
  setParam(&CharacterParams::walk, walk);
  if (target) {
    answer.steered = true;
    answer.steer = {agent, opponentSlot(), there, agent->destination(), entity().rotation(), along, upperCut, walk};
  }
}

const FighterHit& Fighter::forwardRay(Vec3 from, Vec3 along) {
  FighterSearch& search = searchState();
  const EntityId id = entity().id();
  if (id.index >= search.rays.size()) {
    search.rays.resize(size_t(id.index) + 1);
  }
  FighterSearch::Ray& r = search.rays[id.index];
  const uint64_t step = gameTime().fixedSteps;
  // NOLINTBEGIN(bugprone-suspicious-memory-comparison): bitwise sameness is the point
  bool same = r.entity == id && r.step == step && std::memcmp(&r.from, &from, sizeof from) == 0 &&
              std::memcmp(&r.along, &along, sizeof along) == 0 && r.length == distance;
  // NOLINTEND(bugprone-suspicious-memory-comparison)
  if (same && r.hit.any) {
    // The cast would leave out a collider destroyed or switched off since.
    const Collider* c = r.hit.collider.get();
    same = c && !c->destroyPending() && c->entity().activeInHierarchy();
  }
  if (!same) {
    const RaycastHit ray = raycast(engine(), from, along, distance);
    r = {id, step, from, along, distance, {ray.collider, ray.entity, ray.bodyEntity, bool(ray)}};
  }
  return r.hit;
}

// A wait that began before the side last saw an opponent still delivers its one step, but leaves the
// side's flags to the wait that began after, so that one rhythm runs at a time.
Routine Fighter::DelayBar() {
  FighterShared& flags = sideFlags();
  bool& request = barRequest();
  const uint64_t& rhythm = searchState().rhythm[1 - opponentSlot()];
  flags.barbooldelay = true;
  PendingStep pending{flags, rhythm, rhythm};
  co_await wait(kBarStepWait);
  pending.delivered = true;
  request = true;
  if (rhythm != pending.mine) {
    co_return;
  }
  flags.barbool = true;
  flags.barbooldelay = false;
}

void Fighter::resolveUpperCut() {
  FighterHit& h = hitField();
  Entity* target = h.entity.get();
  if (!h.any || !target) {
    setParam(&CharacterParams::upperCut, false);
    return;
  }
  if (!target->compareTag(profile_.opponentTag)) {
    return;
  }
  if (Shield* shield = target->get<Shield>(); shield && shield->hits > 0) {
    // A shield board's gift: this punch spends the shield and leaves the opponent as it was.
    if (--shield->hits == 0) {
      destroy(shield);
    }
    runState<EffectLog>().add({.effect = Effect::ShieldBroken,
                               .player = std::string_view(profile_.opponentTag) == "PlayerFighter",
                               .kind = shield->kind,
                               .at = target->position(),
                               .count = 1});
    return;
  }
  if (BossHealth* boss = target->get<BossHealth>()) {
    if (boss->takeHit()) {
      return;  // a boss stands through all but its last hit, keeping its size
    }
  } else if (target->localScale().x > kScaleLimit) {
    // A big opponent survives this one, now small enough to fall to the next.
    target->setLocalScale(Vec3(kShrunkScale));
    return;
  }
  Entity* body = h.bodyEntity.get();
  if (!deathparti || !body) {
    setParam(&CharacterParams::upperCut, false);
    return;
  }
  clone(*deathparti, body->position(), identityRotation());
  destroy(target);
}

void Fighter::endUpperCut() { setParam(&CharacterParams::upperCut, false); }

void Fighter::onCollisionStay(const Collision& c) {
  if (!c.other || !c.other->compareTag(profile_.opponentTag)) {
    return;
  }
  if (time > 0.0f) {
    time -= deltaTime();
    return;
  }
  if (RigidBody* body = body_.get(entity())) {
    body->addForce(-entity().forward() * kRecoilForce);
  }
  time = kRecoilCountdown;
}

void Fighter::onCollisionExit(const Collision&) {
  if (profile_.contactEndStopsPunch) {
    setParam(&CharacterParams::upperCut, false);
  }
}

}  // namespace bb
