#include "app/SceneDraw.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "app/DrawMath.h"
#include "content/BoardKinds.h"
#include "content/Looks.h"
#include "content/MetaTuning.h"
#include "flow/Progress.h"
#include "flow/Settings.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Effects.h"
#include "platform/Prefs.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Scene.h"
#include "ring/Shield.h"

namespace bb {

using draw::affineTimes;
using draw::is;
using draw::lookModel;
using draw::meshOf;
using draw::trs;

namespace {

constexpr float kBlendSeconds = 0.15f;  // cross-fade between clips
constexpr float kArcDotPixels = 11.0f;

float seedOf(uint64_t serial) {
  uint64_t z = serial * 0x9E3779B97F4A7C15ull;
  z ^= z >> 29;
  return float(z % 1000u) / 1000.0f;
}

}  // namespace

// ---------------------------------------------------------------- frame lists

void SceneFrame::clear() {
  hasCamera = false;
  instances.clear();
  still = {};
  stillKey = 0;
  shadows.clear();
  lines.clear();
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
  GroundShadows& shadows;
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
  if (lr.positionCount() < 2 || pointerOf(engine).target != &e) {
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

void SceneDraw::visitShared(Walk& w, Entity& root, const Mat4& parent, const PoseContext& pose,
                            const CharacterMemory& mem) {
  CharacterShape& shape = *mem.shape;
  Vec3 lp = root.localPosition();
  Quat lr = root.localRotation();
  applyPose(pose, shape.parts[0].bone, lp, lr);
  const Mat4 m0 = parent * trs(lp, lr, root.localScale());
  const Mat4* rel = shapes_.posedAt(shape, *pose.nowFrame);
  for (const CharacterShape::Look& l : shape.meshes) {
    w.out.instances.push_back({l.mesh, affineTimes(m0, *rel++), l.color});
  }
  w.drawn += int(shape.drawnParts);
  size_t nextExtra = 0;
  for (const uint32_t k : shape.marked) {
    const Mat4 m = k == 0 ? m0 : affineTimes(m0, *rel);
    ++rel;
    const CharacterShape::Part& p = shape.parts[k];
    if (p.extras) {
      extras(w, *mem.extras[nextExtra++], m);
    }
    if (p.caster) {
      w.shadows.addCaster(m);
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
  const CharacterShape& shape = *mem.shape;
  partMatrices_.resize(shape.parts.size());
  size_t nextExtra = 0;
  for (size_t k = 0; k < shape.parts.size(); ++k) {
    const CharacterShape::Part& p = shape.parts[k];
    Vec3 lp = k == 0 ? root.localPosition() : p.position;
    Quat lr = k == 0 ? root.localRotation() : p.rotation;
    applyPose(pose, p.bone, lp, lr);
    const Mat4 m =
        (p.parent < 0 ? parent : partMatrices_[size_t(p.parent)]) * trs(lp, lr, k == 0 ? root.localScale() : p.scale);
    partMatrices_[k] = m;
    for (uint32_t i = 0; i < p.meshCount; ++i) {
      const CharacterShape::Look& l = shape.meshes[p.firstMesh + i];
      pushMesh(w.out, l.mesh, l.color, l.size, l.offset, m);
    }
    if (p.meshCount) {
      ++w.drawn;
    }
    if (p.extras) {
      extras(w, *mem.extras[nextExtra++], m);
    }
    if (p.caster) {
      w.shadows.addCaster(m);
    }
  }
}

void SceneDraw::updateEffects(Walk&, Entity& e, const Mat4& m) {
  for (const auto& c : e.components()) {
    if (!is<ParticleEffect>(*c) || c->destroyPending()) {
      continue;
    }
    effects_.show(static_cast<const ParticleEffect&>(*c), Vec3(m[3]));
  }
}

void SceneDraw::drawLook(Walk& w, MeshKind mesh, Vec4 color, Vec3 size, Vec3 offset, const Mat4& m, bool onBody) {
  const Mat4 model = pushMesh(w.out, meshOf(mesh), color, size, offset, m).model;
  if (!onBody && (mesh == MeshKind::Box || mesh == MeshKind::Cylinder)) {
    // Static boxes and discs are the ground the characters' shadows fall on.
    w.shadows.offerGround(model, mesh == MeshKind::Cylinder);
  }
}

void SceneDraw::visit(Walk& w, Entity& e, const Mat4& parentIn, const PoseContext* pose, bool onBody) {
  if (!e.activeSelf()) {
    return;
  }
  // A squash or a pop of the hit feel scales the entity's drawing about its own position.
  const Vec3 feel = feel_.scaleOf(e);
  const Mat4 parent = feel == Vec3(1.0f)
                          ? parentIn
                          : parentIn * glm::translate(Mat4(1.0f), e.localPosition()) * glm::scale(Mat4(1.0f), feel) *
                                glm::translate(Mat4(1.0f), -e.localPosition());
  Animator* anim = nullptr;
  const RigidBody* body = nullptr;
  const Shield* shield = nullptr;
  for (const auto& c : e.components()) {
    if (is<Animator>(*c)) {
      anim = static_cast<Animator*>(c.get());
    } else if (is<RigidBody>(*c)) {
      body = static_cast<const RigidBody*>(c.get());
    } else if (is<Shield>(*c) && !c->destroyPending()) {
      shield = static_cast<const Shield*>(c.get());
    }
  }
  const bool hasBody = body != nullptr;
  onBody = onBody || hasBody;
  if (shield) {
    // A shielded character stands in a bubble of its shield's colour until a punch spends it.
    const BoardKind* kind = boardKindTagged(shield->kind);
    const Vec4 c = kind ? kind->colour : Vec4(1.0f);
    pushMesh(w.out, render::Mesh::Sphere, Vec4(Vec3(c), looks::kShieldBubbleAlpha), looks::kShieldBubble, Vec3(0.0f),
             parent * trs(e.localPosition(), e.localRotation(), e.localScale()));
  }

  // A humanoid clip starts a pose context for the bones below.
  PoseContext own;
  if (anim) {
    const PoseClip clip = clipOf(*anim);
    if (clip != PoseClip::None) {
      CharacterMemory& mem = characters_[e.serial()];
      // A fighter that just landed a punch holds its pose a moment: the hit-stop.
      const bool hold = mem.clip == clip && feel_.held(e.serial());
      const float t = hold ? mem.time : anim->clipTime(), len = anim->currentClip()->length;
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
        const looks::CharacterTag* tag = looks::characterTag(e.tag());
        const bool player = tag && tag->player;
        if (mem.layout != stamp) {
          mem.shape = shapes_.shapeOf(e, mem.extras, player ? look_ : looks::CrowdLook{});
          mem.layout = stamp;
        }
        if (player && tag->flying && body && look_.trail >= 0) {
          trail(w, e, body->velocity());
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
      drawLook(w, mv.mesh, mv.color, mv.size, mv.offset, m, onBody);
      drewMesh = true;
    } else if (is<MeshBatch>(*c)) {
      for (const MeshPiece& p : *static_cast<const MeshBatch&>(*c).pieces) {
        drawLook(w, p.mesh, p.color, p.size, p.offset, m, onBody);
        drewMesh = true;
      }
    } else if (is<LineRenderer>(*c)) {
      pushArc(w.engine, w.out, e, static_cast<const LineRenderer&>(*c));
    }
  }
  if (drewMesh) {
    ++w.drawn;
  }
  updateEffects(w, e, m);
  if (looks::castsShadow(e.tag())) {
    w.shadows.addCaster(m);
  }
  for (Entity* child : e.children()) {
    visit(w, *child, m, pose, onBody);
  }
}

void SceneDraw::fallbackFallOutSea(Engine& engine, SceneFrame& out) {
  // The fall-out zone has no look of its own; water at its top gives the level something to float
  // over and the fallers somewhere to fall.
  Entity* zone = sceneOf(engine).findByName(looks::kSeaZone);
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
      {render::Mesh::Quad, trs(top, identityRotation(), Vec3(reach, 1.0f, reach)), looks::kSeaColour});
}

void SceneDraw::sweep() {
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

void SceneDraw::trail(Walk& w, const Entity& leader, Vec3 velocity) const {
  const tuning::RewardLook& l = looks::rewardLook(look_.trail);
  const float speed = glm::length(velocity);
  if (speed < 1.0f) {
    return;
  }
  constexpr int kBalls = 7;
  constexpr float kSpacing = 0.05f;  // s of flight between two balls
  const Vec3 at = leader.position();
  const std::span<const Vec4> palette = looks::kRainbow;
  for (int k = 1; k <= kBalls; ++k) {
    const float size = l.trailSize * (1.0f - float(k) / float(kBalls + 1));
    const Vec4 c = l.rainbow ? palette[size_t(k) % palette.size()] : l.colour;
    // Behind along the velocity, swaying a little so it reads as a trail rather than a rod.
    const Vec3 back = at - velocity * (kSpacing * float(k)) + Vec3(0.0f, 0.08f * std::sin(float(k) * 1.7f), 0.0f);
    pushMesh(w.out, render::Mesh::Sphere, c, Vec3(size), Vec3(0.0f), draw::trs(back, identityRotation(), Vec3(1.0f)));
  }
}

bool SceneDraw::stillLooking(const Entity& e) const {
  if (!e.children().empty() || looks::castsShadow(e.tag())) {
    return false;
  }
  bool drawn = false;
  for (const auto& c : e.components()) {
    if (is<MeshVisual>(*c)) {
      drawn = true;
      if (static_cast<const MeshVisual&>(*c).color.a < 1.0f) {
        return false;  // translucent: drawn in order with the others
      }
    } else if (is<MeshBatch>(*c)) {
      for (const MeshPiece& p : *static_cast<const MeshBatch&>(*c).pieces) {
        drawn = true;
        if (p.color.a < 1.0f) {
          return false;
        }
      }
    } else if (is<Animator>(*c) || is<RigidBody>(*c) || is<Shield>(*c) || is<LineRenderer>(*c) ||
               is<ParticleEffect>(*c)) {
      return false;
    }
  }
  return drawn;
}

namespace {

uint64_t mixed(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

void SceneDraw::collectStill(Walk& w, SceneFrame& out, bool colourSafe) {
  // A still root stays still while its transform and its components do; the hit feel's squash or
  // an inactive root takes it out for the frame.
  moving_.clear();
  uint64_t key = mixed(sceneKey_, colourSafe ? 2 : 1);
  size_t stillRoots = 0;
  for (size_t i = 0; i < roots_.size(); ++i) {
    Entity& e = *roots_[i];
    if (!rootStill_[i] || !e.activeSelf() || feel_.scaleOf(e) != Vec3(1.0f) || feel_.knockedOut(e)) {
      moving_.push_back(&e);
      continue;
    }
    key = mixed(mixed(mixed(key, e.serial()), e.worldStamp()), e.componentStamp());
    ++stillRoots;
  }
  key = mixed(key, stillRoots) | 1u;
  if (key != stillKey_) {
    stillKey_ = key;
    still_.clear();
    stillGround_.clear();
    stillDrawn_ = 0;
    for (size_t i = 0, next = 0; i < roots_.size(); ++i) {
      Entity& e = *roots_[i];
      if (next < moving_.size() && moving_[next] == &e) {
        ++next;
        continue;
      }
      // As visit() draws a root: its matrix, then each look at its offset and size.
      const Mat4 m = Mat4(1.0f) * trs(e.localPosition(), e.localRotation(), e.localScale());
      bool drewMesh = false;
      auto look = [&](MeshKind mesh, Vec4 color, Vec3 size, Vec3 offset) {
        const Mat4 model = lookModel(m, size, offset);
        still_.push_back({meshOf(mesh), model, colourSafe ? looks::shownColour(color, true) : color});
        drewMesh = true;
        if ((mesh == MeshKind::Box || mesh == MeshKind::Cylinder) && GroundShadows::isGround(model)) {
          stillGround_.emplace_back(model, mesh == MeshKind::Cylinder);
        }
      };
      for (const auto& c : e.components()) {
        if (c->destroyPending()) {
          continue;
        }
        if (is<MeshVisual>(*c)) {
          const auto& mv = static_cast<const MeshVisual&>(*c);
          look(mv.mesh, mv.color, mv.size, mv.offset);
        } else if (is<MeshBatch>(*c)) {
          for (const MeshPiece& p : *static_cast<const MeshBatch&>(*c).pieces) {
            look(p.mesh, p.color, p.size, p.offset);
          }
        }
      }
      stillDrawn_ += drewMesh ? 1 : 0;
    }
  }
  for (const auto& [model, round] : stillGround_) {
    w.shadows.offerGround(model, round);
  }
  out.still = still_;
  out.stillKey = still_.empty() ? 0 : stillKey_;
}

void SceneDraw::collect(Engine& engine, float dt, SceneFrame& out) {
  out.clear();
  // The rewards the player wears, as chosen on the unlock screen; a new choice dresses the crowd anew.
  looks::CrowdLook look;
  const Prefs& prefs = prefsOf(engine);
  look.colour = chosenLook(prefs, tuning::kRewardTrack, LookSlot::Colour) - 1;
  look.hat = chosenLook(prefs, tuning::kRewardTrack, LookSlot::Hat) - 1;
  look.trail = chosenLook(prefs, tuning::kRewardTrack, LookSlot::Trail) - 1;
  if (!(look == look_)) {
    look_ = look;
    for (auto& [serial, mem] : characters_) {
      mem.layout = 0;
    }
  }
  ++frame_;
  dt_ = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
  Scene& scene = sceneOf(engine);
  const uint64_t key = scene.entities().empty() ? 0 : scene.entities().front()->serial();
  if (key != sceneKey_) {
    // A new scene: nothing of the old one's effects or poses carries over.
    sceneKey_ = key;
    effects_.clear();
    characters_.clear();
    shapes_.clear();
    roots_.clear();
    feel_.clear();
  }
  feel_.update(engine, dt_);
  effects_.setCalm(stateOf<PlayerSettings>(engine).reducedMotion);

  if (Camera* cam = scene.first<Camera>()) {
    out.hasCamera = true;
    out.camera = cam->lens(screenSizeOf(engine));
    out.camera.position += feel_.shake();  // drawn only: presses still go through the lens
    out.background = cam->background;
  }

  fallbackFallOutSea(engine, out);
  shadows_.clear();
  Walk w{engine, out, shadows_, 0};
  if (rootsStamp_ != scene.layoutStamp() || roots_.empty()) {
    // Reading every entity's parent costs a cache miss each in a big crowd: keep the roots while
    // no tree changes (a component added or gone changes the layout too).
    roots_.clear();
    rootStill_.clear();
    for (Entity* e : scene.entities()) {
      if (!e->parent()) {
        roots_.push_back(e);
        rootStill_.push_back(stillLooking(*e) ? 1 : 0);
      }
    }
    rootsStamp_ = scene.layoutStamp();
  }
  const bool colourSafe = stateOf<PlayerSettings>(engine).colourSafe;
  collectStill(w, out, colourSafe);
  for (Entity* e : moving_) {
    const size_t from = out.instances.size();
    visit(w, *e, Mat4(1.0f), nullptr, false);
    if (feel_.knockedOut(*e)) {
      feel_.keepKnockedOut(*e, std::span(out.instances).subspan(from));
    }
  }
  feel_.drawKnockedOut(out.instances);
  shadows_.resolve(out.shadows);
  if (colourSafe) {
    for (render::Instance& i : out.instances) {
      i.color = looks::shownColour(i.color, true);
    }
  }
  if (out.hasCamera) {
    // The arc has to read on a phone: dots at least kArcDotPixels across where the arc starts,
    // shrinking along it so it reads as going away.
    const float screenH = std::max(1.0f, screenSizeOf(engine).y);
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
  drawnEntities_ = w.drawn + stillDrawn_;
  sweep();
  effects_.endFrame(dt_);
}

void SceneDraw::draw(Engine& engine, render::Renderer& renderer, float dt, float uiDt) {
  collect(engine, dt, scratch_);
  uiClock_ += std::isfinite(uiDt) && uiDt > 0.0f ? uiDt : 0.0f;
  render::Lighting light;
  light.skyHorizon = glm::mix(light.skyHorizon, scratch_.background, 0.5f);
  // A level's own sky (its camera's background away from the usual one) shifts the whole gradient,
  // the zenith a little less than the horizon, so a sunset or a night reads at a glance.
  const Vec3 shift = scratch_.background - Camera::kDefaultBackground;
  light.skyHorizon = glm::clamp(light.skyHorizon + shift, Vec3(0.0f), Vec3(1.0f));
  light.skyZenith = glm::clamp(light.skyZenith + looks::kSkyZenithShift * shift, Vec3(0.0f), Vec3(1.0f));
  // A scene without a camera (the splash) has no world to show: its UI alone fills the window.
  renderer.setSkyShown(scratch_.hasCamera);
  renderer.beginFrame(scratch_.hasCamera ? scratch_.camera : render::Camera{}, light);
  renderer.submitStill(scratch_.still, scratch_.stillKey);
  renderer.submit(scratch_.instances);
  renderer.submitShadows(scratch_.shadows);
  for (const SceneLine& l : scratch_.lines) {
    renderer.submitLine(l.points, l.style);
  }
  renderer.submitParticles(effects_.particles());
  renderer.submitParticles(feel_.particles());
  hud_.update(engine, dt);
  hud_.draw(engine, renderer.ui());
  drawUi(engine, renderer.ui());
}

void SceneDraw::drawUi(Engine& engine, render::Ui& ui) { ui_.draw(engine, ui, uiClock_); }

}  // namespace bb
