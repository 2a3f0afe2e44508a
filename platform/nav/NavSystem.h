#pragma once
// The navigation system: connects the scene's NavAgent components to one NavWorld per scene.
//
// When a scene is loaded the mesh is built from the static box colliders marked walkable. Each fixed
// step, before physics steps:
//   1. new NavAgent components become crowd agents (placed at their entity, feet found from the
//      entity's collider), but only the first agent of an entity: extra agents on one entity take
//      no slot of the crowd (they neither steer the body nor push the first one away through
//      avoidance) until the ones before them are gone; an agent the full crowd refuses tries again
//      at the next step;
//   2. enabled, speed and destination changes are applied; an agent takes part in the crowd only
//      while it is enabled and its entity is active;
//   3. agents' positions are synced from their entities, the crowd is updated by one fixed step;
//   4. each steering agent sets its entity's rigid body x/z velocity to the agent's velocity (y stays
//      with physics). A dynamic body whose agent has just been switched off gets its x/z velocity
//      zeroed once, unless game code set a velocity itself that frame: the agent's last velocity
//      would otherwise carry the body on, sliding, after game code told it to stop.
// Physics, added after this system, then applies those velocities in the same step.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Handle.h"
#include "platform/NavAgent.h"
#include "platform/SlotPool.h"
#include "platform/WorldSystem.h"
#include "platform/nav/NavWorld.h"

namespace bb {

class Engine;

// Contract:
// - Added with Engine::addSystem before PhysicsSystem (see content's registration).
// - The mesh comes from the walkable boxes present when the scene is loaded; in a world built
//   without a scene load (tests), on the first fixed step.
// - NavAgent::desiredVelocity() reads the velocity the crowd gave the agent in the last step.
class NavSystem final : public WorldSystem, public NavBackend {
 public:
  explicit NavSystem(Engine& engine, nav::WorldSettings world = {}, nav::BuildSettings build = {});
  ~NavSystem() override;

  void sceneLoaded() override;
  void sceneUnloading() override;
  void fixedStep() override;
  void detach(NavAgent& agent) override;

  // The world of the current scene (created on first use), and the last mesh build's result.
  nav::NavWorld& world();
  const nav::BuildResult& lastBuild() const { return lastBuild_; }
  // The crowd state of an agent of this system (Disabled for anything else).
  nav::AgentState state(const NavAgent& agent) const;

  // Thread CPU time over the system's life: its whole fixed steps, and the crowd updates in them.
  // Benchmarks set them beside the frame; they stay 0 unless Engine::costCounters() is on.
  struct Stats {
    double stepSeconds = 0.0;
    double crowdSeconds = 0.0;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct AgentRec {
    uint32_t generation = 1;
    bool live = false;
    NavAgent* agent = nullptr;  // valid until detach(NavAgent&)
    EntityId entity;
    nav::AgentId id;
    bool inCrowd = false;  // enabled in the world
    bool steered = false;  // set the body's velocity in the last step
  };

  void release();
  void ensureWorld();
  void buildMesh();
  void discover();
  void step();

  Engine& engine_;
  nav::WorldSettings worldSettings_;
  nav::BuildSettings buildSettings_;
  std::unique_ptr<nav::NavWorld> world_;
  bool built_ = false;
  nav::BuildResult lastBuild_;
  SlotPool<AgentRec> agents_;
  std::vector<NavAgent*> found_;  // discover()'s scratch, kept so that a step allocates nothing
  Stats stats_;
};

// Adds navigation and physics in the order the step needs: navigation sets velocities that
// physics applies in the same fixed step.
void addWorldSystems(Engine& engine);

}  // namespace bb
