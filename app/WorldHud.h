#pragma once
// What the client draws over the world, anchored to it and facing the screen: the badge of every
// board that says what it does (WorldLabel), the count of every crowd over its leader (on the pad
// while it fills, in flight), and a short floating label where an effect has just happened ("x2"
// with the characters gained, "BIG!", "POWER!"). A crowd's count bumps when it grows, hard when a
// gate doubles it. Drawn under the UI, so panels and dialogs cover it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/CrowdWatch.h"
#include "platform/Engine.h"
#include "platform/render/Ui.h"

namespace bb {

struct HudItem {
  enum class Kind : std::uint8_t { Sign, Badge, Floater };
  Kind kind = Kind::Sign;
  std::string text;
  std::string sub;    // a smaller second line (a floater's "+N")
  Vec2 at{0.0f};      // reference units (see platform/UI.h)
  float size = 0.0f;  // text height, reference units
  Vec4 color{1.0f};
  float alpha = 1.0f;
};

// A world point on the UI's reference screen through the scene's camera; false when it is behind
// the camera or there is none. `perUnit` is the reference units one world unit spans there.
bool worldToReference(const Engine& engine, Vec3 world, Vec2& at, float& perUnit);

class WorldHud {
 public:
  // Once per drawn frame, dt seconds after the last: follows the crowds and ages the floaters.
  void update(Engine& engine, float dt);
  // What stands over the world now, in drawing order.
  std::vector<HudItem> items(const Engine& engine) const;
  void draw(const Engine& engine, render::Ui& ui) const;

  const CrowdWatch& watch() const { return watch_; }

 private:
  struct Floater {
    CrowdEvent event;
    float age = 0.0f;
  };
  struct Bump {
    float age = 10.0f;  // since the last growth
    float strength = 0.0f;
    int count = 0;
  };
  CrowdWatch watch_;
  std::vector<Floater> floaters_;
  std::unordered_map<uint64_t, Bump> bumps_;  // by leader serial
};

}  // namespace bb
