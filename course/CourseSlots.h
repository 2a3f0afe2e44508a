#pragma once
// The course's slot table: the six board slots of both sides and everything that differs between
// them, written once as data. RandomTranbolin lays out and refills the slots from it, the boards and
// gates bind their force, slot parameter, refill flag, doubling request and side tags from it.
#include <array>
#include <cstdint>
#include <vector>

#include "flow/SharedState.h"
#include "platform/Math.h"

namespace bb {

class Behaviour;
class Entity;
class RandomTranbolin;
struct Template;

enum class Side { Player, Enemy };
// Table order: player left, middle, right, enemy left, middle, right (also the refill order).
enum class SlotId { PlayerLeft, PlayerMiddle, PlayerRight, EnemyLeft, EnemyMiddle, EnemyRight };
inline constexpr int kSlotCount = 6;

// What one side's boards and gates answer to, and the side's first trampoline.
struct CourseSide {
  Side side;
  const char* name;       // "player" / "enemy", for reports
  const char* launchTag;  // pushed only
  const char* flyingTag;  // pushed, and board effects and gates
  bool haptics;           // the side whose contacts give the heavy tap
  const Template* RandomTranbolin::*firstTemplate;
  EntityRef RandomTranbolin::*firstArea;
  std::vector<const Template*> RandomTranbolin::*templates;
  EntityRef RandomTranbolin::*parent;
};

struct CourseSlot {
  SlotId id;
  Side side;
  const char* slot;  // "left" / "middle" / "right"
  EntityRef RandomTranbolin::*position;
  int32_t RandomTranbolin::*index;
  std::vector<const Template*> RandomTranbolin::*templates;
  const char* board;  // board behaviour class
  Behaviour& (*addBoard)(Entity&);
  const char* gate;  // gate behaviour class, for boards tagged "2x"
  Behaviour& (*addGate)(Entity&);
  const char* parameter;  // bool animator parameter of the board: true while in service
  bool RandomTranbolinShared::*refill;
  EntityRef RandomTranbolin::*parent;
  Vec3 force;                      // the board's push, world axes, continuous
  bool& (*request)(SharedState&);  // the gate's doubling request
};

const std::array<CourseSlot, kSlotCount>& courseSlots();
const CourseSlot& courseSlot(SlotId id);
const CourseSide& courseSide(Side side);

}  // namespace bb
