#pragma once
// Characters flattened for drawing. A character's shape is its tree in walk order: each part's
// local transform (the character's own is read live every frame, so it is left out), bone and mesh
// looks. Characters of one make share a shape, keyed on every value that shapes the drawing, bit
// for bit. For each shared pose frame a shape keeps its looks posed relative to the character's own
// matrix, so characters of one make at one frame differ only by that matrix.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Pose.h"
#include "content/Looks.h"
#include "platform/Entity.h"
#include "platform/Services.h"
#include "platform/render/Types.h"

namespace bb {

class Engine;
class Scene;

struct CharacterShape {
  struct Part {
    int parent = -1;  // index into parts; -1 for the character itself
    BoneName bone;
    bool caster = false;  // a character tag: casts a blob shadow
    bool extras = false;  // carries particle effects or a line renderer
    Vec3 position{0.0f};
    Quat rotation = identityRotation();
    Vec3 scale{1.0f};
    uint32_t firstMesh = 0, meshCount = 0;
  };
  struct Look {
    render::Mesh mesh;
    Vec4 color;
    Vec3 size, offset;
  };
  std::vector<Part> parts;
  std::vector<Look> meshes;
  std::vector<uint32_t> marked;  // the parts that cast a shadow or carry extras, in walk order
  uint32_t drawnParts = 0;       // parts with a mesh
  bool shareable = true;         // every bone has a slot in the shared pose frames
  // By pose frame index, made on first use: every look's model, then every marked part's matrix,
  // relative to the character's own matrix.
  std::vector<std::vector<Mat4>> posed;
  void clear();
};

class CharacterShapes {
 public:
  static constexpr size_t kPosedBudget = size_t(64) << 20;
  explicit CharacterShapes(size_t posedBudget = kPosedBudget) : budget_(posedBudget) {}

  // The shape of the tree under `root` (inactive parts left out, as the walk leaves them), and in
  // `extras` the entities of its parts that carry effects or lines, in walk order. nullptr when a
  // part has an animator of its own: it may start a pose of its own at any frame.
  // `look`, for a character of the player's side, dresses it in the chosen rewards (a shape of its
  // own, shared by every character so dressed).
  CharacterShape* shapeOf(Entity& root, std::vector<Entity*>& extras, const looks::CrowdLook& look = {});
  // The shape's looks and marked parts posed by `frame` alone, relative to the character's matrix:
  // meshes.size() look models, then marked.size() part matrices. Valid until the next call.
  const Mat4* posedAt(CharacterShape& shape, const PoseTable::Frame& frame);
  size_t size() const { return shapes_.size(); }
  void clear() {
    shapes_.clear();
    posedBytes_ = 0;
  }
  // What the posed matrices kept take; past the budget they are all dropped and made again.
  size_t posedBytes() const { return posedBytes_; }

 private:
  static bool flatten(CharacterShape& shape, std::vector<Entity*>& extras, Entity& e, int parent,
                      const looks::CrowdLook& look);

  std::unordered_map<std::string, std::unique_ptr<CharacterShape>> shapes_;  // by their bytes
  CharacterShape scratch_;
  std::string key_;
  std::vector<Mat4> parts_;
  size_t budget_;
  size_t posedBytes_ = 0;
};

}  // namespace bb
