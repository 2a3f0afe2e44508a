#pragma once
// Blob shadows for the drawing: every character drawn this frame casts one straight down on the
// highest static top under its feet (the top of a box or a disc that faces up and is wide enough to
// stand on), weaker and wider the higher it is above it, none from this far up.
#include <vector>

#include "platform/Math.h"
#include "platform/render/Types.h"

namespace bb {

class GroundShadows {
 public:
  void clear();
  // A static unit box (or disc, when round) drawn at `model`: ground when its top can be stood on.
  void offerGround(const Mat4& model, bool round);
  // Whether a box or disc at `model` is ground offerGround keeps: level enough and wide enough.
  static bool isGround(const Mat4& model);
  // A character drawn at m (its centre; its soles half its height below).
  void addCaster(const Mat4& m);
  // The shadows of this frame's casters on this frame's ground, in the casters' order.
  void resolve(std::vector<render::Shadow>& out) const;

 private:
  struct Caster {
    Vec3 position;
    float feet;   // height of the soles
    float width;  // world scale across
  };
  struct Ground {
    Mat4 toLocal;
    float top;
    bool round;   // a disc: the footprint is the inscribed ellipse
    Vec2 lo, hi;  // xz bounds
  };
  std::vector<Caster> casters_;
  std::vector<Ground> ground_;
};

}  // namespace bb
