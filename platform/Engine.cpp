// The frame loop and the timed-routine scheduler.
//
// Frame order (one function, frame(); tests rely on it):
//   1. advance time (frame time x time scale, clamped to kMaxFrameTime of unscaled time);
//   2. onStart for behaviours that have not started;
//   3. fixed steps while the accumulator holds one (systems: physics, navigation);
//   4. pointer events: the stage hook queues the scenario's commands, then press, drag, release and
//      scripted calls run in the order they were queued;
//   5. onUpdate of every active behaviour, in creation order (starting late arrivals first);
//   6. resume routines whose wait has run out (those waiting at the start of the stage);
//   7. advance animators and raise their clip events;
//   8. draw (windowed client only);
//   9. end of frame: endOfFrame routines, destructions, dump/quit hook, then a pending scene load.
// A paused frame runs only 4 (UI buttons; the world takes no presses), 5 for the behaviours that
// update while paused, 8 and 9, with no game time passing.
#include "platform/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/RigidBody.h"
#include "platform/UI.h"

namespace bb {

namespace {
constexpr double kTimeEpsilon = 1e-9;  // game time is a sum of frame times; absorb its rounding
}

// ---------------------------------------------------------------- routines

Routine Routine::promise_type::get_return_object() {
  assert(owner && "a timed routine must be a member function of a Behaviour");
  auto h = coro::coroutine_handle<promise_type>::from_promise(*this);
  // The language calls this before the coroutine body starts, so the promise already holds its id
  // when the body first waits.
  id = owner->engine().registerRoutine(h, owner);
  return Routine(id);
}

void Routine::promise_type::Final::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
  // The engine and the id are read out of the promise first, because destroy() frees the frame the
  // promise lives in. The record goes before the frame does, so routines_ is not left with a
  // handle to freed memory.
  Engine& engine = h.promise().owner->engine();
  const uint64_t id = h.promise().id;
  engine.routineFinished(id);
  h.destroy();
}

void WaitSeconds::await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
  h.promise().owner->engine().scheduleWait(h.promise().id, seconds);
}

void WaitEndOfFrame::await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
  h.promise().owner->engine().scheduleEndOfFrame(h.promise().id);
}

uint64_t Engine::registerRoutine(coro::coroutine_handle<Routine::promise_type> h, Behaviour* owner) {
  const uint64_t id = nextRoutine_++;
  // The record starts out as running, so a kill that arrives before the first suspension only
  // marks the routine instead of destroying a frame in use.
  routines_[id] = RoutineRec{h, owner, true, false};
  owner->routines_.push_back(id);
  return id;
}

void Engine::routineFinished(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) {
    return;
  }
  std::erase(it->second.owner->routines_, id);
  routines_.erase(it);
}

// A routine killed while it ran is destroyed at its next suspension (here, or at its end).
bool Engine::suspendRoutine(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) {
    return false;
  }
  // This has to be cleared before the kill below, since killRoutine frees only a routine that is
  // not running. After that kill the coroutine frame is gone, along with the awaiter that led
  // here, so the callers must return without touching either.
  it->second.running = false;
  if (it->second.killed) {
    killRoutine(id);
    return false;
  }
  return true;
}

void Engine::scheduleWait(uint64_t id, double seconds) {
  if (suspendRoutine(id)) {
    // A wait of 0.5 begun at game time 2.0 falls due at 2.5. The list holds ids, not handles, so a
    // routine killed meanwhile leaves a stale entry that resume() skips.
    waiting_.push_back({id, time_.time + seconds});
  }
}

void Engine::scheduleEndOfFrame(uint64_t id) {
  if (suspendRoutine(id)) {
    endOfFrame_.push_back(id);
  }
}

void Engine::killRoutine(uint64_t id) {
  auto it = routines_.find(id);
  // A suspended routine leaves its owner's list here, while the record still tells who the owner
  // is; dropRoutine erases that record. A running one stays listed until it suspends or ends.
  if (it != routines_.end() && !it->second.running) {
    std::erase(it->second.owner->routines_, id);
  }
  dropRoutine(id);
}

bool Engine::dropRoutine(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) {
    return false;
  }
  if (it->second.running) {
    it->second.killed = true;
    return false;
  }
  // The handle is copied out and the record erased before the frame is destroyed, because
  // destroying it runs the destructors of the routine's locals, and those must not find a record
  // of a half-destroyed routine.
  auto h = it->second.handle;
  routines_.erase(it);
  h.destroy();
  return true;
}

void Engine::resume(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) {
    return;
  }
  it->second.running = true;
  // The routine may start others, which can rehash routines_, or finish and erase its own record.
  // The iterator may therefore be invalid once h.resume() is called and is not used after it.
  auto h = it->second.handle;
  h.resume();
}

void Engine::killRoutinesIn(Entity& e) {
  for (auto& c : e.components()) {
    if (Behaviour* b = c->asBehaviour()) {
      // The loop walks a copy of the list, since killRoutine erases ids from routines_ as it goes.
      for (uint64_t r : std::vector<uint64_t>(b->routines_)) {
        killRoutine(r);
      }
    }
  }
  for (Entity* ch : e.children()) {
    killRoutinesIn(*ch);
  }
}

void Behaviour::stopRoutine(const Routine& r) {
  // Only ids on this behaviour's own list are stopped, so a handle to a finished routine, or to
  // one of another behaviour, has no effect.
  if (std::find(routines_.begin(), routines_.end(), r.id()) != routines_.end()) {
    engine().killRoutine(r.id());
  }
}

bool Behaviour::invoke(std::string_view name) {
  // The class's own operations are tried first, so one of them hides a bound operation of the same
  // name. A negative index means there is no such own operation.
  if (const int own = ownIndex(name); own >= 0) {
    runOwnOperation(size_t(own));
    return true;
  }
  auto it = operations_.find(name);
  if (it == operations_.end()) {
    return false;
  }
  auto fn = it->second;  // the operation may rebind itself
  fn();
  return true;
}

std::vector<std::string> Behaviour::operationNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : operations_) {
    out.push_back(k);
  }
  for (std::string_view own : ownOperations()) {
    if (operations_.find(own) == operations_.end()) {
      out.emplace_back(own);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Behaviour::killRoutines() {
  // The list is taken out whole: killing one at a time would search it for each. What cannot go yet
  // (a routine running now goes when it yields) stays listed.
  std::vector<uint64_t> ids;
  ids.swap(routines_);
  for (uint64_t r : ids) {
    if (!engine().dropRoutine(r)) {
      routines_.push_back(r);
    }
  }
}

float Behaviour::deltaTime() const { return engine().dt(); }

// ---------------------------------------------------------------- engine

void* findState(Engine& e, TypeKey key) { return e.findState(key); }
void* keepState(Engine& e, TypeKey key, std::shared_ptr<void> object) { return e.keepState(key, std::move(object)); }
Scene& sceneOf(Engine& e) { return e.scene(); }
const Scene& sceneOf(const Engine& e) { return e.scene(); }
Prefs& prefsOf(Engine& e) { return e.prefs(); }
Vec2 screenSizeOf(const Engine& e) { return e.screenSize(); }
const Template* templateOf(const Engine& e, std::string_view name) { return e.findTemplate(name); }
void addTemplate(Engine& e, Template t) { e.addTemplate(std::move(t)); }
void destroyIn(Engine& e, Entity* entity) { e.destroy(entity); }
uint32_t paramIdOf(Engine& e, std::string_view name) { return e.paramId(name); }
RaycastHit raycast(Engine& engine, Vec3 origin, Vec3 direction, float length) {
  RaycastHit hit;
  engine.raycast(origin, direction, length, hit);
  return hit;
}
PointerState pointerOf(const Engine& e) { return {e.pointerHeld(), e.pointerPosition(), e.pointerTarget()}; }
uint64_t buttonsClickedOf(const Engine& e) { return e.buttonsClicked(); }

Engine::Engine(uint64_t seed) : scene_(*this), random_(seed) { trace_.setClock(&time_); }

Engine::~Engine() {
  // Systems hear of the unloading while the scene's components still exist, so they can let go of
  // them before clear() removes them. buildScene keeps the same order.
  for (auto& s : systems_) {
    s->sceneUnloading();
  }
  scene_.clear();
  // Routines whose owners are gone already were destroyed with them; nothing else may remain.
  for (auto& [id, rec] : routines_) {
    rec.handle.destroy();
  }
  routines_.clear();
}

void Engine::addTemplate(Template t) {
  auto name = t.name;
  // A new name gives an empty slot. For a known name the old template moves to withdrawn_ instead
  // of being freed, so pointers that findTemplate handed out earlier stay valid.
  auto& slot = templates_[name];
  if (slot) {
    withdrawn_.push_back(std::move(slot));
  }
  slot = std::make_unique<Template>(std::move(t));
  ++templatesRevision_;
}

void Engine::removeTemplate(std::string_view name) {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    return;
  }
  withdrawn_.push_back(std::move(it->second));
  templates_.erase(it);
  ++templatesRevision_;
}

const Template* Engine::findTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

void Engine::addScene(std::string name, std::function<void(Engine&)> build) {
  sceneBuilders_[std::move(name)] = std::move(build);
}

uint32_t Engine::paramId(std::string_view name) {
  auto it = paramIds_.find(name);
  if (it == paramIds_.end()) {
    // The size is read before the insertion, so the first name gets 1 and the second 2. Id 0 is
    // not given to a name.
    it = paramIds_.emplace(std::string(name), uint32_t(paramIds_.size() + 1)).first;
  }
  return it->second;
}

void Engine::addSystem(std::unique_ptr<WorldSystem> s) { systems_.push_back(std::move(s)); }

void Engine::componentAttached(Component& c) {
  Behaviour* b = c.asBehaviour();
  if (!b) {
    return;
  }
  if (building_ > 0) {
    pendingAwake_.emplace_back(b);
  } else {
    b->onAwake();
  }
}

void Engine::endBuilding() {
  if (--building_ > 0) {
    return;
  }
  // The list is taken out before any hook runs: onAwake may clone a template, and with building_
  // back at 0 that clone ends its own building and empties pendingAwake_ itself.
  auto awake = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& r : awake) {
    if (Behaviour* b = r.get()) {
      b->onAwake();
    }
  }
}

Entity& Engine::clone(const Template& t, Vec3 position, Quat rotation) {
  // Raising the count holds back the awakes of everything the template attaches until the root has
  // its position and rotation, so onAwake sees the final pose. Inside a scene build they wait
  // longer still, for the outermost endBuilding.
  ++building_;
  Entity& root = scene_.create(t.name + "(Clone)");
  if (t.build) {
    t.build(root);
  }
  root.setPosition(position);
  root.setRotation(rotation);
  endBuilding();
  if (trace_.enabled()) {
    trace_.event("clone", {{"name", root.name()}, {"tag", root.tag()}});
  }
  return root;
}

void Engine::destroy(Entity* e) {
  if (!e || e->destroyPending_) {
    return;
  }
  scene_.markDestroyed(*e);
  if (trace_.enabled()) {
    trace_.event("destroy", {{"name", e->name()}, {"tag", e->tag()}});
  }
}

void Engine::destroy(Component* c) {
  if (!c || c->destroyPending_) {
    return;
  }
  c->destroyPending_ = true;
  ++c->entity_->componentStamp_;
  scene_.markDestroyed(*c);
  scene_.layoutChanged();
}

void Engine::buildScene(std::string_view name) {
  auto it = sceneBuilders_.find(name);
  // An unknown name returns before anything is torn down, so the running scene goes on untouched.
  if (it == sceneBuilders_.end()) {
    std::fprintf(stderr, "bounce-brawl: no scene named \"%.*s\"; staying in \"%s\"\n", int(name.size()), name.data(),
                 sceneName_.c_str());
    return;
  }
  for (auto& s : systems_) {
    s->sceneUnloading();
  }
  scene_.clear();
  waiting_.clear();
  endOfFrame_.clear();
  // Input meant for the old scene must not reach the new one. A press held across the load is
  // forgotten too: its later release finds pointerHeld_ false and is ignored.
  pointerQueue_.clear();
  pointerHeld_ = false;
  pointerTarget_ = EntityRef();
  pressedButton_ = EntityRef();
  pointerOnUi_ = false;
  sceneName_ = std::string(name);
  // Cleared before the builder runs, so a builder that calls setPaused(true) still gets a paused
  // scene.
  paused_ = false;
  ++building_;
  it->second(*this);
  endBuilding();
  for (auto& s : systems_) {
    s->sceneLoaded();
  }
  if (trace_.enabled()) {
    trace_.event("scene", {{"name", sceneName_}});
  }
}

void Engine::startScene(std::string_view name) { buildScene(name); }

// Only the name is stored, so of several calls in one frame the last one decides.
void Engine::loadScene(std::string_view name) { pendingScene_ = std::string(name); }

void Engine::startIfNeeded(Behaviour& b) {
  if (b.started_) {
    return;
  }
  // Set before the hook, so that a nested call made from within onStart does not start the
  // behaviour twice.
  b.started_ = true;
  b.onStart();
}

// Both stages walk a snapshot of the behaviour list (hooks may add behaviours). The snapshot's buffer
// is kept between frames; taken out while in use, so that a nested call builds its own.
std::vector<Behaviour*> Engine::snapshotBehaviours() {
  std::vector<Behaviour*> list = std::move(hookList_);
  const auto& all = scene_.behaviours();
  reserveGrowing(list, all.size());
  list.assign(all.begin(), all.end());
  return list;
}

void Engine::runStarts() {
  std::vector<Behaviour*> list = snapshotBehaviours();
  for (Behaviour* b : list) {
    // Tested when each entry's turn comes, because an earlier onStart may have destroyed or
    // deactivated it. The pointer itself still holds, as components are freed only at the end of
    // the frame. An inactive behaviour stays unstarted and is looked at again next frame.
    if (b->started_ || b->destroyPending() || b->entity().destroyPending() || !b->entity().activeInHierarchy()) {
      continue;
    }
    startIfNeeded(*b);
  }
  hookList_ = std::move(list);
}

void Engine::runUpdates() {
  std::vector<Behaviour*> list = snapshotBehaviours();
  for (Behaviour* b : list) {
    if (b->destroyPending() || b->entity().destroyPending() || !b->entity().activeInHierarchy()) {
      continue;
    }
    if (framePaused_ && !b->updatesWhilePaused()) {
      continue;
    }
    // This catches behaviours added since runStarts and, in a paused frame where runStarts is
    // skipped, those that update while paused. The conditions are tested again below because
    // onStart may destroy or deactivate its own entity.
    startIfNeeded(*b);
    if (b->destroyPending() || b->entity().destroyPending() || !b->entity().activeInHierarchy()) {
      continue;
    }
    b->onUpdate();
  }
  hookList_ = std::move(list);
}

void Engine::resumeDue() {
  if (waiting_.empty()) {
    return;
  }
  // The due ones leave the list in order and the rest close up behind them; the buffer is taken out
  // while the routines run, since they may wait again.
  std::vector<Waiting> now = std::move(dueBuffer_);
  now.clear();
  size_t kept = 0;
  for (const Waiting& w : waiting_) {
    // The tolerance matters for sums: ten additions of 0.1 give 0.9999999999999999, and a wait due
    // at 1.0 should still end on the tenth, not one frame late.
    if (w.due <= time_.time + kTimeEpsilon) {
      now.push_back(w);
    } else {
      // Safe to do in place, since kept is at most the index being read. With entries A, B, C and
      // only B due, A stays, C moves to the second place and the list shrinks to two.
      waiting_[kept++] = w;
    }
  }
  waiting_.resize(kept);
  for (const Waiting& w : now) {
    resume(w.id);
  }
  dueBuffer_ = std::move(now);
}

void Engine::resumeEndOfFrame() {
  // A routine that waits for the end of the frame again goes onto the emptied member list, so it
  // resumes next frame instead of looping here.
  auto list = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (uint64_t id : list) {
    resume(id);
  }
}

void Engine::advanceAnimators() {
  const float dt = time_.deltaTime;
  // Clip events may add or destroy animators: walk a snapshot, in a buffer kept between frames.
  std::vector<Animator*> list = std::move(animatorList_);
  scene_.collect<Animator>(list);
  for (Animator* a : list) {
    if (a->destroyPending() || a->entity().destroyPending() || !a->entity().activeInHierarchy()) {
      continue;
    }
    a->advance(dt);
  }
  animatorList_ = std::move(list);
}

// ---------------------------------------------------------------- pointer

void Engine::pointerPress(Vec2 p) { pointerQueue_.push_back({PointerRaw::Press, p, nullptr}); }
void Engine::pointerMove(Vec2 p) { pointerQueue_.push_back({PointerRaw::Move, p, nullptr}); }
void Engine::pointerRelease(Vec2 p) { pointerQueue_.push_back({PointerRaw::Release, p, nullptr}); }
void Engine::pointerCall(std::function<void()> f) {
  pointerQueue_.push_back({PointerRaw::Call, pointerPos_, std::move(f)});
}

Entity* Engine::buttonAt(Vec2 p) const { return bb::buttonAt(scene_, p, screen_); }

namespace {

bool takesPointer(const Entity& e) {
  for (const auto& c : e.components()) {
    if (const Behaviour* b = c->asBehaviour(); b && b->takesPointer()) {
      return true;
    }
  }
  return false;
}

}  // namespace

Entity* Engine::nearestPressable(Vec2 p) const {
  const Camera* cam = scene_.first<Camera>();
  // The slop is scaled to pixels: 20 reference units at a UI scale of 1.5 reach 30 pixels.
  const float slop = pickSlop_ * UiLayout::fit(screen_).scale;
  if (!cam || slop <= 0.0f) {
    return nullptr;
  }
  Entity* best = nullptr;
  float bestDistance = slop;
  for (Entity* e : scene_.entities()) {
    if (!e->activeInHierarchy() || e->destroyPending() || !takesPointer(*e)) {
      continue;
    }
    // The screen box of its colliders' corners (its position alone without one).
    Vec2 lo(1e30f), hi(-1e30f);
    const auto add = [&](Vec3 world) {
      Vec2 px;
      if (cam->worldToScreen(world, screen_, px)) {
        lo = glm::min(lo, px);
        hi = glm::max(hi, px);
      }
    };
    add(e->position());
    if (const Collider* col = e->get<Collider>(); col && !col->isTrigger) {
      // Half extents depend on the shape. A box of size (2, 4, 2) gives (1, 2, 1). A sphere takes
      // size.x as its radius. The other shapes take size.x as radius and size.y as full height, so
      // a radius of 0.5 and a height of 2 give (0.5, 1, 0.5).
      const Vec3 half = col->shape == ColliderShape::Box      ? 0.5f * col->size
                        : col->shape == ColliderShape::Sphere ? Vec3(col->size.x)
                                                              : Vec3(col->size.x, 0.5f * col->size.y, col->size.x);
      for (int k = 0; k < 8; ++k) {
        // The three low bits of k choose the signs, so 0 to 7 cover the eight corners: k = 5 is
        // +x, -y, +z.
        const Vec3 corner(k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 4 ? half.z : -half.z);
        add(e->position() + e->rotation() * ((col->center + corner) * e->localScale()));
      }
    }
    // No point could be projected, so the box still has its inverted starting bounds and the
    // entity is skipped.
    if (lo.x > hi.x) {
      continue;
    }
    // Distance from the pixel to the box, 0 inside it. For a box from (100, 100) to (200, 200) and
    // a press at (230, 240) the overshoot is (30, 40), so d is 50.
    const float d = glm::length(glm::max(glm::max(lo - p, p - hi), Vec2(0.0f)));
    // The first candidate may lie exactly at the slop; later ones must be strictly nearer, so a
    // tie keeps the earlier entity.
    if (best ? d < bestDistance : d <= slop) {
      best = e;
      bestDistance = d;
    }
  }
  return best;
}

bool Engine::clickButton(std::string_view name) {
  for (Button* b : scene_.componentsOf<Button>()) {
    if (b->entity().name() != name) {
      continue;
    }
    if (trace_.enabled()) {
      trace_.event("click", {{"name", b->entity().name()}});
    }
    ++buttonsClicked_;
    b->press();
    return true;
  }
  return false;
}

void Engine::handlePointer() {
  if (pointerStageHook) {
    pointerStageHook();
  }
  // The queue is taken out before it is walked, so events that a handler queues wait for the next
  // frame's pointer stage.
  auto queue = std::move(pointerQueue_);
  pointerQueue_.clear();
  for (const PointerRaw& ev : queue) {
    if (ev.kind == PointerRaw::Call) {
      ev.call();
      continue;
    }
    pointerPos_ = ev.pos;
    switch (ev.kind) {
      case PointerRaw::Press: {
        // A second press before the release is ignored, so the first target keeps the pointer.
        if (pointerHeld_) {
          break;
        }
        pointerHeld_ = true;
        pointerTarget_ = EntityRef();
        pressedButton_ = EntityRef();
        pointerOnUi_ = false;
        if (Entity* btn = buttonAt(ev.pos)) {
          pointerOnUi_ = true;
          pressedButton_ = btn;
          break;
        }
        if (framePaused_) {
          break;
        }
        Camera* cam = scene_.first<Camera>();
        if (!cam) {
          break;
        }
        Vec3 o, d;
        cam->screenRay(ev.pos, screen_, o, d);
        Entity* hit = nullptr;
        for (auto& s : systems_) {
          if ((hit = s->pick(o, d))) {
            break;
          }
        }
        // When the ray hits nothing, or something that does not take presses such as a floor, a
        // pressable entity within the slop is preferred. Without one the original hit, if any,
        // still gets the hook.
        if (!hit || !takesPointer(*hit)) {
          if (Entity* near = nearestPressable(ev.pos)) {
            hit = near;
          }
        }
        if (!hit) {
          break;
        }
        pointerTarget_ = hit;
        forBehaviours(*hit, [&](Behaviour& b) { b.onPointerDown({ev.pos}); });
        break;
      }
      // A move has already done its work by updating pointerPos_ above; the drag hook follows
      // once, after the queue. Calls were handled before the switch.
      case PointerRaw::Move:
      case PointerRaw::Call:
        break;
      case PointerRaw::Release: {
        if (!pointerHeld_) {
          break;
        }
        pointerHeld_ = false;
        if (pointerOnUi_) {
          Entity* btn = pressedButton_.get();
          // The button fires only if the release is over the same button, so sliding off it
          // cancels the click.
          if (btn && buttonAt(ev.pos) == btn) {
            if (trace_.enabled()) {
              trace_.event("click", {{"name", btn->name()}});
            }
            if (auto* b = btn->get<Button>()) {
              b->press();
            }
          }
        } else if (Entity* t = pointerTarget_.get()) {
          forBehaviours(*t, [&](Behaviour& b) { b.onPointerUp({ev.pos}); });
        }
        pointerTarget_ = EntityRef();
        pressedButton_ = EntityRef();
        pointerOnUi_ = false;
        break;
      }
    }
  }
  // One drag per frame with the latest position, even if the pointer stood still: moves to (10, 0)
  // and (20, 0) give a single drag at (20, 0).
  if (pointerHeld_ && !pointerOnUi_ && !framePaused_) {
    if (Entity* t = pointerTarget_.get()) {
      forBehaviours(*t, [&](Behaviour& b) { b.onPointerDrag({pointerPos_}); });
    }
  }
}

// ---------------------------------------------------------------- frame

void Engine::endFrame() {
  // These routines run before the flush, so what they destroy still goes in this frame, and the
  // hook after it sees the scene without the destroyed objects.
  resumeEndOfFrame();
  scene_.flush();
  if (endOfFrameHook) {
    endOfFrameHook();
  }
  if (pendingScene_) {
    // The request is taken out and reset before building, so a loadScene call made by the builder
    // survives and is served at the end of the next frame.
    std::string name = std::move(*pendingScene_);
    pendingScene_.reset();
    buildScene(name);
  }
}

void Engine::frame(double unscaledDt) {
  // 1
  // Game time sums in double so that long runs keep whole-frame times exact enough to compare.
  framePaused_ = paused_;
  // A negative frame length counts as 0. The clamp comes before the time scale, so 0.02 s at scale
  // 0.5 advances game time by 0.01 and unscaled time by 0.02.
  const double u = std::min(std::max(unscaledDt, 0.0), double(Time::kMaxFrameTime));
  const double scaled = framePaused_ ? 0.0 : u * double(time_.timeScale);
  time_.unscaledDeltaTime = float(u);
  time_.deltaTime = float(scaled);
  time_.time += scaled;
  time_.unscaledTime += u;
  // 2
  if (!framePaused_) {
    runStarts();
  }
  // 3
  time_.fixedAccumulator += scaled;
  // What is left over carries to the next frame: an accumulator worth 2.5 steps runs two and keeps
  // half a step. A paused frame adds 0.
  while (time_.fixedAccumulator + kTimeEpsilon >= kFixedStepSeconds) {
    time_.fixedAccumulator -= kFixedStepSeconds;
    time_.inFixedStep = true;
    for (auto& s : systems_) {
      s->fixedStep();
    }
    time_.inFixedStep = false;
    ++time_.fixedSteps;
  }
  // 4
  handlePointer();
  // 5
  runUpdates();
  if (!framePaused_) {
    // 6
    resumeDue();
    // 7
    advanceAnimators();
  }
  // 8
  if (drawHook) {
    drawHook();
  }
  // 9
  endFrame();
  // Counted last, so every stage and hook of this frame sees the same number.
  ++time_.frame;
}

}  // namespace bb
