// The built-in player. Straight drags (lazy) pull a drawn length and let go. Arc drags (casual,
// expert) steer the thumb by the arc the game draws: each frame they find where the arc comes down to
// the aimed board's height and move the pointer by the miss, sideways for x and along the drag for
// the distance, until the arc is on the aim or the hold runs out.
#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "content/BoardKinds.h"
#include "content/CharacterTuning.h"
#include "content/CourseTuning.h"
#include "content/Layout.h"
#include "flow/SharedState.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Effects.h"
#include "platform/Engine.h"

namespace bb {

namespace {
using namespace tuning;
constexpr double kMenuPause = 0.6;      // seconds between menu presses, so a reload can land
constexpr double kCrowdPatience = 3.0;  // a crowd that stopped growing this long is as big as it gets

bool hasBehaviour(const Entity& e, std::string_view type) {
  for (auto& c : e.components()) {
    if (!c->destroyPending() && c->typeName() == type) {
      return true;
    }
  }
  return false;
}

// What a board's kind is worth to a crowd, by its row of the board-kind table.
int worth(const Entity& board) {
  const BoardKind* kind = boardKindTagged(board.tag());
  return kind ? kind->worth : 0;
}

// The player's board standing in a slot (its slot parameter on: not yet hit), or null.
Entity* boardIn(Engine& engine, const char* parameter) {
  Entity* area = engine.scene().findByName("MainAreaCharacter");
  if (!area) {
    return nullptr;
  }
  for (Entity* b : area->children()) {
    auto* a = b->get<Animator>();
    if (!b->destroyPending() && b->activeInHierarchy() && a && a->hasParameter(parameter) && a->getBool(parameter)) {
      return b;
    }
  }
  return nullptr;
}

// Where the arc first comes down through height y going down. A short arc that ends above it is
// carried on by eye: its last three points (evenly spaced in time) give the curve to follow.
Vec3 arcComesDown(const std::vector<Vec3>& arc, float y) {
  for (size_t k = 1; k < arc.size(); ++k) {
    const Vec3 a = arc[k - 1], b = arc[k];
    if (a.y >= y && b.y < y) {
      return a + (b - a) * ((a.y - y) / (a.y - b.y));
    }
  }
  if (arc.size() < 3) {
    return arc.back();
  }
  const Vec3 p0 = arc[arc.size() - 3], p1 = arc[arc.size() - 2], p2 = arc.back();
  const Vec3 acc = p2 - 2.0f * p1 + p0;   // per step squared
  const Vec3 vel = p2 - p1 + 0.5f * acc;  // per step, at p2
  if (!(acc.y < 0.0f) || p2.y < y) {
    return p2;
  }
  // p2.y + vel.y t + acc.y t^2 / 2 = y, the later root.
  const float disc = vel.y * vel.y - 2.0f * acc.y * (p2.y - y);
  const float t = (-vel.y - std::sqrt(std::max(disc, 0.0f))) / acc.y;
  return p2 + vel * t + 0.5f * acc * t * t;
}
}  // namespace

Entity* readyLauncher(Engine& engine, Vec2& px) {
  const SharedState& s = engine.state<SharedState>();
  if (s.DragAndShoot.Delay || !s.MenuManager.StartGameBool) {
    return nullptr;
  }
  Entity* launcher = engine.scene().findWithTag("Player");
  if (!launcher || !hasBehaviour(*launcher, "DragAndShoot")) {
    return nullptr;
  }
  Camera* cam = engine.scene().first<Camera>();
  if (!cam || !cam->worldToScreen(launcher->position(), engine.screenSize(), px)) {
    return nullptr;
  }
  return launcher;
}

const AutoPlaySkill* AutoPlayer::skillNamed(std::string_view name) {
  for (const AutoPlaySkill& s : kAutoPlaySkills) {
    if (name == s.name) {
      return &s;
    }
  }
  return nullptr;
}

AutoPlayer::AutoPlayer(Engine& engine, uint64_t seed, const AutoPlaySkill& skill)
    : engine_(engine), random_(seed ^ 0xA5A5A5A5ull), skill_(skill) {}

int AutoPlayer::crowdOn(const Entity& launcher) const {
  int n = 0;
  for (const Entity* c : launcher.children()) {
    for (const char* name : {"Char1", "Char2", "Char3", "Char4", "Char5"}) {
      n += !c->destroyPending() && c->name() == name;
    }
  }
  return n;
}

bool AutoPlayer::readyToLaunch(Entity& launcher, double now) {
  if (launcher_.get() != &launcher) {
    launcher_ = &launcher;
    crowdWanted_ = random_.range(skill_.crowdMin, skill_.crowdMax + 1);
    crowdSeen_ = -1;
  }
  const int crowd = crowdOn(launcher);
  if (crowd != crowdSeen_) {
    crowdSeen_ = crowd;
    crowdGrewAt_ = now;
  }
  return crowd >= crowdWanted_ || now - crowdGrewAt_ >= kCrowdPatience;
}

Vec3 AutoPlayer::chooseAim() {
  struct Slot {
    const char* parameter;
    Vec3 at;
  };
  const Slot middle{"TahtaOrta", layout::kPlayerMiddleSlot};
  Vec3 aim = middle.at;
  if (Entity* b = boardIn(engine_, middle.parameter)) {
    aim = b->position();
  }
  if (skill_.bestBoard) {
    // The middle board wins a tie: it is the easiest to hit.
    int best = -1;
    Camera* cam = engine_.scene().first<Camera>();
    for (const Slot& s :
         {middle, Slot{"TahtaSol", layout::kPlayerLeftSlot}, Slot{"TahtaSag", layout::kPlayerRightSlot}}) {
      Entity* b = boardIn(engine_, s.parameter);
      Vec2 px;
      if (!b || !cam || !cam->worldToScreen(b->position(), engine_.screenSize(), px)) {
        continue;
      }
      if (worth(*b) > best) {
        best = worth(*b);
        aim = b->position();
      }
    }
  }
  aim.y += kBoardSize.y * 0.5f + kCharacterHeight * 0.5f;  // the character's centre as its feet touch down
  if (skill_.aimNoise > 0.0f) {
    aim.x += random_.range(-skill_.aimNoise, skill_.aimNoise) * 0.5f;
    aim.z += random_.range(-skill_.aimNoise, skill_.aimNoise);
  }
  return aim;
}

void AutoPlayer::letGo(double now) {
  const Vec2 at = pressPx_ + pull_;
  engine_.pointerMove(at);
  engine_.pointerRelease(at);
  phase_ = Phase::Idle;
  nextActionAt_ = now + skill_.pauseAfter;
}

void AutoPlayer::drag(double now) {
  Entity* launcher = dragging_.get();
  const double held = now - pressedAt_;
  if (!launcher) {
    letGo(now);
    return;
  }
  const Vec2 at = engine_.pointerPosition();
  if (skill_.watchesArc) {
    auto* line = launcher->get<LineRenderer>();
    const bool shown = line && line->positionCount() > 1 && line->points().front() != line->points().back();
    if (shown) {
      // The arc on screen belongs to where the pointer is now: steer from there by its miss.
      const Vec3 down = arcComesDown(line->points(), aim_.y);
      const Vec2 miss(down.x - aim_.x, down.z - aim_.z);
      pull_ = at - pressPx_ + Vec2(miss.x * kAimGainSideways, miss.y * kAimGainForward);
      pull_.x = std::clamp(pull_.x, -kAimSidewaysMax, kAimSidewaysMax);
      pull_.y = std::clamp(pull_.y, -kAimPullMax, -kAimPullMin);
      if (held >= skill_.holdMin && std::hypot(miss.x, miss.y) <= skill_.aimTolerance) {
        letGo(now);
        return;
      }
    }
  }
  if (held >= holdFor_) {
    letGo(now);
    return;
  }
  // Ease towards the pull like a thumb would.
  engine_.pointerMove(at + (pressPx_ + pull_ - at) * 0.5f);
}

void AutoPlayer::pointerStage() {
  const double now = engine_.time().time;
  if (phase_ == Phase::Dragging) {
    drag(now);
    return;
  }
  if (now < nextActionAt_) {
    return;
  }
  // Resume first: the pause panel has a Retry of its own, and a pause must not cost the level.
  for (const char* b : {"Resume", "NextLevel", "Retry", "Play"}) {
    if (engine_.clickButton(b)) {
      nextActionAt_ = now + kMenuPause;
      return;
    }
  }
  Vec2 px;
  Entity* launcher = readyLauncher(engine_, px);
  if (!launcher || !readyToLaunch(*launcher, now)) {
    return;
  }
  engine_.pointerPress(px);
  dragging_ = launcher;
  pressPx_ = px;
  pressedAt_ = now;
  // An arc watcher lets go once the arc is on its aim; the hold is then only its patience.
  holdFor_ = skill_.watchesArc ? skill_.holdMax : random_.range(float(skill_.holdMin), float(skill_.holdMax));
  if (skill_.watchesArc) {
    aim_ = chooseAim();
    // A first guess from the aim's side; the arc corrects it.
    pull_ = Vec2(-(aim_.x - launcher->position().x) * kAimSidewaysPerUnit, -kAimFirstPull);
  } else {
    // Drawn one at a time: the order of a call's arguments is the compiler's choice, and the page's
    // compiler picks another than the desktop's.
    const float pull = random_.range(skill_.dragMin, skill_.dragMax);
    const float side = random_.range(-skill_.dragSideways, skill_.dragSideways);
    pull_ = Vec2(side, -pull);
  }
  phase_ = Phase::Dragging;
}

}  // namespace bb
