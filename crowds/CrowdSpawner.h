#pragma once
// The crowd spawner family: the six-step spawn sequence of one side and its crowd doubling. The
// player's CharacterSpawn and the enemy's EnemySpawn run this one implementation and bind what
// differs between them: their shared flags, the profile below and a few hooks (pacing, failure,
// counting).
//
// Every frame: the six steps are examined in order 1 to 6 in the same pass. Step k may run while its
// flag is false and the counter i equals k-1 (step 1 also needs StartGameBool of MenuManager); the
// class's pacing may hold it back. A firing step clones Chars[k-1] at CharsPosition[k-1], names it
// "Char<i>", makes steps 2 to 6 children of the first entity with the crowd tag, updates the
// indicator's "Bar" and sets its own flag. Then the doubling requests are served left, middle,
// right: i+1 clones at the side's 2x positions, children of the first entity with the flying tag.
//
// Missing content never indexes past an array's end and never repeats every frame:
// - a step whose template, spawn point or parent is missing does what it can (a clone made stays
//   where it was placed, unparented), does not raise i, and still marks itself done;
// - a doubling request waits while there is no flying character (nothing is cloned, the flag stays
//   up) and is served once one exists; a short or gappy 2x array gets clones only for the entries
//   that exist, and a missing doubling template serves the request with no clones;
// - the content is checked once when the spawner starts and what is missing is reported on stderr.
//
// Beside the rules' doubling it serves growth requests of multiplier gates (course/MultiplierGate.h)
// after the doubling: the flight becomes `factor` times itself, up to maxFlight characters, the
// clones standing in layers of a sunflower disc over the gate's board. Each doubling and growth is
// reported as a typed event (flow/EffectEvents.h).
#include <array>
#include <string>
#include <vector>

#include "flow/EffectEvents.h"
#include "flow/GameBehaviour.h"

namespace bb {

// A character that rides in a crowd: an active entity with a rigid body (a character's bones have none).
bool isCrowdCharacter(const Entity& e);
// The flight or pad crowd led by `leader`: itself and every character riding on it, nested or not.
int crowdOf(const Entity& leader);

// What a side's spawner binds: the tags and names it looks up and the order details of its steps.
struct SpawnerProfile {
  const char* owner;          // class name, for reports
  bool player;                // the player's side, else the enemy's
  const char* crowdTag;       // parent of the crowd members of steps 2 to 6
  const char* flyingTag;      // parent of the doubling clones
  const char* indicator;      // entity whose bool "Bar" is up while a sequence runs
  bool indicatorBeforeClone;  // step 1 raises "Bar" before its clone (else after naming it)
  bool rotateLikeFirstPoint;  // clones take CharsPosition[0]'s rotation (else identity)
  bool stepRaisesCounter;     // steps 1 to 5 raise i themselves (else a routine does it later)
};

class CrowdSpawner : public GameBehaviour {
 public:
  static constexpr int kSteps = 6;
  static constexpr const char* kBar = "Bar";

  // Editor-set, in declared order. Chars[n] and CharsPosition[n] belong to spawn step n+1; entry j
  // of a 2x array holds the j-th clone of a doubling at that gate.
  std::vector<const Template*> Chars;
  std::vector<EntityRef> CharsPosition;
  std::vector<EntityRef> Left2XPos;
  std::vector<EntityRef> Middle2XPos;
  std::vector<EntityRef> Right2XPos;
  // Growth by multiplier gates: the largest flight it makes, and where its clones stand over the
  // gate (the disc's spacing, characters per layer, the first layer's height and the step between).
  int32_t maxFlight = 120;
  float growthSpacing = 0.55f;
  int32_t growthLayer = 40;
  float growthHeight = 3.0f, growthLayerStep = 1.3f;

  // Every frame: the spawn steps, then the doubling.
  void onUpdate() override;

  const SpawnerProfile& profile() const { return profile_; }
  // A multiplier gate's request, served in the spawner's next frame; a board that already asked and
  // is still waiting, or that has grown a flight already, adds nothing.
  void requestGrowth(Entity& board, int32_t factor);

 protected:
  explicit CrowdSpawner(const SpawnerProfile& profile) : profile_(profile) {}

  // The class's shared flags.
  virtual SpawnStepFlags& stepFlags() = 0;
  virtual int32_t& counter() = 0;
  // The doubling requests in serving order: left, middle, right.
  virtual std::array<bool*, 3> requests() = 0;
  virtual const Template* doublingTemplate() const = 0;

  // Pacing: false while step `k`, otherwise allowed, must still wait (it may count down here).
  virtual bool paced(int /*k*/) { return true; }
  // Step 1 is due: true when the class carries on with a launch character that is already there
  // instead of cloning another (it then sets the counter and flags itself).
  virtual bool resumeWaiting() { return false; }
  // Step k fires: before its clone, after its clone was tried, once it is counted as done.
  virtual void stepStarting(int /*k*/) {}
  virtual void stepFailed(int /*k*/) {}
  virtual void stepDone(int /*k*/) {}

  // i = 0 and all six step flags false.
  void resetSequence();
  // Reports, once, what the content lacks (the caller adds its own fields' problems).
  void reportContent(std::vector<std::string> problems) const;

 private:
  void fireStep(int k);
  // The clone of step k, named and attached; false when an action could not be done.
  bool spawnStep(int k);
  void serveDoubling(bool& request, const std::vector<EntityRef>& points);
  // Waits, requests kept, while there is no flight to grow.
  void serveGrowth();
  void report(Effect effect, Entity& flyer, std::string kind, int added, int factor) const;

  struct Growth {
    EntityRef board;
    uint64_t boardSerial = 0;
    Vec3 at{0.0f};
    std::string kind;
    int32_t factor = 1;
  };
  std::vector<Growth> growth_;
  std::vector<uint64_t> grown_;  // serials of the gates that have grown a flight
  SpawnerProfile profile_;
};

}  // namespace bb
