#pragma once
// Screen-space layout of the labels that stand over the world (board badges, crowd counts, effect
// shouts), redone every frame so they never pile up. Each label wants a box at its anchor; boxes
// are placed one by one in rank order (lower rank first, so the player's own counts and effects
// keep their places), each at the first spot that touches neither a placed label nor a fixed
// obstacle (the UI's buttons, bars and texts): where it wants to be, else a step up, aside or down,
// else the same a size smaller, else it is left out this frame. A label keeps last frame's spot
// while that still fits, so labels do not hop about as their neighbours move. Every spot is slid
// inside the screen's safe area first, so a label near an edge (or a long translation) reads whole.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace bb {

struct LabelBox {
  Vec2 centre{0.0f};  // where it wants to be, reference units
  Vec2 size{0.0f};    // full width and height at scale 1
  int rank = 0;       // lower is placed first
  uint64_t key = 0;   // the same label over frames (0: none)
};

struct LabelPlace {
  Vec2 offset{0.0f};  // from its wanted centre
  float scale = 1.0f;
  bool shown = true;
};

struct LabelRect {
  Vec2 min{0.0f}, max{0.0f};
  static LabelRect around(Vec2 centre, Vec2 size) { return {centre - 0.5f * size, centre + 0.5f * size}; }
  // How far two rectangles overlap: the shorter side of their intersection, 0 when apart.
  float overlap(const LabelRect& o) const;
};

class LabelLayout {
 public:
  // Places `boxes` (any count, any order) around the fixed `obstacles`, each inside `bounds` where
  // given (a box larger than the bounds is shrunk to fit); one place per box, in the boxes'
  // order. `gap` is kept between any two, reference units.
  std::vector<LabelPlace> place(std::span<const LabelBox> boxes, std::span<const LabelRect> obstacles,
                                std::optional<LabelRect> bounds = std::nullopt, float gap = 4.0f);

 private:
  std::unordered_map<uint64_t, int> last_;  // key -> the candidate it took last frame
};

}  // namespace bb
