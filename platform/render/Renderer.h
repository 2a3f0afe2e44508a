#pragma once
// The drawing layer of the windowed client.
//
// Each frame the client hands over plain lists: mesh instances, ground shadows, polylines,
// particles and UI calls, between beginFrame and endFrame. Nothing is drawn until endFrame, which
// buckets the instances by mesh (and by one of three levels of detail, chosen by projected size)
// and draws each bucket with one instanced call, so the number of draw calls stays the same
// whether the crowd holds ten characters or ten thousand. Pass order:
// sky, opaque meshes, blob shadows, ribbons, translucent meshes, billboards (particles, dotted
// lines), UI.
//
// Contract: every call needs the OpenGL context current on the calling thread; init first,
// submit only between beginFrame and endFrame (an assert says so otherwise). Bad values in the
// lists (NaN matrices, negative widths) are reported on stderr once and skipped or replaced;
// nothing here throws.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/render/Diagnostics.h"
#include "platform/render/Font.h"
#include "platform/render/Lines.h"
#include "platform/render/Particles.h"
#include "platform/render/Types.h"
#include "platform/render/Ui.h"

namespace bb::render {

struct RendererOptions {
  std::string fontPath;                // empty: $BB_FONT, then defaultFontPaths()
  FontExtras fontExtras;               // the catalogues' further glyphs and the font that draws them
  std::filesystem::path fontCacheDir;  // where the baked font atlas is kept; empty: baked every time
  std::u32string firstGlyphs;          // non-empty: baked at once, the rest of the atlas in steps (bakeFont)
  // Instances whose largest side projects to fewer pixels than this use a low-detail mesh, and
  // below a quarter of it the lowest.
  float lowDetailBelowPixels = 28.0f;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds shaders, meshes and the font atlas on the current context (OpenGL 3.3 core). Returns
  // false with the reason in `error`: a shader that does not compile, or the font not found
  // (the message lists every path looked at).
  bool init(std::string& error, const RendererOptions& options = {});
  // Frees the GL objects; the context must still be current. The destructor calls it.
  void shutdown();
  bool ready() const;

  // The drawable size in pixels (SDL_GL_GetDrawableSize on high-DPI screens, not the window
  // size). Sizes of 0 are allowed (a minimised window) and draw nothing.
  void resize(int drawableWidth, int drawableHeight);
  int width() const;
  int height() const;
  // The world (everything but the UI) is drawn at this fraction of the drawable's size in each
  // axis and stretched over it, which saves a CPU rasteriser most of its work; the UI stays sharp
  // and every pixel position (picks, the UI) stays as at scale 1. A value outside (0, 1] is
  // reported and reads as 1.
  void setSceneScale(float scale);
  float sceneScale() const;
  // Multisampling of the world: it is drawn into an offscreen target of that many samples and
  // resolved onto the screen, under the UI (0, the default: none). Clamped to what the driver
  // offers (call after init); a driver that refuses the target is reported once and the world is
  // drawn without from then on, which samples() then reads.
  void setSamples(int samples);
  int samples() const;

  void beginFrame(const Camera& camera, const Lighting& lighting = {});
  void submit(const Instance& instance);
  void submit(std::span<const Instance> instances);
  void submit(Mesh mesh, const Mat4& model, Vec4 color) { submit(Instance{mesh, model, color}); }
  // Instances that stay as they are frame after frame (the scenery), all opaque: kept in the
  // renderer's own buffers, sorted into buckets and uploaded again only when `key` differs from the
  // last frame's or the camera moved, and drawn before the frame's other instances of each mesh. At
  // most one list a frame; key 0 is none.
  void submitStill(std::span<const Instance> instances, std::uint64_t key);
  void submitShadow(const Shadow& shadow);
  void submitShadows(std::span<const Shadow> shadows);
  void submitLine(std::span<const Vec3> points, const LineStyle& style);
  void submitParticles(const ParticleSystem& particles);
  // The UI list of this frame, laid out for the current drawable size.
  Ui& ui();
  // Draws everything submitted since beginFrame into the back buffer. Swapping is the window's job.
  void endFrame();

  const FrameStats& stats() const;
  // Reads the back buffer (call after endFrame, before swapping) and writes an RGB PNG.
  bool screenshot(const std::string& path, std::string& error) const;
  const Camera& camera() const;
  const FontAtlas& font() const;
  // Bakes the atlas again from the same font file with other extras (kept in the same cache);
  // false with the reason, the atlas unchanged, when it cannot.
  bool setFontExtras(const FontExtras& extras, std::string& error);
  // Whether frames draw the sky behind the world; without it a frame starts from the clear colour
  // (for a screen with no world, whose UI covers the whole window).
  void setSkyShown(bool shown);
  // Bakes the rest of the font atlas (RendererOptions::firstGlyphs) for about `seconds`.
  void bakeFont(double seconds);
  bool bakingFont() const;
  Diagnostics& diagnostics();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bb::render
