/*
 * Plays one level in this process at a fixed 60 frames a second and measures the thread time each
 * frame takes. The built-in player and then the Grower act from the engine's pointer-stage hook,
 * so both run inside the frames being timed. Around each frame the loop takes the difference of
 * two running library totals, which splits the frame into library time and the rest. The run ends
 * at an outcome or at the cap in game time, and the frames are then sorted to give the
 * percentiles.
 */
#include "bench/game/LevelCost.h"

#include <algorithm>
#include <set>
#include <vector>

#include "app/AutoPlayer.h"
#include "content/Content.h"
#include "flow/MenuManager.h"
#include "flow/Outcome.h"
#include "flow/SharedState.h"
#include "platform/Engine.h"
#include "platform/ThreadClock.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

namespace bb {

namespace {

// The libraries' time so far: Bullet's step, its ray walks and Detour's crowd update.
double librarySeconds(Engine& engine) {
  // A running total, so callers subtract two readings; a system that is absent adds nothing.
  double s = 0.0;
  if (auto* physics = engine.system<PhysicsSystem>()) {
    const phys::WorldStats w = physics->world().stats();
    s += w.bulletSeconds + w.raySeconds;
  }
  if (auto* nav = engine.system<NavSystem>()) {
    s += nav->stats().crowdSeconds;
  }
  return s;
}

// Counts entities rather than components: a character holding several fighter components goes into
// the set once.
size_t fighterCount(const Scene& scene) {
  std::set<const Entity*> seen;
  for (const auto* f : scene.componentsOf<PLAYERAI>()) {
    seen.insert(&f->entity());
  }
  for (const auto* f : scene.componentsOf<Enemy>()) {
    seen.insert(&f->entity());
  }
  return seen.size();
}

// Raises a flight's doubling requests while it is in the air: the flying launch character carries
// its side's tag, and a new one (a new id) starts its count again.
class Grower {
 public:
  Grower(Engine& engine, int perFlight) : engine_(engine), perFlight_(perFlight) {}
  void pointerStage() {
    if (perFlight_ <= 0) {
      return;
    }
    SharedState& s = engine_.state<SharedState>();
    // Same order as kTags: index 0 is the player's side, 1 the enemy's.
    bool* requests[2] = {&s.CharacterSpawn.LeftChar2x, &s.EnemySpawn.EnemyLeftChar2x};
    const double now = engine_.time().time;
    for (int k = 0; k < 2; ++k) {
      Flight& f = flights_[k];
      Entity* e = engine_.scene().findWithTag(kTags[k]);
      if (!e) {
        continue;
      }
      if (e->id() != f.id) {
        // With last at -1, the gap test passes at once for a new flight.
        f = Flight{e->id(), 0, -1.0};
      }
      // The gap is 0.025 s: one frame later (0.017 s) is too soon, two (0.033 s) is enough, so
      // requests go out every other frame.
      if (f.done < perFlight_ && now - f.last >= kRequestGap) {
        *requests[k] = true;
        ++f.done;
        f.last = now;
      }
    }
  }

 private:
  static constexpr const char* kTags[2] = {"Player2", "Enemy2"};
  static constexpr double kRequestGap = 1.5 / 60;  // a served request takes a frame or so
  struct Flight {
    EntityId id;
    int done = 0;
    double last = -1.0;
  };
  Engine& engine_;
  int perFlight_;
  Flight flights_[2];
};

}  // namespace

LevelCost playLevel(const LevelRun& run) {
  constexpr double kFrame = 1.0 / 60;
  Engine engine(run.seed);
  Prefs prefs;  // in memory
  prefs.setInt(MenuManager::kLevelKey, int32_t(run.level));
  engine.setPrefs(std::move(prefs));
  registerContent(engine);
  // An unknown skill name falls back to the default skill.
  const tuning::AutoPlaySkill* skill = AutoPlayer::skillNamed(run.skill);
  AutoPlayer player(engine, run.seed, skill ? *skill : AutoPlayer::defaultSkill());
  Grower grower(engine, run.grow);
  engine.pointerStageHook = [&] {
    player.pointerStage();
    grower.pointerStage();
  };
  engine.setCostCounters(true);
  engine.startScene(kLevelScene);
  const auto& outcome = engine.state<LevelOutcome>();
  struct Frame {
    double seconds, library;
    bool operator<(const Frame& o) const { return seconds < o.seconds; }
  };
  std::vector<Frame> frames;
  LevelCost cost;
  double total = 0.0, library = 0.0;
  while (!outcome.decided && engine.time().time < run.capSeconds) {
    const double l0 = librarySeconds(engine);
    // Read after the library counters, and read again before them below, so gathering the counters
    // is not timed.
    const double t0 = threadSeconds();
    engine.frame(kFrame);
    const double t = threadSeconds() - t0;
    // A world made anew within the frame (a reload) starts its counters again.
    const double l = std::max(0.0, librarySeconds(engine) - l0);
    frames.push_back({t, l});
    total += t;
    library += l;
    if (engine.time().frame % 30 == 0) {
      cost.peakFighters = std::max(cost.peakFighters, fighterCount(engine.scene()));
    }
  }
  // Sorting moves each library part with its frame, so busiestLibraryMs belongs to the slowest
  // frame and need not be the largest library time.
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    cost.busiestMs = 1e3 * frames.back().seconds;
    cost.busiestLibraryMs = 1e3 * frames.back().library;
    // Integer division keeps the index below the size: 200 frames give index 198, the second
    // slowest.
    cost.p99Ms = 1e3 * frames[frames.size() * 99 / 100].seconds;
    cost.p50Ms = 1e3 * frames[frames.size() / 2].seconds;
  }
  cost.oursPct = total > 0.0 ? 100.0 * (total - library) / total : 0.0;
  cost.frames = frames.size();
  cost.decided = outcome.decided;
  return cost;
}

}  // namespace bb
