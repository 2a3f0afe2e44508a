#pragma once
// Engine: one running game. It owns the scene, the templates and scene builders the content
// registers, time, timed routines, input, services and the per-run state store, and it runs the
// frame order in one place (frame()). Nothing here is global, so two engines can run side by side.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Entity.h"
#include "platform/Prefs.h"
#include "platform/Routine.h"
#include "platform/RunState.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/StringHash.h"
#include "platform/Template.h"
#include "platform/WorldSystem.h"

namespace bb {

class Animator;
struct RaycastHit;

class Engine {
 public:
  explicit Engine(uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- content registration
  void addTemplate(Template t);
  // Withdraws a template: later look-ups find none. The object itself lives on with the engine, so
  // a pointer taken earlier still reads it.
  void removeTemplate(std::string_view name);
  const Template* findTemplate(std::string_view name) const;
  // "Loading a template by resource name"; nullptr when there is none.
  const Template* loadResource(std::string_view name) const { return findTemplate(name); }
  // Rises with every template added or withdrawn: code that looks one up every frame keeps the
  // answer while this stays.
  uint64_t templatesRevision() const { return templatesRevision_; }
  void addScene(std::string name, std::function<void(Engine&)> build);

  // ---- scenes
  // Loads now (before the first frame); later loads go through loadScene.
  void startScene(std::string_view name);
  // Replaces the current scene once the current frame has finished.
  void loadScene(std::string_view name);
  const std::string& sceneName() const { return sceneName_; }
  Scene& scene() { return scene_; }
  const Scene& scene() const { return scene_; }

  // ---- entities
  Entity& create(std::string name, Entity* parent = nullptr) { return scene_.create(std::move(name), parent); }
  // Builds the template's tree named "<name>(Clone)" at a world position and rotation.
  Entity& clone(const Template& t, Vec3 position, Quat rotation);
  // Destruction takes effect at the end of the frame (with the entity's children).
  void destroy(Entity* e);
  void destroy(Component* c);

  // ---- frame
  // One frame of the given unscaled length, in the frame order documented in Engine.cpp.
  void frame(double unscaledDt);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  float dt() const { return time_.dt(); }
  float timeScale() const { return time_.timeScale; }
  void setTimeScale(float s) { time_.timeScale = s; }
  // A paused game keeps drawing and answering UI buttons, and nothing else moves: game time, physics,
  // routines, animators and world pointer hooks stand still (unscaled time goes on). It takes effect
  // from the next frame; loading a scene ends it.
  void setPaused(bool p) { paused_ = p; }
  bool paused() const { return paused_; }
  // The systems' cost counters (thread CPU time of physics and navigation and of the library calls
  // in them) read a clock several times a step, a system call each: off unless a benchmark asks.
  void setCostCounters(bool on) { costCounters_ = on; }
  bool costCounters() const { return costCounters_; }

  // ---- services
  Random& random() { return random_; }
  Prefs& prefs() { return prefs_; }
  void setPrefs(Prefs p) { prefs_ = std::move(p); }
  Trace& trace() { return trace_; }
  Haptics& haptics() { return haptics_; }
  // State of one program run, one object per type, created on first use.
  template <class T>
  T& state() {
    if (void* p = findState(typeKey<T>())) {
      return *static_cast<T*>(p);
    }
    return *static_cast<T*>(keepState(typeKey<T>(), makeState<T>(*this)));
  }
  // The state of that type, or nullptr before its first use.
  void* findState(TypeKey key) {
    // A handful of types, asked for by every fighter every frame: a short scan of keys beats a hash.
    for (auto& [k, p] : state_) {
      if (k == key) {
        return p.get();
      }
    }
    return nullptr;
  }
  // Keeps a new state object under its type; returns it.
  void* keepState(TypeKey key, std::shared_ptr<void> object) {
    state_.emplace_back(key, std::move(object));
    return state_.back().second.get();
  }
  // A name interned as a small number, from 1 in the order this engine first saw each name (animator
  // parameters): code that reads a name every frame keeps the id and compares numbers instead.
  uint32_t paramId(std::string_view name);

  // ---- pointer input (pixels, y up). Raw events are queued and handled at the pointer stage.
  void pointerPress(Vec2 p);
  void pointerMove(Vec2 p);
  void pointerRelease(Vec2 p);
  // Runs `f` at the pointer stage in its place among the queued raw events, so a scripted click
  // or operation and a scripted press, drag or release keep the order they were given in.
  void pointerCall(std::function<void()> f);
  bool pointerHeld() const { return pointerHeld_; }
  Vec2 pointerPosition() const { return pointerPos_; }
  // The entity a held press went down on in the world (null for a press on the UI or on nothing).
  Entity* pointerTarget() const { return pointerHeld_ && !pointerOnUi_ ? pointerTarget_.get() : nullptr; }
  Vec2 screenSize() const { return screen_; }
  void setScreenSize(Vec2 s) { screen_ = s; }
  // A UI button whose entity has this name, shown; presses it. False when absent or hidden.
  bool clickButton(std::string_view name);
  // Buttons pressed through clickButton so far (keys, a controller, scenarios, the built-in
  // player): what the pointer presses the client hears as it presses them, these it hears here.
  std::uint64_t buttonsClicked() const { return buttonsClicked_; }
  // The entity a press at this pixel would reach (UI button entity, or collider under it).
  Entity* buttonAt(Vec2 p) const;
  // How near (reference units of platform/UiLayout.h, so it scales with the window like the UI) a
  // press must come to an entity whose behaviour takes presses when the ray under it misses; 0: off.
  void setPickSlop(float referenceUnits) { pickSlop_ = referenceUnits; }
  // The entity with a pointer-taking behaviour whose drawn box (its colliders' bounds on screen)
  // is nearest to the pixel, within the pick slop; nullptr when none is.
  Entity* nearestPressable(Vec2 p) const;

  // ---- systems and hooks
  void addSystem(std::unique_ptr<WorldSystem> s);
  template <class T>
  T* system() const {
    for (auto& s : systems_) {
      if (auto* t = dynamic_cast<T*>(s.get())) {
        return t;
      }
    }
    return nullptr;
  }
  // Asks the systems in order; the first that answers decides.
  bool raycast(Vec3 origin, Vec3 dir, float length, RaycastHit& out) {
    for (auto& s : systems_) {
      if (s->raycast(origin, dir, length, out)) {
        return true;
      }
    }
    return false;
  }
  std::function<void()> pointerStageHook;  // scenario commands of the pointer stage
  std::function<void()> drawHook;          // the windowed client draws here
  std::function<void()> endOfFrameHook;    // dump / quit commands

  // ---- routines (used by Routine and Behaviour)
  uint64_t registerRoutine(coro::coroutine_handle<Routine::promise_type> h, Behaviour* owner);
  void routineFinished(uint64_t id);
  void scheduleWait(uint64_t id, double seconds);
  void scheduleEndOfFrame(uint64_t id);
  void killRoutine(uint64_t id);
  // killRoutine without taking it off its owner's list: false while it cannot go (running, or unknown).
  bool dropRoutine(uint64_t id);
  size_t liveRoutines() const { return routines_.size(); }

  // Deliver a hook to every live behaviour of an entity (over a snapshot).
  template <class F>
  void forBehaviours(Entity& e, F&& f) {
    if (e.destroyPending() || !e.activeInHierarchy()) {
      return;
    }
    // The snapshot sits on the stack for the handful of behaviours an entity usually carries, so that
    // the thousands of contact reports of a step allocate nothing.
    // Beyond that (a fighter armed many times over) the rest go to a kept buffer; a hook that
    // delivers again meanwhile finds it taken and uses one of its own.
    constexpr size_t kInline = 16;
    Behaviour* inlineList[kInline];
    std::vector<Behaviour*> overflow;
    size_t n = 0;
    for (auto& c : e.components()) {
      if (Behaviour* b = c->asBehaviour()) {
        if (n < kInline) {
          inlineList[n++] = b;
        } else {
          if (overflow.empty()) {
            overflow.swap(overflowSpare_);
            overflow.clear();
          }
          overflow.push_back(b);
        }
      }
    }
    auto run = [&](Behaviour* b) {
      if (b->destroyPending() || e.destroyPending() || !e.activeInHierarchy()) {
        return;
      }
      f(*b);
    };
    for (size_t k = 0; k < n; ++k) {
      run(inlineList[k]);
    }
    for (Behaviour* b : overflow) {
      run(b);
    }
    if (overflow.capacity() > overflowSpare_.capacity()) {
      overflow.swap(overflowSpare_);
    }
  }
  void startIfNeeded(Behaviour& b);
  // Called by Entity when a subtree is deactivated.
  void killRoutinesIn(Entity& e);
  // Called by Scene when a component is attached (awakes are deferred while a tree is built).
  void componentAttached(Component& c);

 private:
  void buildScene(std::string_view name);
  // The behaviour list copied into hookList_'s buffer, which the caller hands back.
  std::vector<Behaviour*> snapshotBehaviours();
  void runStarts();
  void runUpdates();
  void resumeDue();
  void resumeEndOfFrame();
  void handlePointer();
  void advanceAnimators();
  void endFrame();
  void resume(uint64_t id);
  // Marks a routine suspended; false when it is gone (or was killed while it ran, and is now freed).
  bool suspendRoutine(uint64_t id);

  Scene scene_;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::vector<std::unique_ptr<Template>> withdrawn_;
  uint64_t templatesRevision_ = 0;
  std::map<std::string, std::function<void(Engine&)>, std::less<>> sceneBuilders_;
  std::string sceneName_;
  std::optional<std::string> pendingScene_;
  Time time_;
  Random random_;
  Prefs prefs_;
  Trace trace_;
  Haptics haptics_{trace_};
  std::vector<std::pair<TypeKey, std::shared_ptr<void>>> state_;
  std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> paramIds_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;

  struct RoutineRec {
    coro::coroutine_handle<Routine::promise_type> handle;
    Behaviour* owner = nullptr;
    bool running = false;
    bool killed = false;
  };
  std::unordered_map<uint64_t, RoutineRec> routines_;
  uint64_t nextRoutine_ = 1;
  struct Waiting {
    uint64_t id;
    double due;
  };
  std::vector<Waiting> waiting_;
  std::vector<Waiting> dueBuffer_;  // resumeDue's list, reused
  std::vector<uint64_t> endOfFrame_;
  // forBehaviours' buffer past its stack list, reused.
  std::vector<Behaviour*> overflowSpare_;

  std::vector<Behaviour*> hookList_;     // the behaviour snapshot of runStarts and runUpdates, reused
  std::vector<Animator*> animatorList_;  // advanceAnimators' snapshot, reused
  int building_ = 0;                     // >0 while a template or scene is built: awakes wait until it is done
  std::vector<Ref<Behaviour>> pendingAwake_;
  // Ends one level of building; the outermost wakes what was attached meanwhile, in attach order.
  void endBuilding();

  struct PointerRaw {
    enum Kind { Press, Move, Release, Call } kind;
    Vec2 pos;
    std::function<void()> call;
  };
  std::vector<PointerRaw> pointerQueue_;
  bool pointerHeld_ = false;
  Vec2 pointerPos_{0.0f};
  EntityRef pointerTarget_;
  EntityRef pressedButton_;
  bool pointerOnUi_ = false;
  bool paused_ = false;
  std::uint64_t buttonsClicked_ = 0;
  float pickSlop_ = 0.0f;
  bool framePaused_ = false;  // paused_ as this frame began
  bool costCounters_ = false;
  Vec2 screen_{540.0f, 960.0f};
};

}  // namespace bb
