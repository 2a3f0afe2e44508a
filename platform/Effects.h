#pragma once
// Visual components that the game drives and the windowed client draws: the line renderer, particle
// effects and mesh visuals. Headless, they only hold their state.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace bb {

class LineRenderer : public Component {
 public:
  std::string typeName() const override { return "LineRenderer"; }
  void setPositionCount(int n) { points_.resize(n > 0 ? size_t(n) : 0); }
  int positionCount() const { return int(points_.size()); }
  void setPositions(const std::vector<Vec3>& pts) {
    for (size_t k = 0; k < points_.size() && k < pts.size(); ++k) {
      points_[k] = pts[k];
    }
  }
  const std::vector<Vec3>& points() const { return points_; }
  Vec4 color{1.0f, 1.0f, 1.0f, 0.9f};
  float width = 0.15f;

 private:
  std::vector<Vec3> points_;
};

class ParticleEffect : public Component {
 public:
  explicit ParticleEffect(std::string kind, Vec4 color = Vec4(1.0f), bool playOnAwake = false)
      : kind(std::move(kind)), color(color), playing_(playOnAwake) {}
  std::string typeName() const override { return "ParticleEffect"; }
  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  std::string kind;  // "fire", "fireworks", "pinwheel", "confetti", "puff", "splash"
  Vec4 color;

 private:
  bool playing_;
};

enum class MeshKind { Box, Sphere, Capsule, Cylinder };

// A mesh drawn at the entity's world transform times a local offset.
class MeshVisual : public Component {
 public:
  MeshVisual(MeshKind mesh, Vec4 color, Vec3 size = Vec3(1.0f), Vec3 offset = Vec3(0.0f))
      : mesh(mesh), color(color), size(size), offset(offset) {}
  std::string typeName() const override { return "MeshVisual"; }
  // Fixed once made: drawing keeps a copy per character until its entity tree changes.
  const MeshKind mesh;
  const Vec4 color;
  const Vec3 size;    // full extents of the unit mesh
  const Vec3 offset;  // local offset of the mesh centre
  bool castsShadow = false;
};

// Many fixed meshes on one entity, each drawn as a MeshVisual of the same values would be, in order:
// scenery of hundreds of pieces then costs a scene load one component to make and to free, and a
// list made once is shared by every load.
struct MeshPiece {
  MeshKind mesh;
  Vec4 color;
  Vec3 size;
  Vec3 offset;
};
class MeshBatch final : public Component {
 public:
  explicit MeshBatch(std::shared_ptr<const std::vector<MeshPiece>> pieces) : pieces(std::move(pieces)) {
    serialSpan_ = this->pieces->size();
  }
  std::string typeName() const override { return "MeshBatch"; }
  const std::shared_ptr<const std::vector<MeshPiece>> pieces;  // never null
};

}  // namespace bb
