#pragma once
// A navigation agent on an entity: moved by the crowd of the scene's navigation mesh, it steers its
// entity's rigid body horizontally (gravity and contacts stay with physics). Several agents may sit on
// one entity; each is its own component, and game code steers the first.
//
// Contract (see platform/nav/NavSystem.h): enabled, speed and destination take effect at the next
// fixed step; radius, height and acceleration are read once, when the agent joins the crowd. Only the
// first agent of an entity takes part in the crowd (and a slot of it) and steers its body; the
// others wait outside the crowd, keeping their settings, until they become the first. A dynamic body stops on the spot
// (x/z velocity zeroed once) when game code disables its agent, unless game code sets a velocity itself that frame.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace bb {

class NavAgent;
class NavBackend {
 public:
  virtual ~NavBackend() = default;
  virtual void detach(NavAgent& agent) = 0;
};

class NavAgent final : public Component {
 public:
  std::string typeName() const override { return "NavAgent"; }
  void onAttach() override;
  void onDetach() override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  float speed() const { return speed_; }
  void setSpeed(float s);
  Vec3 destination() const { return destination_; }
  void setDestination(Vec3 d);
  bool hasDestination() const { return hasDestination_; }
  // The velocity the agent wants this step (zero when disabled or off the mesh).
  Vec3 desiredVelocity() const { return desired_; }

  // ---- for the navigation system
  void cacheDesired(Vec3 v) { desired_ = v; }
  bool dirty = true;
  int32_t backendId = -1;
  NavBackend* backend = nullptr;
  float radius = 0.4f;
  float height = 1.8f;
  float acceleration = 30.0f;

 private:
  bool enabled_ = true;
  float speed_ = 3.5f;
  Vec3 destination_{0.0f};
  bool hasDestination_ = false;
  Vec3 desired_{0.0f};
};

}  // namespace bb
