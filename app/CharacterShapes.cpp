/*
 * Flattens a character's entity tree into a list of parts and mesh looks, and shares one such
 * shape among characters whose flattened values match. shapeOf walks the tree into a reused
 * scratch shape, turns its values into a byte key, and copies the scratch into the map only when
 * the key is new. posedAt then fills the shape's matrices for one pose frame on first use and
 * hands back the kept ones afterwards. Both work in member buffers, so calls on one
 * CharacterShapes must not overlap.
 */
#include "app/CharacterShapes.h"

#include "app/DrawMath.h"
#include "content/CharacterTuning.h"
#include "content/Looks.h"
#include "platform/Animator.h"
#include "platform/Effects.h"

namespace bb {

using draw::is;

namespace {

template <class T>
void appendBytes(std::string& key, const T& v) {
  // Callers pass fields one at a time, not whole structs, so padding bytes never enter the key.
  // Equality is by bits: 0.0 and -0.0 give different keys.
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

void CharacterShape::clear() {
  parts.clear();
  meshes.clear();
  marked.clear();
  drawnParts = 0;
  shareable = true;
  posed.clear();
}

bool CharacterShapes::flatten(CharacterShape& shape, std::vector<Entity*>& extras, Entity& e, int parent,
                              const looks::CrowdLook& look) {
  // Returning before the child loop drops the whole subtree, not just this entity.
  if (!e.activeSelf()) {
    return true;  // left out, as the walk leaves it
  }
  CharacterShape::Part p;
  p.parent = parent;
  p.bone = boneOf(e.name());
  p.caster = looks::castsShadow(e.tag());
  if (parent >= 0) {
    // The character's own transform is read live each frame: left out, so that characters of one
    // make share their shape wherever they stand.
    p.position = e.localPosition();
    p.rotation = e.localRotation();
    p.scale = e.localScale();
  }
  p.firstMesh = uint32_t(shape.meshes.size());
  for (const auto& c : e.components()) {
    // The root may carry an animator; one further down ends the walk, leaving the scratch shape
    // and extras half filled.
    if (parent >= 0 && is<Animator>(*c)) {
      return false;
    }
    if (is<ParticleEffect>(*c) || is<LineRenderer>(*c)) {
      p.extras = true;
    }
    if (!c->destroyPending() && is<MeshVisual>(*c)) {
      const auto& mv = static_cast<const MeshVisual&>(*c);
      // Only meshes in exactly the player's limb colour are recoloured; a negative reward index
      // leaves them as they are.
      const bool limb = look.colour >= 0 && mv.color == tuning::kPlayerLimb;
      shape.meshes.push_back(
          {draw::meshOf(mv.mesh), limb ? looks::rewardLook(look.colour).colour : mv.color, mv.size, mv.offset});
    }
  }
  // Hat pieces go in before meshCount is taken, so they belong to the head: with 5 meshes so far,
  // one of its own and 2 hat pieces, it gets firstMesh 5 and meshCount 3.
  if (look.hat >= 0 && p.bone.bone == Bone::Head) {
    const tuning::RewardLook& hat = looks::rewardLook(look.hat);
    for (int k = 0; k < hat.hatPieces; ++k) {
      const tuning::HatPiece& h = hat.hat[size_t(k)];
      shape.meshes.push_back({draw::meshOf(h.mesh), h.colour, h.size, h.offset});
    }
  }
  if (p.extras) {
    extras.push_back(&e);
  }
  p.meshCount = uint32_t(shape.meshes.size()) - p.firstMesh;
  // Pushed before its children, so a parent's index is lower than theirs; posedAt relies on this.
  shape.parts.push_back(p);
  const int self = int(shape.parts.size()) - 1;
  for (Entity* child : e.children()) {
    if (!flatten(shape, extras, *child, self, look)) {
      return false;
    }
  }
  return true;
}

CharacterShape* CharacterShapes::shapeOf(Entity& root, std::vector<Entity*>& extras, const looks::CrowdLook& look) {
  CharacterShape& s = scratch_;
  s.clear();
  extras.clear();
  if (!flatten(s, extras, root, -1, look)) {
    return nullptr;
  }
  std::string& key = key_;
  key.clear();
  // firstMesh is left out because it follows from the mesh counts before it.
  for (const CharacterShape::Part& p : s.parts) {
    appendBytes(key, p.parent);
    appendBytes(key, p.bone.bone);
    appendBytes(key, p.bone.side);
    appendBytes(key, p.caster);
    appendBytes(key, p.extras);
    appendBytes(key, p.position);
    appendBytes(key, p.rotation);
    appendBytes(key, p.scale);
    appendBytes(key, p.meshCount);
  }
  for (const CharacterShape::Look& l : s.meshes) {
    appendBytes(key, l.mesh);
    appendBytes(key, l.color);
    appendBytes(key, l.size);
    appendBytes(key, l.offset);
  }
  std::unique_ptr<CharacterShape>& slot = shapes_[key];
  if (!slot) {
    // The map owns the copy through a pointer, so its address survives rehashing until clear().
    slot = std::make_unique<CharacterShape>(s);
    for (uint32_t k = 0; k < slot->parts.size(); ++k) {
      const CharacterShape::Part& p = slot->parts[k];
      if (p.caster || p.extras) {
        slot->marked.push_back(k);
      }
      slot->drawnParts += p.meshCount ? 1 : 0;
      slot->shareable = slot->shareable && (p.bone.bone == Bone::None || PoseTable::slotOf(p.bone) >= 0);
    }
  }
  return slot.get();
}

// Needs a shape with at least one part and every bone in the pose table, as shareable tells;
// otherwise slotOf can give a negative index.
const Mat4* CharacterShapes::posedAt(CharacterShape& shape, const PoseTable::Frame& frame) {
  if (!shape.posed.empty() && !shape.posed[frame.index].empty()) {
    return shape.posed[frame.index].data();
  }
  const size_t entry = (shape.meshes.size() + shape.marked.size()) * sizeof(Mat4);
  const size_t index = shape.posed.empty() ? size_t(PoseTable::kFrames) * sizeof(std::vector<Mat4>) : 0;
  if (posedBytes_ + entry + index > budget_) {
    // Makes that share nothing (every character a make of its own) would keep a pose per character
    // and frame: start over rather than grow without end.
    for (auto& kv : shapes_) {
      kv.second->posed = {};
    }
    posedBytes_ = 0;
  }
  // Tested again because the reset above may have dropped this shape's own table.
  if (shape.posed.empty()) {
    shape.posed.resize(size_t(PoseTable::kFrames));
    posedBytes_ += size_t(PoseTable::kFrames) * sizeof(std::vector<Mat4>);
  }
  posedBytes_ += entry;
  std::vector<Mat4>& out = shape.posed[frame.index];
  // The parts relative to the first one, posed by this frame alone.
  parts_.resize(shape.parts.size());
  parts_[0] = Mat4(1.0f);
  for (size_t k = 1; k < shape.parts.size(); ++k) {
    const CharacterShape::Part& p = shape.parts[k];
    Vec3 lp = p.position;
    Quat lr = p.rotation;
    if (p.bone.bone != Bone::None) {
      const BonePose& a = frame.bones[PoseTable::slotOf(p.bone)];
      // The offset adds to the local position, while the rotation multiplies on the right, turning
      // the part about its own axes.
      lp += a.offset;
      lr = lr * a.rotation;
    }
    parts_[k] = parts_[size_t(p.parent)] * draw::trs(lp, lr, p.scale);
  }
  out.reserve(shape.meshes.size() + shape.marked.size());
  for (size_t k = 0; k < shape.parts.size(); ++k) {
    const CharacterShape::Part& p = shape.parts[k];
    for (uint32_t i = 0; i < p.meshCount; ++i) {
      const CharacterShape::Look& l = shape.meshes[p.firstMesh + i];
      out.push_back(draw::lookModel(parts_[k], l.size, l.offset));
    }
  }
  for (const uint32_t k : shape.marked) {
    out.push_back(parts_[k]);
  }
  return out.data();
}

}  // namespace bb
