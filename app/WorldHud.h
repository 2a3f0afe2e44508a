#pragma once
// What the client draws over the world, anchored to it and facing the screen: the badge of every
// board that says what it does (WorldLabel), the count of every crowd over its leader (on the pad
// while it fills, in flight), the fighters of each side in the ring on its near apron, and a short floating label where
// an effect has just happened, as its board kind's row words it ("x2" with the characters gained, "BIG!", "SHIELD!",
// ...). A crowd's count bumps when it grows, hard when a gate doubles it. Drawn under the UI, so panels and dialogs
// cover it. Every frame the labels are laid out on the screen (app/LabelLayout.h) so none covers another or the UI's
// own widgets.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/CrowdWatch.h"
#include "app/LabelLayout.h"
#include "flow/EffectEvents.h"
#include "platform/Entity.h"
#include "platform/Services.h"
#include "platform/render/Ui.h"

namespace bb {

class Engine;
class Scene;

struct HudItem {
  enum class Kind : std::uint8_t { Sign, Badge, Floater, Meter, Tally };
  Kind kind = Kind::Sign;
  std::string text;
  std::string sub;    // a smaller second line (a floater's "+N"); a badge's side, in words before its count;
                      // the tally's enemy half ("3 CPU") beside its player half in `text`
  Vec2 at{0.0f};      // reference units (see platform/UI.h)
  float size = 0.0f;  // text height, reference units
  Vec4 color{1.0f};
  float alpha = 1.0f;
  int rank = 0;       // layout order: the player's effects and counts first, far labels last
  uint64_t key = 0;   // the same label over frames
  bool own = false;   // the player's own count or effect: never left out
  float fill = 0.0f;  // a meter's health left, 0 to 1
  Vec4 other{1.0f};   // the tally's enemy half
};

// Text width in reference units for a text height; the drawing measures with its font.
using TextMeasure = std::function<float(std::string_view text, float size)>;
// A width for bold capitals and digits when no font is at hand (a little wide, never narrow).
float estimateTextWidth(std::string_view text, float size);
// The box an item covers as drawn: its centre and full size.
LabelRect hudItemBox(const HudItem& it, const TextMeasure& measure);
// The UI's shown widgets that world labels keep off (buttons, bars, texts), reference units;
// dialogs are left out, since they cover the world anyway.
std::vector<LabelRect> hudObstacles(const Engine& engine);
// The whole window in reference units, less a margin: every world label stays inside it.
LabelRect hudSafeArea(Vec2 screen);

// A world point on the UI's reference screen through the scene's camera; false when it is behind
// the camera or there is none. `perUnit` is the reference units one world unit spans there.
bool worldToReference(const Engine& engine, Vec3 world, Vec2& at, float& perUnit);

class WorldHud {
 public:
  // Once per drawn frame, dt seconds after the last: follows the crowds and ages the floaters.
  void update(Engine& engine, float dt);
  // What stands over the world now, in drawing order, each at its anchor.
  std::vector<HudItem> items(const Engine& engine) const;
  // The same laid out for this frame: moved aside, shrunk, or left out where they would cover each
  // other or the UI. Call once per drawn frame (it remembers where each label went).
  std::vector<HudItem> laidOut(const Engine& engine, const TextMeasure& measure);
  void draw(const Engine& engine, render::Ui& ui);

  const CrowdWatch& watch() const { return watch_; }

 private:
  struct Floater {
    EffectEvent event;
    float age = 0.0f;
    uint64_t id = 0;
    std::string text, sub;  // the kind's shout, and the characters a gate added
    Vec4 colour{1.0f};
  };
  // The floater's words and colour from its board kind's row; false when it has none to show.
  static bool floaterText(Floater& f, std::string_view language);
  struct Bump {
    float age = 10.0f;  // since the last growth
    float strength = 0.0f;
    int count = 0;
  };
  CrowdWatch watch_;
  std::vector<Floater> floaters_;
  std::unordered_map<uint64_t, Bump> bumps_;  // by leader serial
  LabelLayout layout_;
  uint64_t floatersMade_ = 0;       // for their keys
  std::optional<uint64_t> cursor_;  // the effect events read so far
};

}  // namespace bb
