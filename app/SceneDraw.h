#pragma once
// Turns the engine's scene into the renderer's lists once per frame, at the engine's draw stage,
// without writing to any entity, so the windowed game plays exactly as the headless one.
//
// A depth-first walk from the roots carries each entity's draw matrix (parent x local
// translate-rotate-scale, the engine's own composition). Inside a character (an entity whose
// Animator plays one of the humanoid clips) each bone gets an extra local rotation from the clip and
// its time, so the pose lives only in the draw matrices; a character on a body is drawn from its
// flattened shape (CharacterShapes), posed once per make and pose frame while no clip blends. Every
// MeshVisual becomes an instance at its entity's draw matrix x offset x size. What the walk meets on
// the way goes to the rooms beside it: the
// characters and the static tops under them to GroundShadows, the particle effects to
// EffectEmitters; line renderers become the dotted arc. The UI is UiDraw's.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/CharacterShapes.h"
#include "app/EffectEmitters.h"
#include "app/GroundShadows.h"
#include "app/HitFeel.h"
#include "app/Pose.h"
#include "app/UiDraw.h"
#include "app/WorldHud.h"
#include "platform/Entity.h"
#include "platform/Services.h"
#include "platform/render/Particles.h"
#include "platform/render/Renderer.h"
#include "platform/render/Types.h"
#include "platform/render/Ui.h"

namespace bb {

class Engine;
class Scene;

class Animator;
class MeshVisual;
enum class MeshKind;
struct PoseContext;

// ---- what one frame hands the renderer

struct SceneLine {
  std::vector<Vec3> points;
  render::LineStyle style;
};

struct SceneFrame {
  bool hasCamera = false;
  render::Camera camera;
  Vec3 background{0.45f, 0.75f, 0.98f};
  std::vector<render::Instance> instances;
  std::vector<render::Shadow> shadows;
  std::vector<SceneLine> lines;
  // The scenery: instances of the still roots (childless, opaque, nothing on them that moves or
  // animates a look), drawn below the rest and unchanged while stillKey holds. Owned by the
  // SceneDraw that filled the frame, valid until its next collect.
  std::span<const render::Instance> still;
  uint64_t stillKey = 0;
  void clear();
};

class SceneDraw {
 public:
  // sharePoses: characters of one make at one shared pose frame reuse that frame's posed parts
  // (off: every character poses each part itself, as a blend always does).
  explicit SceneDraw(bool sharePoses = true);

  // Builds the world lists of the current scene and advances the particle emitters by dt seconds.
  void collect(Engine& engine, float dt, SceneFrame& out);
  // Records the UI of the current scene into `ui` (already begun for the drawable).
  void drawUi(Engine& engine, render::Ui& ui);
  // Both, handed to the renderer: begins its frame with the scene's camera and submits everything;
  // the caller may add to the UI and then ends the frame. The world moves by dt (game time, still
  // under a pause), the UI by uiDt (the real clock, so a pause panel pops in and dims the game).
  void draw(Engine& engine, render::Renderer& renderer, float dt, float uiDt);

  // The UI's decoration at rest, and what the last drawn UI was (UiDraw).
  void setUiAtRest(bool atRest) { ui_.setAtRest(atRest); }
  bool uiSettled() const { return ui_.settled(); }
  bool uiCovered() const { return ui_.covered(); }

  const render::ParticleSystem& particles() const { return effects_.particles(); }
  const WorldHud& hud() const { return hud_; }
  // Entities whose MeshVisuals were drawn last frame.
  int drawnEntities() const { return drawnEntities_; }
  // True while the effect's emitter is emitting (it was seen playing on a shown entity).
  bool emitting(const ParticleEffect& effect) const { return effects_.emitting(effect); }

 private:
  struct Walk;
  struct CharacterMemory {
    PoseClip clip = PoseClip::None;
    float time = 0.0f, length = 1.0f;
    PoseClip fromClip = PoseClip::None;  // the clip being blended out
    float fromTime = 0.0f, fromLength = 1.0f;
    float blend = 1.0f;  // 0 at a clip change, 1 once the new clip holds alone
    uint64_t seen = 0;
    std::vector<std::pair<uint64_t, BoneName>> bones;  // (entity serial, bone) in walk order
    // The character's tree flattened, valid while the scene's layout stamp holds, so a frame reads
    // one compact array, shared by every character of the same make, instead of every bone entity.
    // Not flat when a part has an animator of its own or is off any body: those take the full walk.
    CharacterShape* shape = nullptr;
    std::vector<Entity*> extras;  // of the parts that carry effects or lines, in walk order
    uint64_t layout = 0;
  };

  void visit(Walk& w, Entity& e, const Mat4& parent, const struct PoseContext* pose, bool onBody);
  // One mesh look (a MeshVisual or a batch's piece) at m x offset x size, and the ground it offers.
  void drawLook(Walk& w, MeshKind mesh, Vec4 color, Vec3 size, Vec3 offset, const Mat4& m, bool onBody);
  // The chosen trail behind a flying leader of the player's: balls shrinking back along its flight.
  void trail(Walk& w, const Entity& leader, Vec3 velocity) const;
  void visitFlat(Walk& w, Entity& root, const Mat4& parent, const PoseContext& pose, const CharacterMemory& mem);
  void visitShared(Walk& w, Entity& root, const Mat4& parent, const PoseContext& pose, const CharacterMemory& mem);
  void extras(Walk& w, Entity& e, const Mat4& m);
  void updateEffects(Walk& w, Entity& e, const Mat4& m);
  // Draws what the content leaves without a look; each names what it stands in for.
  void fallbackFallOutSea(Engine& engine, SceneFrame& out);
  void sweep();
  // Whether a root is drawn from the still list (its components as of the roots' last listing).
  bool stillLooking(const Entity& e) const;
  // Sorts the roots into still ones and the rest, and lists the still ones' instances again when
  // they changed; offers the still ground to the shadows either way.
  void collectStill(Walk& w, SceneFrame& out, bool colourSafe);

  EffectEmitters effects_;
  GroundShadows shadows_;
  HitFeel feel_;
  UiDraw ui_;
  WorldHud hud_;
  std::unordered_map<uint64_t, CharacterMemory> characters_;  // by entity serial
  looks::CrowdLook look_;  // the player's crowd as chosen, read from the preferences each frame
  PoseTable poses_;
  uint64_t frame_ = 0;
  uint64_t sceneKey_ = 0;  // serial of the scene's first entity: changes on every load
  int drawnEntities_ = 0;
  SceneFrame scratch_;
  std::vector<Mat4> partMatrices_;
  CharacterShapes shapes_;
  std::vector<Entity*> roots_;      // of the scene, in creation order, as of rootsStamp_
  std::vector<uint8_t> rootStill_;  // beside roots_: may be drawn from the still list
  uint64_t rootsStamp_ = 0;
  std::vector<Entity*> moving_;  // this frame's roots walked in full
  std::vector<render::Instance> still_;
  std::vector<std::pair<Mat4, bool>> stillGround_;  // the still boxes and discs shadows fall on
  int stillDrawn_ = 0;                              // still roots that drew a mesh
  uint64_t stillKey_ = 0;
  double uiClock_ = 0.0;  // the sum of draw's uiDt: UI motion runs on the real clock
  float dt_ = 0.0f;
  bool sharePoses_ = true;
};

}  // namespace bb
