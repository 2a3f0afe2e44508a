// The boxing ring: its floor (a solid, walkable box carrying RingScript), corner posts, ropes and
// apron; the death effects dropped where fighters fall and the splashes they turn into; the bars
// behaviour with the confetti, fireworks, pinwheel and the end-of-level camera. The ropes are only
// drawn: nothing holds the fighters in, and a recoil can send one over the edge into the fall-out zone.
#include <algorithm>

#include "content/Ladder.h"
#include "content/Layout.h"
#include "content/Level.h"
#include "content/MetaTuning.h"
#include "content/RingTuning.h"
#include "platform/Camera.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Template.h"
#include "platform/UI.h"
#include "ring/BossArrival.h"
#include "ring/RingBar.h"
#include "ring/RingScript.h"
#include "ring/SelfDestruct.h"
#include "ring/WinCamera.h"
#include "ring/WinStars.h"

namespace bb {

namespace {
using namespace tuning;

void deathEffect(Entity& root, const char* tag, Vec4 colour) {
  root.setTag(tag);
  auto& body = root.add<RigidBody>(kSphereMass);
  body.restitution = 0.2f;
  root.add<Collider>(ColliderShape::Sphere, Vec3(kSphereRadius, 0.0f, 0.0f));
  root.add<MeshVisual>(MeshKind::Sphere, colour, Vec3(kSphereRadius * 2.0f));
  root.add<ParticleEffect>("puff", colour, true);
}

void splash(Entity& root, Vec4 colour) {
  root.add<ParticleEffect>("splash", colour, true);
  root.add<SelfDestruct>(kSplashSeconds);
}

// The walkable floor: one box, or four round a square pit. Each piece is drawn as canvas; the pit
// shows as a dark hole with a hazard rim.
void buildRingFloor(Entity& floor, const RingShape& shape) {
  const float h = shape.half, p = std::clamp(shape.pitHalf, 0.0f, 0.9f * h), top = layout::kRingTop;
  const float t = kRingFloorThickness, y = top - 0.5f * t;
  const Vec4 canvas = stateOf<CurrentLevel>(floor.engine()).recipe.theme.ring;
  auto piece = [&](Vec3 size, Vec3 center) {
    Collider::boxOn(floor, size, center)->walkable = true;
    floor.add<MeshVisual>(MeshKind::Box, canvas, size, center);
  };
  if (p <= 0.0f) {
    piece(Vec3(2.0f * h, t, 2.0f * h), Vec3(0.0f, y, 0.0f));
    return;
  }
  const float band = h - p;  // from the pit's edge to the floor's
  for (const float side : {-1.0f, 1.0f}) {
    piece(Vec3(2.0f * h, t, band), Vec3(0.0f, y, side * (p + 0.5f * band)));
    piece(Vec3(band, t, 2.0f * p), Vec3(side * (p + 0.5f * band), y, 0.0f));
  }
  floor.add<MeshVisual>(MeshKind::Box, kPitDark, Vec3(2.0f * p, 0.02f, 2.0f * p), Vec3(0.0f, top - 0.04f, 0.0f));
  const float r = kPitRimWidth;
  for (const float side : {-1.0f, 1.0f}) {
    floor.add<MeshVisual>(MeshKind::Box, kPitRim, Vec3(2.0f * p + 2.0f * r, 0.03f, r),
                          Vec3(0.0f, top + 0.015f, side * (p + 0.5f * r)));
    floor.add<MeshVisual>(MeshKind::Box, kPitRim, Vec3(r, 0.03f, 2.0f * p),
                          Vec3(side * (p + 0.5f * r), top + 0.015f, 0.0f));
  }
}

void buildRingGeometry(Engine& e, Entity& floor, const RingShape& shape) {
  const float h = shape.half, top = layout::kRingTop;
  buildRingFloor(floor, shape);
  floor.add<MeshVisual>(MeshKind::Box, kRingApron, Vec3(2.0f * h + 0.2f, kRingApronHeight, 2.0f * h + 0.2f),
                        Vec3(0.0f, top - kRingFloorThickness - kRingApronHeight * 0.5f, 0.0f));
  // Posts at the corners: blue on the player's end (-z), red on the enemy's.
  Entity& posts = sceneOf(e).create("RingPosts", &floor);
  for (const float x : {-h, h}) {
    for (const float z : {-h, h}) {
      auto& post = posts.add<MeshVisual>(MeshKind::Cylinder, z < 0.0f ? kRingPostBlue : kRingPostRed,
                                         Vec3(kRingPostRadius * 2.0f, kRingPostHeight, kRingPostRadius * 2.0f),
                                         Vec3(x, top + kRingPostHeight * 0.5f, z));
      post.castsShadow = true;
    }
  }
  Entity& ropes = sceneOf(e).create("RingRopes", &floor);
  for (const float y : kRingRopeHeights) {
    const float t = kRingRopeThickness;
    for (const float s : {-h, h}) {
      ropes.add<MeshVisual>(MeshKind::Box, kRingRope, Vec3(2.0f * h, t, t), Vec3(0.0f, top + y, s));
      ropes.add<MeshVisual>(MeshKind::Box, kRingRope, Vec3(t, t, 2.0f * h), Vec3(s, top + y, 0.0f));
    }
  }
}

Entity& effect(Engine& e, const char* name, Vec3 at, const char* kind, Vec4 colour, bool playing) {
  Entity& n = sceneOf(e).create(name);
  n.setPosition(at);
  n.add<ParticleEffect>(kind, colour, playing);
  return n;
}

}  // namespace

void registerRingTemplates(Engine& e) {
  addTemplate(e, Template{"RedSphere", [](Entity& r) { deathEffect(r, "RedSphere", kRedSphere); }});
  addTemplate(e, Template{"BlueSphere", [](Entity& r) { deathEffect(r, "BlueSphere", kBlueSphere); }});
  const Quat up = fromEuler(kSplashEuler);
  addTemplate(e, Template{"bluesplash", [](Entity& r) { splash(r, kBlueSphere); }, up});
  addTemplate(e, Template{"redsplash", [](Entity& r) { splash(r, kRedSphere); }, up});
}

void buildBossArrival(Engine& e) {
  Entity& holder = sceneOf(e).create("BossArrival");
  auto& arrival = holder.add<BossArrival>();
  arrival.boss = templateOf(e, "EnemyBoss");
  arrival.dropAt = kBossDropAt;
  arrival.afterPlay = kBossAfterPlay;
  arrival.hits = kBossHits;
  arrival.scale = kBossScale;
}

void buildRing(Engine& e, LevelRefs& refs, const RingShape& shape) {
  Entity& floor = sceneOf(e).create("Ring");
  buildRingGeometry(e, floor, shape);
  auto& ring = floor.add<RingScript>();
  ring.bluesplash = templateOf(e, "bluesplash");
  ring.redsplash = templateOf(e, "redsplash");
  ring.ClickCloseBtn = refs.clickCloseBtn;

  // End-of-level camera, switched on by either sequence.
  Entity& winCam = sceneOf(e).create("CameraAnimWin");
  winCam.setPosition(kWinCameraPosition);
  winCam.setRotation(lookRotation(kWinCameraTarget - kWinCameraPosition));
  winCam.add<Camera>(kWinCameraFov);
  auto& orbit = winCam.add<WinCamera>();
  orbit.target = kWinCameraTarget;
  orbit.degreesPerSecond = kWinCameraOrbitDegPerSecond;
  winCam.setActive(false);

  Entity* konfeti[3];
  const char* names[3] = {"Konfeti", "Konfeti2", "Konfeti3"};
  for (int k = 0; k < 3; ++k) {
    konfeti[k] = &effect(e, names[k], kKonfetiPositions[k], "confetti", kKonfetiColour, true);
    konfeti[k]->setActive(false);
  }
  // The course's spinner already goes by "Firildak"; the pinwheel effect over the ring is its own.
  Entity& fireworks = effect(e, "Havaifısekmavi", kFireworksPosition, "fireworks", kFireworksColour, false);
  Entity& pinwheel = effect(e, "FirildakEffect", kPinwheelPosition, "pinwheel", kPinwheelColour, false);

  Entity& holder = sceneOf(e).create("RingBar");
  auto& bar = holder.add<RingBar>();
  bar.RedBar = refs.redBar ? refs.redBar->get<Slider>() : nullptr;
  bar.BlueBar = refs.blueBar ? refs.blueBar->get<Slider>() : nullptr;
  bar.NextLevelPanel = refs.nextLevelPanel;
  bar.GameOverPanel = refs.gameOverPanel;
  bar.Konfeti = konfeti[0];
  bar.Konfeti2 = konfeti[1];
  bar.Konfeti3 = konfeti[2];
  bar.Camera = refs.camera;
  bar.CameraAnimWin = &winCam;
  bar.CloseDragPanel = refs.closeDragPanel;
  bar.StartObj = refs.startObj;
  bar.Havaifısekmavi = fireworks.get<ParticleEffect>();
  bar.Firildak = pinwheel.get<ParticleEffect>();
  bar.smoothing = kBarSmoothing;
  auto& stars = holder.add<WinStars>();
  stars.Bar = &bar;
  stars.Menu = refs.menu;
  for (int k = 0; k < 3; ++k) {
    stars.Stars[size_t(k)] = refs.stars[k] ? refs.stars[k]->get<Panel>() : nullptr;
  }
  stars.NewBest = refs.newBest;
  stars.rule = kStarRule;
  stars.litColour = kStarLit;
  stars.unlitColour = kStarUnlit;
}

}  // namespace bb
