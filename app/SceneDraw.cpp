#include "app/SceneDraw.h"

#include <algorithm>
#include <cmath>

#include "content/CharacterTuning.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"
#include "platform/UI.h"

namespace bb {

namespace {

constexpr float kBlendSeconds = 0.15f;  // cross-fade between clips
// Static boxes narrower than this are rails and signs, not ground a shadow can fall on.
constexpr float kGroundMinSide = 0.8f;
constexpr float kShadowFadeHeight = 10.0f;  // a character this far above the ground casts no shadow
constexpr float kArcDotPixels = 11.0f;

// Exact class of a component, by the key it was added with: a field of the component itself, so
// the walk reads no type information through its vtable.
template <class T>
bool is(const Component& c) {
  return c.typeKey() == typeKey<T>();
}

// Translate-rotate-scale as one matrix, the engine's Entity::localToWorld composition.
Mat4 trs(Vec3 t, Quat r, Vec3 s) {
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t, 1.0f);
  return m;
}

// The model of a look on a part at m: m x translate(offset) x scale(size).
Mat4 lookModel(const Mat4& m, Vec3 size, Vec3 offset) {
  Mat4 model;
  model[0] = m[0] * size.x;
  model[1] = m[1] * size.y;
  model[2] = m[2] * size.z;
  model[3] = m * Vec4(offset, 1.0f);
  return model;
}

render::Mesh meshOf(MeshKind k) {
  switch (k) {
    case MeshKind::Box:
      return render::Mesh::Box;
    case MeshKind::Sphere:
      return render::Mesh::Sphere;
    case MeshKind::Capsule:
      return render::Mesh::Capsule;
    case MeshKind::Cylinder:
      return render::Mesh::Cylinder;
  }
  return render::Mesh::Box;
}

float seedOf(uint64_t serial) {
  uint64_t z = serial * 0x9E3779B97F4A7C15ull;
  z ^= z >> 29;
  return float(z % 1000u) / 1000.0f;
}

render::EmitterSettings settingsFor(const ParticleEffect& p, render::Diagnostics& diag) {
  using namespace render::effects;
  const Vec4 c = p.color;
  if (p.kind == "fire") {
    return handFire();
  }
  if (p.kind == "fireworks") {
    return fireworks();
  }
  if (p.kind == "pinwheel") {
    return pinwheel();
  }
  if (p.kind == "confetti") {
    return confetti();
  }
  if (p.kind == "puff") {
    return deathPuff(c);
  }
  if (p.kind == "splash") {
    render::EmitterSettings s = splash();
    s.startColor = Vec4(glm::mix(Vec3(c), Vec3(1.0f), 0.25f), 0.95f);
    s.endColor = Vec4(glm::mix(Vec3(c), Vec3(1.0f), 0.6f), 0.0f);
    return s;
  }
  // An unknown kind still shows something where the game expects an effect.
  diag.report("effect-kind", "a particle effect of kind '" + p.kind + "' has no look; a puff is shown");
  return deathPuff(c);
}

// Buttons stay bright whatever colour they are given: a dark one is lifted towards the UI's blue.
Vec4 buttonColour(Vec4 c) {
  constexpr Vec3 kBright{0.3f, 0.62f, 1.0f};
  const float luma = glm::dot(Vec3(c), Vec3(0.299f, 0.587f, 0.114f));
  if (luma >= 0.35f) {
    return Vec4(Vec3(c), 1.0f);
  }
  return Vec4(glm::mix(Vec3(c), kBright, 0.85f + 0.15f * std::clamp((0.35f - luma) / 0.35f, 0.0f, 1.0f)), 1.0f);
}

}  // namespace

// ---------------------------------------------------------------- frame lists

void SceneFrame::clear() {
  hasCamera = false;
  instances.clear();
  shadows.clear();
  lines.clear();
}

bool isCharacterTag(std::string_view tag) {
  return tag == "Player" || tag == "Player2" || tag == "PlayerFighter" || tag == "Enemy" || tag == "Enemy2" ||
         tag == "EnemyFighter";
}

struct PoseContext {
  PoseInput now, from;
  float weight = 1.0f;                         // of `now` against `from`
  const PoseTable::Frame* nowFrame = nullptr;  // the shared poses at `now` and `from`
  const PoseTable::Frame* fromFrame = nullptr;
  // The character's bones as decoded last frame, in walk order, so that names are parsed once.
  std::vector<std::pair<uint64_t, BoneName>>* bones = nullptr;
  mutable size_t next = 0;
};

struct SceneDraw::Walk {
  Engine& engine;
  SceneFrame& out;
  struct Caster {
    Vec3 position;
    float feet;   // height of the soles
    float width;  // world scale across
  };
  std::vector<Caster> casters;
  // A character drawn at m: its soles half its height below the centre.
  void addCaster(const Mat4& m) {
    const Vec3 at(m[3]);
    casters.push_back({at, at.y - 0.5f * tuning::kCharacterHeight * glm::length(Vec3(m[1])), glm::length(Vec3(m[0]))});
  }
  struct Ground {
    Mat4 toLocal;
    float top;
    bool round;   // a disc: the footprint is the inscribed ellipse
    Vec2 lo, hi;  // xz bounds
  };
  std::vector<Ground> ground;
  int drawn = 0;
};

SceneDraw::SceneDraw(bool sharePoses) : sharePoses_(sharePoses) {}

namespace {

// An instance at m x translate(offset) x scale(size), without a full matrix product.
const render::Instance& pushMesh(SceneFrame& out, render::Mesh mesh, Vec4 color, Vec3 size, Vec3 offset,
                                 const Mat4& m) {
  out.instances.push_back({mesh, lookModel(m, size, offset), color});
  return out.instances.back();
}

// The arc shows only while its own character is held: a press that missed it, or one let go, must
// not leave an arc behind (however the launcher's points were last left).
void pushArc(Engine& engine, SceneFrame& out, const Entity& e, const LineRenderer& lr) {
  if (lr.positionCount() < 2 || engine.pointerTarget() != &e) {
    return;
  }
  SceneLine line;
  line.points = lr.points();
  line.style.color = lr.color;
  line.style.width = lr.width;
  line.style.dotted = true;
  line.style.spacing = std::max(0.05f, lr.width * 1.8f);
  out.lines.push_back(std::move(line));
}

// A bone's local position and rotation with the character's pose at this frame added.
void applyPose(const PoseContext& pose, BoneName bone, Vec3& lp, Quat& lr) {
  if (bone.bone == Bone::None) {
    return;
  }
  const int slot = PoseTable::slotOf(bone);
  const BonePose a = slot >= 0 ? pose.nowFrame->bones[slot] : poseBone(bone, pose.now);
  if (pose.weight < 1.0f) {
    const BonePose b = slot >= 0 ? pose.fromFrame->bones[slot] : poseBone(bone, pose.from);
    lp += glm::mix(b.offset, a.offset, pose.weight);
    lr = lr * glm::slerp(b.rotation, a.rotation, pose.weight);
  } else {
    lp += a.offset;
    lr = lr * a.rotation;
  }
}

}  // namespace

bool SceneDraw::flatten(Shape& shape, std::vector<Entity*>& extras, Entity& e, int parent) {
  if (!e.activeSelf()) {
    return true;  // left out, as the walk leaves it
  }
  Shape::Part p;
  p.parent = parent;
  p.bone = boneOf(e.name());
  p.caster = isCharacterTag(e.tag());
  if (parent >= 0) {
    // The character's own transform is read live each frame: left out, so that characters of one
    // make share their shape wherever they stand.
    p.position = e.localPosition();
    p.rotation = e.localRotation();
    p.scale = e.localScale();
  }
  p.firstMesh = uint32_t(shape.meshes.size());
  for (const auto& c : e.components()) {
    // A part's own animator may start a pose of its own at any frame: such trees take the walk.
    if (parent >= 0 && is<Animator>(*c)) {
      return false;
    }
    if (is<ParticleEffect>(*c) || is<LineRenderer>(*c)) {
      p.extras = true;
    }
    if (!c->destroyPending() && is<MeshVisual>(*c)) {
      const auto& mv = static_cast<const MeshVisual&>(*c);
      shape.meshes.push_back({meshOf(mv.mesh), mv.color, mv.size, mv.offset});
    }
  }
  if (p.extras) {
    extras.push_back(&e);
  }
  p.meshCount = uint32_t(shape.meshes.size()) - p.firstMesh;
  shape.parts.push_back(p);
  const int self = int(shape.parts.size()) - 1;
  for (Entity* child : e.children()) {
    if (!flatten(shape, extras, *child, self)) {
      return false;
    }
  }
  return true;
}

namespace {

template <class T>
void appendBytes(std::string& key, const T& v) {
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

SceneDraw::Shape* SceneDraw::shapeOf(CharacterMemory& mem, Entity& e) {
  Shape& s = shapeScratch_;
  s.clear();
  mem.extras.clear();
  if (!flatten(s, mem.extras, e, -1)) {
    return nullptr;
  }
  // Characters of one make share a shape; the key is every value that shapes the drawing, bit for bit.
  std::string& key = shapeKey_;
  key.clear();
  for (const Shape::Part& p : s.parts) {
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
  for (const Shape::Look& l : s.meshes) {
    appendBytes(key, l.mesh);
    appendBytes(key, l.color);
    appendBytes(key, l.size);
    appendBytes(key, l.offset);
  }
  std::unique_ptr<Shape>& slot = shapes_[key];
  if (!slot) {
    slot = std::make_unique<Shape>(s);
    for (uint32_t k = 0; k < slot->parts.size(); ++k) {
      const Shape::Part& p = slot->parts[k];
      if (p.caster || p.extras) {
        slot->marked.push_back(k);
      }
      slot->drawnParts += p.meshCount ? 1 : 0;
      slot->shareable = slot->shareable && (p.bone.bone == Bone::None || PoseTable::slotOf(p.bone) >= 0);
    }
  }
  return slot.get();
}

namespace {

// a x b for affine matrices (bottom row 0 0 0 1), leaving out the products with its zeros.
Mat4 affineTimes(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 3; ++c) {
    r[c] = a[0] * b[c].x + a[1] * b[c].y + a[2] * b[c].z;
  }
  r[3] = a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3];
  return r;
}

}  // namespace

const Mat4* SceneDraw::posedAt(Shape& shape, const PoseTable::Frame& frame) {
  if (shape.posed.empty()) {
    shape.posed.resize(size_t(PoseTable::kFrames));
  }
  std::vector<Mat4>& out = shape.posed[frame.index];
  if (!out.empty()) {
    return out.data();
  }
  // The parts relative to the first one, posed by this frame alone.
  partMatrices_.resize(shape.parts.size());
  partMatrices_[0] = Mat4(1.0f);
  for (size_t k = 1; k < shape.parts.size(); ++k) {
    const Shape::Part& p = shape.parts[k];
    Vec3 lp = p.position;
    Quat lr = p.rotation;
    if (p.bone.bone != Bone::None) {
      const BonePose& a = frame.bones[PoseTable::slotOf(p.bone)];
      lp += a.offset;
      lr = lr * a.rotation;
    }
    partMatrices_[k] = partMatrices_[size_t(p.parent)] * trs(lp, lr, p.scale);
  }
  out.reserve(shape.meshes.size() + shape.marked.size());
  for (size_t k = 0; k < shape.parts.size(); ++k) {
    const Shape::Part& p = shape.parts[k];
    for (uint32_t i = 0; i < p.meshCount; ++i) {
      const Shape::Look& l = shape.meshes[p.firstMesh + i];
      out.push_back(lookModel(partMatrices_[k], l.size, l.offset));
    }
  }
  for (const uint32_t k : shape.marked) {
    out.push_back(partMatrices_[k]);
  }
  return out.data();
}

void SceneDraw::visitShared(Walk& w, Entity& root, const Mat4& parent, const PoseContext& pose,
                            const CharacterMemory& mem) {
  Shape& shape = *mem.shape;
  Vec3 lp = root.localPosition();
  Quat lr = root.localRotation();
  applyPose(pose, shape.parts[0].bone, lp, lr);
  const Mat4 m0 = parent * trs(lp, lr, root.localScale());
  const Mat4* rel = posedAt(shape, *pose.nowFrame);
  for (const Shape::Look& l : shape.meshes) {
    w.out.instances.push_back({l.mesh, affineTimes(m0, *rel++), l.color});
  }
  w.drawn += int(shape.drawnParts);
  size_t nextExtra = 0;
  for (const uint32_t k : shape.marked) {
    const Mat4 m = k == 0 ? m0 : affineTimes(m0, *rel);
    ++rel;
    const Shape::Part& p = shape.parts[k];
    if (p.extras) {
      extras(w, *mem.extras[nextExtra++], m);
    }
    if (p.caster) {
      w.addCaster(m);
    }
  }
}

void SceneDraw::extras(Walk& w, Entity& e, const Mat4& m) {
  for (const auto& c : e.components()) {
    if (!c->destroyPending() && is<LineRenderer>(*c)) {
      pushArc(w.engine, w.out, e, static_cast<const LineRenderer&>(*c));
    }
  }
  updateEffects(w, e, m);
}

void SceneDraw::visitFlat(Walk& w, Entity& root, const Mat4& parent, const PoseContext& pose,
                          const CharacterMemory& mem) {
  if (sharePoses_ && mem.shape->shareable && pose.weight >= 1.0f) {
    visitShared(w, root, parent, pose, mem);
    return;
  }
  const Shape& shape = *mem.shape;
  partMatrices_.resize(shape.parts.size());
  size_t nextExtra = 0;
  for (size_t k = 0; k < shape.parts.size(); ++k) {
    const Shape::Part& p = shape.parts[k];
    Vec3 lp = k == 0 ? root.localPosition() : p.position;
    Quat lr = k == 0 ? root.localRotation() : p.rotation;
    applyPose(pose, p.bone, lp, lr);
    const Mat4 m =
        (p.parent < 0 ? parent : partMatrices_[size_t(p.parent)]) * trs(lp, lr, k == 0 ? root.localScale() : p.scale);
    partMatrices_[k] = m;
    for (uint32_t i = 0; i < p.meshCount; ++i) {
      const Shape::Look& l = shape.meshes[p.firstMesh + i];
      pushMesh(w.out, l.mesh, l.color, l.size, l.offset, m);
    }
    if (p.meshCount) {
      ++w.drawn;
    }
    if (p.extras) {
      extras(w, *mem.extras[nextExtra++], m);
    }
    if (p.caster) {
      w.addCaster(m);
    }
  }
}

void SceneDraw::updateEffects(Walk&, Entity& e, const Mat4& m) {
  for (const auto& c : e.components()) {
    if (!is<ParticleEffect>(*c) || c->destroyPending()) {
      continue;
    }
    const auto& pe = static_cast<const ParticleEffect&>(*c);
    EmitterMemory& mem = emitters_[pe.serial()];
    mem.seen = frame_;
    const Vec3 at(m[3]);
    if (pe.isPlaying()) {
      if (!mem.playing) {
        mem.id = particles_.play(settingsFor(pe, particles_.diagnostics()), at);
        mem.playing = true;
      } else {
        particles_.setPosition(mem.id, at);
      }
    } else if (mem.playing) {
      particles_.stop(mem.id);
      mem.playing = false;
    }
  }
}

void SceneDraw::visit(Walk& w, Entity& e, const Mat4& parent, const PoseContext* pose, bool onBody) {
  if (!e.activeSelf()) {
    return;
  }
  Animator* anim = nullptr;
  bool hasBody = false;
  for (const auto& c : e.components()) {
    if (is<Animator>(*c)) {
      anim = static_cast<Animator*>(c.get());
    } else if (is<RigidBody>(*c)) {
      hasBody = true;
    }
  }
  onBody = onBody || hasBody;

  // A humanoid clip starts a pose context for the bones below.
  PoseContext own;
  if (anim) {
    const PoseClip clip = clipOf(*anim);
    if (clip != PoseClip::None) {
      CharacterMemory& mem = characters_[e.serial()];
      const float t = anim->clipTime(), len = anim->currentClip()->length;
      if (mem.clip != clip) {
        if (mem.clip != PoseClip::None) {
          mem.fromClip = mem.clip;
          mem.fromTime = mem.time;
          mem.fromLength = mem.length;
          mem.blend = 0.0f;
        }
        mem.clip = clip;
      }
      mem.time = t;
      mem.length = len;
      mem.blend = std::min(1.0f, mem.blend + dt_ / kBlendSeconds);
      mem.seen = frame_;
      const float seed = seedOf(e.serial());
      own.now = PoseInput{clip, t, len, seed};
      own.from = PoseInput{mem.fromClip == PoseClip::None ? clip : mem.fromClip, mem.fromTime, mem.fromLength, seed};
      own.weight = mem.fromClip == PoseClip::None ? 1.0f : smooth(0.0f, 1.0f, mem.blend);
      own.bones = &mem.bones;
      own.nowFrame = &poses_.at(own.now);
      own.fromFrame = own.weight < 1.0f ? &poses_.at(own.from) : own.nowFrame;
      pose = &own;
      if (onBody) {
        const uint64_t stamp = e.scene().layoutStamp();
        if (mem.layout != stamp) {
          mem.shape = shapeOf(mem, e);
          mem.layout = stamp;
        }
        if (mem.shape) {
          visitFlat(w, e, parent, own, mem);
          return;
        }
      }
    }
  }

  Vec3 lp = e.localPosition();
  Quat lr = e.localRotation();
  if (pose) {
    BoneName bone;
    const size_t k = pose->next++;
    if (k < pose->bones->size() && (*pose->bones)[k].first == e.serial()) {
      bone = (*pose->bones)[k].second;
    } else {
      bone = boneOf(e.name());
      if (k < pose->bones->size()) {
        (*pose->bones)[k] = {e.serial(), bone};
      } else {
        pose->bones->push_back({e.serial(), bone});
      }
    }
    applyPose(*pose, bone, lp, lr);
  }
  const Mat4 m = parent * trs(lp, lr, e.localScale());

  bool drewMesh = false;
  for (const auto& c : e.components()) {
    if (c->destroyPending()) {
      continue;
    }
    if (is<MeshVisual>(*c)) {
      const auto& mv = static_cast<const MeshVisual&>(*c);
      const Mat4 model = pushMesh(w.out, meshOf(mv.mesh), mv.color, mv.size, mv.offset, m).model;
      drewMesh = true;
      if (!onBody && (mv.mesh == MeshKind::Box || mv.mesh == MeshKind::Cylinder)) {
        // Static boxes and discs are the ground the characters' shadows fall on.
        const Vec3 up = glm::normalize(Vec3(model[1]));
        const float sx = glm::length(Vec3(model[0])), sz = glm::length(Vec3(model[2]));
        if (up.y > 0.95f && std::min(sx, sz) >= kGroundMinSide) {
          Walk::Ground g;
          g.round = mv.mesh == MeshKind::Cylinder;
          g.toLocal = glm::inverse(model);
          g.top = (model * Vec4(0.0f, 0.5f, 0.0f, 1.0f)).y;
          g.lo = Vec2(1e9f);
          g.hi = Vec2(-1e9f);
          for (const float x : {-0.5f, 0.5f}) {
            for (const float z : {-0.5f, 0.5f}) {
              const Vec4 p = model * Vec4(x, 0.5f, z, 1.0f);
              g.lo = glm::min(g.lo, Vec2(p.x, p.z));
              g.hi = glm::max(g.hi, Vec2(p.x, p.z));
            }
          }
          w.ground.push_back(g);
        }
      }
    } else if (is<LineRenderer>(*c)) {
      pushArc(w.engine, w.out, e, static_cast<const LineRenderer&>(*c));
    }
  }
  if (drewMesh) {
    ++w.drawn;
  }
  updateEffects(w, e, m);
  if (isCharacterTag(e.tag())) {
    w.addCaster(m);
  }
  for (Entity* child : e.children()) {
    visit(w, *child, m, pose, onBody);
  }
}

void SceneDraw::groundShadows(Walk& w) {
  for (const Walk::Caster& c : w.casters) {
    float best = -1e9f;
    for (const Walk::Ground& g : w.ground) {
      if (c.position.x < g.lo.x || c.position.x > g.hi.x || c.position.z < g.lo.y || c.position.z > g.hi.y) {
        continue;
      }
      if (g.top > c.feet + 0.3f || g.top <= best) {
        continue;
      }
      const Vec4 local = g.toLocal * Vec4(c.position.x, g.top, c.position.z, 1.0f);
      if (g.round ? local.x * local.x + local.z * local.z > 0.25f
                  : std::abs(local.x) > 0.5f || std::abs(local.z) > 0.5f) {
        continue;
      }
      best = g.top;
    }
    if (best < -1e8f) {
      continue;
    }
    const float above = std::max(0.0f, c.feet - best);
    const float fade = 1.0f - std::min(1.0f, above / kShadowFadeHeight);
    if (fade <= 0.0f) {
      continue;
    }
    render::Shadow s;
    s.position = Vec3(c.position.x, best, c.position.z);
    s.radius = (tuning::kCharacterRadius * 1.35f + 0.04f * above) * c.width;
    s.strength = 0.5f * fade;
    w.out.shadows.push_back(s);
  }
}

void SceneDraw::fallbackFallOutSea(Engine& engine, SceneFrame& out) {
  // The fall-out zone has no look of its own; water at its top gives the level something to float
  // over and the fallers somewhere to fall.
  Entity* zone = engine.scene().findByName("FallOutZone");
  if (!zone) {
    return;
  }
  for (const auto& c : zone->components()) {
    if (is<MeshVisual>(*c)) {
      return;  // it has a look after all
    }
  }
  const Collider* box = zone->get<Collider>();
  if (!box || box->shape != ColliderShape::Box) {
    return;
  }
  const Vec3 top = zone->position() + box->center + Vec3(0.0f, 0.5f * box->size.y, 0.0f);
  // Past the zone to the far plane, where the fog has made it sky.
  const float reach = 2.0f * std::max(box->size.x, box->size.z) + 2000.0f;
  out.instances.push_back(
      {render::Mesh::Quad, trs(top, identityRotation(), Vec3(reach, 1.0f, reach)), Vec4(0.16f, 0.52f, 0.86f, 1.0f)});
}

bool SceneDraw::emitting(const ParticleEffect& effect) const {
  auto it = emitters_.find(effect.serial());
  return it != emitters_.end() && it->second.playing && particles_.isPlaying(it->second.id);
}

void SceneDraw::sweep() {
  for (auto it = emitters_.begin(); it != emitters_.end();) {
    if (it->second.seen != frame_) {
      if (it->second.playing) {
        particles_.stop(it->second.id);
      }
      it = emitters_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(characters_, [&](const auto& kv) { return kv.second.seen != frame_; });
  if (shapes_.size() > 64 + characters_.size()) {
    // Old shapes pile up as characters grow or lose parts: start over, each rebuilt when next drawn.
    shapes_.clear();
    for (auto& kv : characters_) {
      kv.second.shape = nullptr;
      kv.second.layout = 0;
    }
  }
}

void SceneDraw::collect(Engine& engine, float dt, SceneFrame& out) {
  out.clear();
  ++frame_;
  dt_ = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
  clock_ += dt_;
  Scene& scene = engine.scene();
  const uint64_t key = scene.entities().empty() ? 0 : scene.entities().front()->serial();
  if (key != sceneKey_) {
    // A new scene: nothing of the old one's effects or poses carries over.
    sceneKey_ = key;
    particles_.clear();
    emitters_.clear();
    characters_.clear();
    shapes_.clear();
    roots_.clear();
  }

  if (Camera* cam = scene.first<Camera>()) {
    out.hasCamera = true;
    out.camera = cam->lens(engine.screenSize());
    out.background = cam->background;
  }

  fallbackFallOutSea(engine, out);
  Walk w{engine, out, {}, {}, 0};
  if (rootsStamp_ != scene.layoutStamp() || roots_.empty()) {
    // Reading every entity's parent costs a cache miss each in a big crowd: keep the roots while
    // no tree changes.
    roots_.clear();
    for (Entity* e : scene.entities()) {
      if (!e->parent()) {
        roots_.push_back(e);
      }
    }
    rootsStamp_ = scene.layoutStamp();
  }
  for (Entity* e : roots_) {
    visit(w, *e, Mat4(1.0f), nullptr, false);
  }
  groundShadows(w);
  if (out.hasCamera) {
    // The arc has to read on a phone: dots at least kArcDotPixels across where the arc starts,
    // shrinking along it so it reads as going away.
    const float screenH = std::max(1.0f, engine.screenSize().y);
    const float perPixel = 2.0f * std::tan(glm::radians(out.camera.fovYDegrees) * 0.5f) / screenH;
    for (SceneLine& l : out.lines) {
      const float d = glm::dot(l.points.front() - out.camera.position, out.camera.forward());
      if (d <= 0.0f) {
        continue;
      }
      l.style.width = std::max(l.style.width, kArcDotPixels * perPixel * d);
      l.style.spacing = 1.8f * l.style.width;
      l.style.endWidth = 0.45f * l.style.width;
    }
  }
  drawnEntities_ = w.drawn;
  sweep();
  particles_.update(dt_);
}

// ---------------------------------------------------------------- UI

namespace {

using render::Rect;
using render::RectStyle;
using render::TextStyle;

constexpr Vec4 kInk{0.06f, 0.08f, 0.22f, 1.0f};  // outlines and shadows of the whole UI
constexpr float kModalShare = 0.15f;             // a plain panel covering this much of the screen is a dialog
constexpr float kPopSeconds = 0.3f;

// A dialog's scale over its first moments: grows past full size and settles back.
float popScale(float age) {
  if (age >= kPopSeconds) {
    return 1.0f;
  }
  const float x = std::max(0.0f, age) / kPopSeconds - 1.0f;
  constexpr float c = 1.9f;  // overshoot
  return 0.55f + 0.45f * (1.0f + (c + 1.0f) * x * x * x + c * x * x);
}

bool iconOf(std::string_view name, render::Icon& out) {
  struct Entry {
    std::string_view name;
    render::Icon icon;
  };
  static constexpr Entry kIcons[] = {
      {"gear", render::Icon::Gear},
      {"speaker", render::Icon::SpeakerOn},
      {"speaker-muted", render::Icon::SpeakerOff},
      {"vibration", render::Icon::VibrationOn},
      {"vibration-off", render::Icon::VibrationOff},
      {"hand", render::Icon::Hand},
  };
  for (const Entry& e : kIcons) {
    if (e.name == name) {
      out = e.icon;
      return true;
    }
  }
  return false;
}

void drawText(render::Ui& ui, const Text& t, Vec2 at, float scale) {
  if (t.text.empty()) {
    return;
  }
  const float size = t.size * scale;
  TextStyle st;
  st.outlineWidth = 0.1f * size;
  st.outlineColor = kInk;
  st.shadowOffset = Vec2(0.0f, -0.08f * size);
  st.shadowColor = Vec4(0.0f, 0.0f, 0.1f, 0.4f * t.color.a);
  ui.text(t.text, at, size, t.color, st);
}

void drawPanel(render::Ui& ui, const Panel& p, const Rect& r) {
  const float radius = std::min(p.corner, 0.5f * std::min(r.size.x, r.size.y));
  RectStyle shadow;
  shadow.radius = radius;
  shadow.softness = 22.0f;
  ui.rect(Rect{r.min + Vec2(0.0f, -14.0f), r.size}, Vec4(0.0f, 0.02f, 0.12f, 0.3f * p.color.a), shadow);
  RectStyle face;
  face.radius = radius;
  face.outlineWidth = std::min(8.0f, 0.06f * std::min(r.size.x, r.size.y));
  face.outlineColor = Vec4(glm::mix(Vec3(p.color), Vec3(1.0f), 0.45f), std::min(1.0f, p.color.a + 0.1f));
  face.bottomColor = Vec4(Vec3(p.color) * 0.7f, p.color.a);
  ui.rect(r, glm::mix(p.color, Vec4(1.0f, 1.0f, 1.0f, p.color.a), 0.08f), face);
}

// A full-screen sky: a gradient, slow sun rays and drifting clouds.
void drawSky(render::Ui& ui, const Panel& p, const Rect& r, float t) {
  RectStyle grad;
  grad.bottomColor = Vec4(glm::mix(Vec3(p.color), Vec3(0.55f, 0.85f, 1.0f), 0.75f), 1.0f);
  ui.rect(r, Vec4(Vec3(p.color) * 0.8f, 1.0f), grad);
  const Vec2 sun = r.min + r.size * Vec2(0.5f, 0.58f);
  const float reach = glm::length(r.size);
  for (int k = 0; k < 12; ++k) {
    const float a = glm::radians(30.0f * float(k) + 4.0f * t), h = glm::radians(6.0f);
    ui.triangle(sun, sun + reach * Vec2(std::cos(a - h), std::sin(a - h)),
                sun + reach * Vec2(std::cos(a + h), std::sin(a + h)), Vec4(1.0f, 1.0f, 1.0f, 0.06f));
  }
  struct Cloud {
    float x, y, scale, speed;
  };
  static constexpr Cloud kClouds[] = {{0.1f, 0.86f, 1.0f, 18.0f},
                                      {0.7f, 0.78f, 0.8f, 26.0f},
                                      {0.35f, 0.3f, 1.2f, 14.0f},
                                      {0.9f, 0.18f, 0.9f, 22.0f},
                                      {0.55f, 0.93f, 0.6f, 30.0f}};
  for (const Cloud& c : kClouds) {
    const float span = r.size.x + 500.0f;
    const float x = r.min.x - 250.0f + std::fmod(c.x * span + c.speed * t, span);
    const Vec2 at(x, r.min.y + c.y * r.size.y);
    const float s = 70.0f * c.scale;
    // Opaque puffs, so their overlaps do not show; a bluish belly under them gives them volume.
    RectStyle puff;
    puff.softness = 2.0f;
    constexpr Vec3 kParts[] = {Vec3(-1.1f, -0.2f, 0.75f), Vec3(0.0f, 0.15f, 1.0f), Vec3(1.1f, -0.15f, 0.8f),
                               Vec3(0.4f, -0.35f, 0.7f)};
    for (int pass = 0; pass < 2; ++pass) {
      const Vec2 drop = pass == 0 ? Vec2(0.0f, -0.18f * s) : Vec2(0.0f);
      const Vec4 colour = pass == 0 ? Vec4(0.78f, 0.88f, 1.0f, 1.0f) : Vec4(1.0f);
      for (const Vec3 part : kParts) {
        puff.radius = s * part.z;
        ui.rect(Rect::centered(at + drop + s * Vec2(part.x, part.y), Vec2(2.0f * s * part.z)), colour, puff);
      }
    }
  }
}

// The tutorial hint: a finger presses, drags back and lets go, over and over.
void drawHand(render::Ui& ui, const Panel& p, const Rect& r, float t) {
  const float cycle = 1.8f, u = fract(t / cycle);
  const float size = std::min(r.size.x, r.size.y);
  const float drag = smooth(0.15f, 0.7f, u), press = smooth(0.0f, 0.12f, u), lift = smooth(0.85f, 1.0f, u);
  const Vec2 start = r.centre() + Vec2(0.0f, 0.25f * size);
  const Vec2 at = start + Vec2(0.0f, -1.1f * size * drag) + Vec2(0.0f, 40.0f * lift);
  const float alpha = press * (1.0f - lift);
  // Where the finger went down, and the pull so far.
  ui.arc(start, 0.22f * size * (1.2f - 0.2f * press), 10.0f, 0.0f, 360.0f, Vec4(1.0f, 1.0f, 1.0f, 0.6f * alpha));
  for (float d = 40.0f; d < glm::length(at - start) - 30.0f; d += 42.0f) {
    ui.circle(start + Vec2(0.0f, -d), 8.0f, Vec4(1.0f, 1.0f, 1.0f, 0.7f * alpha), 3.0f,
              Vec4(kInk.x, kInk.y, kInk.z, 0.5f * alpha));
  }
  const float scale = 1.0f - 0.08f * press + 0.08f * lift;
  // The icon's fingertip sits 0.45 of its size above its centre: put the tip on the drag.
  ui.icon(render::Icon::Hand, at + Vec2(0.02f, -0.45f) * (size * scale), size * scale,
          Vec4(Vec3(p.color), p.color.a * alpha), Vec4(Vec3(kInk), alpha));
}

// The start screen's hint: a finger taps the button under it, with a ring where it lands.
void drawTap(render::Ui& ui, const Panel& p, const Rect& r, float t) {
  const float cycle = 1.2f, u = fract(t / cycle);
  const float size = std::min(r.size.x, r.size.y);
  const float press = bump(0.0f, 0.25f, 0.5f, u);
  const Vec2 tip = r.centre() + Vec2(-0.2f, 0.45f) * size;
  const float ring = smooth(0.2f, 0.8f, u);
  ui.arc(tip, 0.1f * size + 0.3f * size * ring, 8.0f, 0.0f, 360.0f, Vec4(1.0f, 1.0f, 1.0f, 0.8f * (1.0f - ring)));
  const Vec2 at = r.centre() + Vec2(0.0f, 0.12f * size * (1.0f - press));
  ui.icon(render::Icon::Hand, at + Vec2(0.02f, -0.45f) * size + Vec2(-0.2f, 0.45f) * size,
          size * (1.0f - 0.06f * press), p.color, kInk);
}

}  // namespace

std::vector<Entity*> uiDrawOrder(const Scene& scene) {
  struct Item {
    Entity* e;
    int layer;
  };
  std::vector<Item> items;
  for (UIRect* r : scene.componentsOf<UIRect>()) {
    // A child never sorts below its parent, whatever its own layer says.
    int layer = r->layer;
    for (Entity* p = r->entity().parent(); p; p = p->parent()) {
      if (const UIRect* pr = p->get<UIRect>()) {
        layer = std::max(layer, pr->layer);
      }
    }
    items.push_back({&r->entity(), layer});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.layer < b.layer; });
  std::vector<Entity*> out;
  out.reserve(items.size());
  for (const Item& it : items) {
    out.push_back(it.e);
  }
  return out;
}

bool isModalPanel(const Entity& e) {
  const Panel* p = e.get<Panel>();
  const UIRect* r = e.get<UIRect>();
  return p && r && p->icon.empty() && !e.get<Button>() &&
         r->size.x * r->size.y >= kModalShare * kUiRefWidth * kUiRefHeight && r->size.x < kUiRefWidth &&
         r->size.y < kUiRefHeight;
}

void SceneDraw::drawUi(Engine& engine, render::Ui& ui) {
  Scene& scene = engine.scene();
  const float t = float(engine.time().time);
  const double now = clock_;
  ++uiFrame_;
  Entity* pressed = engine.pointerHeld() ? engine.buttonAt(engine.pointerPosition()) : nullptr;
  for (Entity* entity : uiDrawOrder(scene)) {
    Entity& e = *entity;
    const UIRect* rect = e.get<UIRect>();
    // A big panel over the game is a dialog: it dims what is behind it and pops in with its
    // contents, scaled about its centre.
    Vec2 popCentre(0.0f);
    float pop = 1.0f;
    for (Entity* a = &e; a; a = a->parent()) {
      if (!isModalPanel(*a)) {
        continue;
      }
      PanelMemory& m = panels_[a->serial()];
      if (m.seen + 1 < uiFrame_) {
        m.since = now;  // newly shown (or shown again)
      }
      m.seen = uiFrame_;
      const float age = float(now - m.since);
      if (a == &e) {
        ui.rect(Rect{Vec2(-2000.0f), Vec2(6000.0f)}, Vec4(0.01f, 0.02f, 0.08f, 0.45f * smooth(0.0f, 0.2f, age)));
      }
      pop = popScale(age);
      popCentre = a->get<UIRect>()->center;
      break;
    }
    const bool down = pressed && (&e == pressed || e.parent() == pressed);
    const Vec2 sink(0.0f, down ? -8.0f : 0.0f);
    const Vec2 centre = popCentre + (rect->center - popCentre) * pop + sink;
    const Rect r = Rect::centered(centre, rect->size * pop);
    const Panel* panel = e.get<Panel>();
    if (const Button* b = e.get<Button>()) {
      const Vec4 face = buttonColour(b->color);
      ui.button(r, "", down ? Vec4(Vec3(face) * 0.85f, face.a) : face);
      render::Icon icon;
      if (panel && !panel->icon.empty()) {
        if (iconOf(panel->icon, icon)) {
          ui.icon(icon, r.centre(), 0.62f * std::min(r.size.x, r.size.y), Vec4(1.0f), kInk);
        } else {
          ui.diagnostics().report("icon", "a panel names an icon the client does not draw; it is left out");
        }
      }
    } else if (panel) {
      render::Icon icon;
      if (panel->icon.empty()) {
        drawPanel(ui, *panel, r);
      } else if (panel->icon == "sky") {
        drawSky(ui, *panel, r, t);
      } else if (panel->icon == "hand") {
        drawHand(ui, *panel, r, t);
      } else if (panel->icon == "hand-tap") {
        drawTap(ui, *panel, r, t);
      } else if (iconOf(panel->icon, icon)) {
        ui.icon(icon, r.centre(), std::min(r.size.x, r.size.y), panel->color, kInk);
      } else {
        ui.diagnostics().report("icon", "a panel names an icon the client does not draw; it is left out");
      }
    }
    if (const Slider* s = e.get<Slider>()) {
      const float span = s->maxValue() - s->minValue();
      const float pct = span > 0.0f ? 100.0f * (s->value() - s->minValue()) / span : 0.0f;
      render::SliderStyle st;
      st.trackColor = Vec4(kInk.x, kInk.y, kInk.z, 0.75f);
      st.outlineWidth = 7.0f;
      st.fromRight = s->fromRight;
      st.track = s->ownTrack;
      st.knob = s->knob;
      ui.slider(r, pct, s->fill, st);
    }
    if (const Text* text = e.get<Text>()) {
      drawText(ui, *text, centre, pop);
    }
  }
  std::erase_if(panels_, [&](const auto& kv) { return kv.second.seen != uiFrame_; });
}

void SceneDraw::draw(Engine& engine, render::Renderer& renderer, float dt) {
  collect(engine, dt, scratch_);
  render::Lighting light;
  light.skyHorizon = glm::mix(light.skyHorizon, scratch_.background, 0.5f);
  renderer.beginFrame(scratch_.hasCamera ? scratch_.camera : render::Camera{}, light);
  renderer.submit(scratch_.instances);
  renderer.submitShadows(scratch_.shadows);
  for (const SceneLine& l : scratch_.lines) {
    renderer.submitLine(l.points, l.style);
  }
  renderer.submitParticles(particles_);
  hud_.update(engine, dt);
  hud_.draw(engine, renderer.ui());
  drawUi(engine, renderer.ui());
}

}  // namespace bb
