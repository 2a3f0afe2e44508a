#pragma once
// Navigation for one scene: a navigation mesh built from walkable boxes, and a crowd of agents
// steered over it.
//
// The mesh is built once when the scene starts (the boxes' triangles are voxelised, the walkable
// voxels eroded by the agent radius, split into regions and traced into one tile of convex
// polygons). The agents are steered by a DetourCrowd: a path corridor per agent, a velocity chosen
// by sampling around the desired one against the neighbours and the mesh edges, and an
// acceleration limit.
//
// Physics, not the crowd, owns where an agent is. Each frame the engine feeds every body's position
// back with syncPosition(), calls update(dt) once and copies velocity() into the body's horizontal
// velocity. An agent that is disabled, or whose position is not on the mesh (still falling onto the
// ring, knocked off it, in the air), is held outside the crowd: it is neither steered nor an
// obstacle to others, and it rejoins the crowd on the first sync that finds it on the mesh.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifndef GLM_FORCE_SILENT_WARNINGS
#define GLM_FORCE_SILENT_WARNINGS
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Id.h"

namespace bb::nav {

// A static box whose upward faces can be walked on, in world units.
struct WalkableBox {
  glm::vec3 center{0.0f};
  glm::vec3 halfExtents{0.5f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// How the mesh is voxelised. The defaults suit a ring of about 14 x 14 units (a 140 x 140 grid,
// built in a few milliseconds).
struct BuildSettings {
  float cellSize = 0.1f;     // horizontal voxel size
  float cellHeight = 0.05f;  // vertical voxel size
  float agentRadius = 0.3f;  // the mesh keeps this far from its edges, so agent centres fit
  float agentHeight = 1.0f;  // clearance needed above a walkable surface
  float agentMaxClimb = 0.3f;
  float maxSlopeDegrees = 45.0f;
  // A scene larger than this many cells is built with a coarser cell size instead (reported in the
  // result's message), so a stray huge box cannot stall the scene start.
  int maxGridCells = 1024 * 1024;
};

struct BuildResult {
  bool ok = false;
  std::string message;  // why it failed, or notes on a success ("" when there is nothing to say)
  int polygons = 0;
  float cellSize = 0.0f;  // the cell size actually used
  double milliseconds = 0.0;
  // The mesh came from the process's kept tile of the very same boxes and settings (built once per
  // process per input; see MeshBuild.cpp), not from a new voxelisation.
  bool reused = false;
};

enum class Avoidance {
  Low,     // 11 velocity samples per agent and update
  Medium,  // 22
  Good,    // 45
  High,    // 66
};

struct WorldSettings {
  // The crowd starts with room for this many agents and doubles as agents are added, up to
  // maxAgents (at most kCrowdLimit). Adding past maxAgents is reported and refused.
  int initialCapacity = 256;
  int maxAgents = 8192;
  // Larger agent radii are clamped to this (and reported). It also sizes the crowd's neighbour
  // grid (cells of 3 x this), so keep it near the real agents' radius: each agent sees at most 32
  // candidates from the grid, and cells much larger than the agents hide near neighbours.
  float maxAgentRadius = 0.5f;
  // A synced position counts as on the mesh when its feet are within snapHeight above or below the
  // mesh and within the build's agentRadius plus two cells of it horizontally.
  float snapHeight = 0.5f;
  // setDestination looks this far (half extents) around the given point for the mesh.
  glm::vec3 destinationSearch{4.0f, 20.0f, 4.0f};
  Avoidance avoidance = Avoidance::Medium;
  // Where bad data is reported (each kind once per world). Defaults to stderr.
  std::function<void(std::string_view)> report;
};

// The crowd's neighbour grid indexes its items in 16 bits, four per agent.
inline constexpr int kCrowdLimit = 16383;

struct AgentParams {
  float radius = 0.3f;
  float height = 1.0f;
  float maxSpeed = 8.0f;
  float maxAcceleration = 40.0f;
  // Height of the synced point (say the body's centre) above the agent's feet.
  float baseOffset = 0.0f;
  // Extra push away from neighbours within 8 radii; 0 leaves spacing to avoidance alone, so
  // fighters can close in on each other.
  float separation = 0.0f;
};

// A value handle to an agent (see platform/Id.h). A removed agent's handle reads as dead even
// after its slot is reused; a call through it does nothing.
struct AgentTag;
using AgentId = Id<AgentTag>;

enum class AgentState {
  Disabled,  // switched off (or a dead handle): not in the crowd, not moving
  OffMesh,   // enabled, but its last synced position was not on the mesh: not steered
  Steering,  // in the crowd: velocity() is what its body should move at
};

// The process's kept tiles (see BuildResult::reused) as the bytes of a file, and back: a mesh baked ahead (the
// page ships its rings' meshes so that a phone's first level need not build one) is then reused
// as if this process had built it, for exactly the same inputs. keepTiles keeps nothing and says why
// when the bytes are not such a file.
std::vector<unsigned char> keptTiles();
bool keepTiles(std::span<const unsigned char> bytes, std::string& error);

// Navigation of one scene. Not thread-safe; everything happens on the main thread.
//
// Contract with the engine, once per frame: syncPosition() for every agent whose body moved, then
// update(dt) once, then for every agent in state Steering set its body's horizontal velocity to
// velocity(). Agents in other states leave their bodies alone (a falling character keeps its own
// momentum). setDestination/setMaxSpeed/setEnabled may be called at any time, typically from
// behaviours' onUpdate. No call throws; bad input is reported and replaced by a safe default.
class NavWorld {
 public:
  explicit NavWorld(WorldSettings settings = {});
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // ---- mesh
  // Builds the mesh from the walkable boxes, replacing the current one. Agents already added are
  // placed on the new mesh from their last synced positions. On failure the current mesh (if any)
  // stays and the result says why. Bad boxes (non-finite, not positive in x and z) are skipped and
  // noted in the message.
  BuildResult build(std::span<const WalkableBox> boxes, const BuildSettings& settings = {});
  bool hasMesh() const;
  // A digest of the current mesh's tile data (0 without a mesh): equal digests, same mesh.
  uint64_t meshDigest() const;
  // The mesh point nearest to `point` within `halfExtents` of it, if there is one.
  std::optional<glm::vec3> nearestOnMesh(glm::vec3 point, glm::vec3 halfExtents) const;

  // ---- agents
  // Adds an agent at `position` (in the synced convention, see AgentParams::baseOffset). It joins
  // the crowd at once when the position is on the mesh. Returns an empty id (and reports it) when
  // the world already holds WorldSettings::maxAgents agents.
  AgentId addAgent(glm::vec3 position, const AgentParams& params = {});
  void removeAgent(AgentId id);
  bool isAlive(AgentId id) const;

  // A disabled agent leaves the crowd: it does not move, steer or stand in anyone's way. Its speed,
  // destination and position are kept, so enabling it again carries on where it was synced.
  void setEnabled(AgentId id, bool enabled);
  bool isEnabled(AgentId id) const;

  void setMaxSpeed(AgentId id, float speed);  // negative or non-finite speeds read as 0
  float maxSpeed(AgentId id) const;

  // Steers towards the mesh point nearest to `destination` (searched within
  // WorldSettings::destinationSearch). Returns false when there is no mesh near it; the agent then
  // holds its position. Before any mesh is built it returns false too, but the destination is kept
  // and used once a mesh exists. Calling it every frame with a moving point is cheap: a point the
  // end of the current path can slide to over the mesh needs no new plan.
  bool setDestination(AgentId id, glm::vec3 destination);
  // Stops steering towards anything: the agent slows to a halt (it still sidesteps others).
  void clearDestination(AgentId id);

  // The body moved the agent. Small moves slide the agent over the mesh; a jump to elsewhere on the
  // mesh places it there and re-plans; a position off the mesh takes it out of the crowd until a
  // later sync finds it on the mesh again. Non-finite positions are reported and ignored.
  void syncPosition(AgentId id, glm::vec3 position);

  AgentState state(AgentId id) const;
  // While steering: the crowd's position (moved by the last update) with baseOffset added back;
  // otherwise the last synced position.
  glm::vec3 position(AgentId id) const;
  // The velocity the agent moves at after avoidance and acceleration; zero unless steering.
  glm::vec3 velocity(AgentId id) const;
  // The velocity along its path before avoidance; zero unless steering.
  glm::vec3 desiredVelocity(AgentId id) const;

  // ---- frame
  // One crowd update: path requests, neighbours, steering, avoidance, integration. dt <= 0 (a
  // paused game) does nothing; a non-finite dt is reported and skipped.
  void update(float dt);

  int agentCount() const;     // live agents, whatever their state
  int crowdCapacity() const;  // agents the crowd has room for before it next grows

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bb::nav
