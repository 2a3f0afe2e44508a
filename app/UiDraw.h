#pragma once
// The scene's UI as the client draws it: every shown UIRect, ordered by layer (a child never below
// its parent), then creation order: the order the engine routes presses by, so what is drawn on top
// is what takes the press. A big plain panel is a dialog: it dims the game and pops in.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/render/Ui.h"

namespace bb {

class Engine;
class Entity;
class Scene;
class Text;

// The shown UI entities in drawing order: by layer (a child never below its parent), then by
// creation order, which is also the order the engine gives presses to overlapping buttons.
std::vector<Entity*> uiDrawOrder(const Scene& scene);

// The face a button is drawn with: its colour, lifted towards the UI's blue when it is dark.
Vec4 buttonFace(Vec4 colour);

// The size a text is drawn at (reference units, before a dialog's pop): its own times the player's
// text size, shrunk where it would run wider than its place; `wideAt(size)` is its width at a size.
float fittedTextSize(const Text& t, float textScale, const std::function<float(float)>& wideAt);

// A plain panel big enough to be a dialog (settings, the end panels): it dims the game behind it.
bool isModalPanel(const Entity& e);

class UiDraw {
 public:
  // Records the UI of the current scene into `ui` (already begun for the drawable); `clock` is the
  // drawing's own time in seconds, which dialogs pop in by.
  void draw(Engine& engine, render::Ui& ui, double clock);
  // The hints drawn in their rest pose (the last frame before the window stops drawing).
  void setAtRest(bool atRest) { atRest_ = atRest; }
  // Of the last draw: no dialog still popping in or fading its dimming.
  bool settled() const { return settled_; }
  // Of the last draw: an opaque sky filled the whole window, hiding the world.
  bool covered() const { return covered_; }

 private:
  struct PanelMemory {
    double since = 0.0;  // clock when it was first shown
    uint64_t seen = 0;
  };
  std::unordered_map<uint64_t, PanelMemory> panels_;  // dialogs shown, by entity serial
  uint64_t frame_ = 0;
  bool atRest_ = false, settled_ = true, covered_ = false;
};

}  // namespace bb
