#pragma once
// The state behind a NavWorld, shared by its sources: NavWorld.cpp answers the public calls,
// Crowd.cpp moves agents in and out of the crowd. Internal to the navigation library.
//
// Agents live in generation-checked slots. A slot sits in the crowd only while it is enabled and its
// last synced position was on the mesh, so the crowd's own index is reached through the slot and
// may change whenever an agent leaves and rejoins.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/SlotPool.h"
#include "platform/nav/NavDetail.h"
#include "platform/nav/NavWorld.h"

namespace bb::nav {

// Kinds of bad data, each reported once per world.
enum class Kind { BadPosition, BadDestination, BadParams, BadSpeed, BadDt, Full, Crowd, Count };

struct Slot {
  uint32_t generation = 1;
  bool live = false;
  bool enabled = true;
  bool placed = false;  // position came from a real (finite) sync or spawn
  int crowd = -1;       // index in the crowd, -1 while outside it
  AgentParams params;
  glm::vec3 position{0.0f};
  bool hasGoal = false;
  glm::vec3 goal{0.0f};   // the point asked for
  dtPolyRef goalRef = 0;  // where it lands on the mesh; 0 when there is no mesh near it
  glm::vec3 goalOnMesh{0.0f};
};

struct NavWorld::Impl {
  WorldSettings settings;
  SlotPool<Slot> slots;
  int capacity = 0;
  // Declared in build order so they are freed crowd first, then query, then mesh.
  MeshPtr mesh;
  QueryPtr query;
  CrowdPtr crowd;
  dtQueryFilter filter;
  float snapDistance = 0.0f;
  uint64_t meshDigest = 0;
  std::array<bool, static_cast<size_t>(Kind::Count)> reported{};

  void report(Kind kind, std::string_view message);

  // Agents per cell of a coarse grid over the crowd, summed from one corner, so that the agents in
  // any box take four look-ups (lookRanges).
  struct Density {
    float minX = 0.0f, minZ = 0.0f, cell = 1.0f;
    int nx = 0, nz = 0;
    std::vector<int> sums;  // (nx + 1) * (nz + 1)
    int within(float x0, float z0, float x1, float z1) const;
  };
  Density density;
  // Each agent's look range for this update: where its full range holds more agents than Detour
  // takes as candidates, a shorter one that holds about as many as it takes.
  void lookRanges();

  Slot* get(AgentId id) { return slots.get(id); }
  const Slot* get(AgentId id) const { return slots.get(id); }
  int live() const { return static_cast<int>(slots.liveCount()); }

  // Out-of-range parameters clamped (and reported).
  AgentParams sanitize(AgentParams p);
  static dtCrowdAgentParams crowdParams(const AgentParams& p);
  // A crowd of `size` agents over the mesh, with this world's avoidance; empty when Detour refuses.
  CrowdPtr makeCrowd(const dtNavMesh* navMesh, int size);

  // Feet on the mesh: the nearest polygon point `p` is within the snap distances.
  bool close(glm::vec3 feet, const float* p) const;
  // The mesh point under `feet` (into ref and out) when the feet are on the mesh.
  bool place(glm::vec3 feet, dtPolyRef& ref, float* out) const;
  static glm::vec3 feetOf(const Slot& s, glm::vec3 p) { return p - glm::vec3(0.0f, s.params.baseOffset, 0.0f); }

  // The slot's goal found on the mesh (goalRef, goalOnMesh); false when there is none near it.
  bool resolveGoal(Slot& s);
  static void holdStill(dtCrowd& c, int idx);
  void applyGoal(dtCrowd& c, const Slot& s);
  // The goal moved while the agent walks.
  void retarget(Slot& s);

  // Into crowd `c` at mesh point `pos` (s.crowd stays -1 when the crowd refuses), and out of it.
  void enter(dtCrowd& c, Slot& s, const float* pos);
  void leave(Slot& s);
  // Into the crowd when the slot is enabled, placed and on the mesh.
  void tryEnter(Slot& s);
  // Room for `needed` agents; a bigger crowd takes the members over.
  bool reserve(int needed);
};

}  // namespace bb::nav
