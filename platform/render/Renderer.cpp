// Frame flow: beginFrame clears the lists; submits append to per-mesh buckets (opaque and
// translucent apart) and to the shadow, ribbon, billboard and UI lists; endFrame uploads each
// list into its own streaming buffer and issues one instanced draw per non-empty list. Per
// instance the GPU gets a model matrix and a colour; the vertex shader derives the normal matrix.
// Below a scene scale of 1 the world passes draw into a smaller offscreen target, which is then
// stretched over the screen before the UI is drawn on top at full resolution.
#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/render/Gl.h"
#include "platform/render/Meshes.h"
#include "platform/render/Png.h"
#include "platform/render/Shaders.h"

namespace bb::render {
namespace {

// One mesh instance as the vertex attributes read it: four matrix columns, then the colour, five
// vec4 in a row. Changing it means changing the instanceAttributes call in buildMeshes too.
struct MeshInstanceGpu {
  Mat4 model;
  Vec4 color;
};
// 64 bytes of matrix and 16 of colour. Padding would shift the fields away from the offsets that
// instanceAttributes works out from tightly packed floats.
static_assert(sizeof(MeshInstanceGpu) == 80);

struct ShadowGpu {
  Vec4 positionRadius;
  float strength;
};

// Shared by particles and by the dots of dotted lines. The shape travels as the number of its
// ParticleShape and additive as 1 or 0, because all attributes are floats.
struct BillboardGpu {
  Vec4 positionSize;
  Vec4 color;
  Vec4 params;  // rotation, shape, additive
};

bool finite(const Mat4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) {
        return false;
      }
    }
  }
  return true;
}
bool finite(Vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Sets float attributes `first`.. on the bound VAO from the bound buffer, one vec4 each unless
// `sizes` says otherwise, all advancing once per instance.
void instanceAttributes(GLuint first, std::initializer_list<int> sizes, GLsizei stride) {
  // Offsets add up from the sizes: {4, 1} from location 0 puts location 0 at byte 0 and location 1
  // at byte 16. The struct behind the buffer must hold its floats in this order without gaps.
  std::size_t offset = 0;
  GLuint loc = first;
  for (const int n : sizes) {
    glEnableVertexAttribArray(loc);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): OpenGL takes buffer offsets as pointers
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(loc, 1);
    offset += static_cast<std::size_t>(n) * sizeof(float);
    ++loc;
  }
}

// A buffer refilled while drawing, with the VAO that reads it. The VAO remembers the buffer by
// name, so the buffer has to stay the same one for as long as the VAO lives. The capacity is kept
// for gl::upload.
struct Stream {
  GLuint vao = 0, buffer = 0;
  std::size_t capacity = 0;
};

}  // namespace

struct Renderer::Impl {
  bool ready = false;
  bool skyShown = true;
  bool inFrame = false;
  int width = 0, height = 0;
  // Copies that beginFrame has checked and repaired. The passes read these and not what the caller
  // handed in.
  Camera camera;
  Lighting lighting;
  FontAtlas font;
  std::string fontFile;  // the font file the atlas was baked from, and where bakes are kept
  std::filesystem::path fontCacheDir;
  Ui ui;
  Diagnostics diag;
  FrameStats stats;
  gl::Uniforms uniforms;

  GLuint meshProgram = 0, skyProgram = 0, shadowProgram = 0, billboardProgram = 0, ribbonProgram = 0, uiProgram = 0,
         upscaleProgram = 0;
  GLuint atlas = 0, emptyVao = 0;
  // One mesh at one level of detail. The three streams share the vertices and indices but have
  // their own instance buffers, so opaque, translucent and still instances of the same mesh do not
  // overwrite each other within a frame.
  struct MeshGpu {
    GLuint vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    Stream opaque, translucent, still;
  };
  // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): a small constant
  static constexpr std::size_t kSlots = static_cast<std::size_t>(kMeshCount * kDetailLevels);  // kind * levels + detail
  std::array<MeshGpu, kSlots> meshes{};
  Stream shadowStream, billboardStream, ribbonStream, uiStream;

  void uploadAtlas() const {
    glBindTexture(GL_TEXTURE_2D, atlas);
    // The atlas has one byte per pixel, and OpenGL expects rows padded to 4 bytes by default: a
    // width of 1022 would be read in steps of 1024 and come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
  }

  std::array<std::vector<MeshInstanceGpu>, kSlots> opaque, translucent;
  // The still instances as last bucketed, what they were bucketed for, and whether this frame has
  // them (and must upload them first).
  std::array<std::vector<MeshInstanceGpu>, kSlots> still;
  // 0 stands for nothing bucketed; submitStill does not store a key of 0.
  std::uint64_t stillKey = 0;
  Camera stillCamera;
  float stillPixels = 0.0f;
  // stillChanged outlives the frame. If endFrame returns early for an empty window, the upload is
  // still owed and happens in the next opaque pass that shows the still instances.
  bool stillShown = false, stillChanged = false;
  float lowDetailBelowPixels = 28.0f;
  float pixelsPerUnitAtOneMetre = 1.0f;  // projection scale for the detail choice
  std::vector<ShadowGpu> shadows;
  std::vector<BillboardGpu> billboards;
  std::vector<RibbonVertex> ribbons;
  // Scratch space for submitLine, kept here so that dotted lines reuse one allocation.
  std::vector<Vec3> dots;

  float sceneScale = 1.0f;
  // The world passes' target below scale 1: colour texture and depth at the scaled size.
  struct SceneTarget {
    GLuint framebuffer = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  } target;
  // The size the world passes draw at.
  int sceneWidth() const;
  int sceneHeight() const;
  // Binds the scaled target, (re)made at the current size; false (reported once) when the driver
  // refuses it, and then the world is drawn at full size.
  bool bindSceneTarget();
  void freeSceneTarget();

  // Multisampling of the world passes: they draw into this target at the scene's size, which is then
  // resolved into the scene target. The window itself is single-sampled, so it is made once, before
  // anyone knows whether the renderer can afford samples.
  int samples = 0;
  struct SampledTarget {
    GLuint framebuffer = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
  } sampled;
  // Binds the multisampled target, (re)made at the scene target's size; false when the driver refuses
  // it, and then (reported once) the world is drawn without samples from here on.
  bool bindSampledTarget();
  void freeSampledTarget();

  // The programs are sent to the driver all at once, and asked how they went after.
  std::vector<std::pair<GLuint*, gl::ProgramBuild>> builds;
  void startPrograms();
  bool finishPrograms(std::string& error);
  void buildMeshes();
  void buildStreams();
  // The bucket and detail slot of an instance and what the GPU gets of it; false when it is not drawn
  // (reported when it is bad).
  bool place(const Instance& in, std::size_t& slot, MeshInstanceGpu& out);
  void drawMeshes(const std::array<std::vector<MeshInstanceGpu>, kSlots>& buckets, bool translucentPass,
                  const Mat4& viewProj);
  void drawBucket(const MeshGpu& g, const Stream& s, std::size_t count);
  void free();
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Deleting GL objects needs their context, so it must still be current when a ready renderer is
// destroyed.
Renderer::~Renderer() { shutdown(); }

// Sends every program off and notes in `builds` which member receives the result. Those pointers
// lead into this Impl, which the Renderer holds on the heap, so they stay valid until
// finishPrograms writes through them.
void Renderer::Impl::startPrograms() {
  using namespace shaders;
  const struct {
    GLuint* program;
    const char* name;
    const char* vertex;
    const char* fragment;
  } programs[] = {{&meshProgram, "mesh", kMeshVertex, kMeshFragment},
                  {&skyProgram, "sky", kScreenVertex, kSkyFragment},
                  {&shadowProgram, "shadow", kShadowVertex, kShadowFragment},
                  {&billboardProgram, "billboard", kBillboardVertex, kBillboardFragment},
                  {&ribbonProgram, "ribbon", kRibbonVertex, kRibbonFragment},
                  {&uiProgram, "ui", kUiVertex, kUiFragment},
                  {&upscaleProgram, "upscale", kScreenVertex, kUpscaleFragment}};
  builds.clear();
  for (const auto& p : programs) {
    // No status is asked for here: asking makes the driver finish that compile first, and the
    // programs could no longer be built side by side.
    builds.push_back({p.program, gl::startProgram(p.name, p.vertex, p.fragment)});
  }
}

bool Renderer::Impl::finishPrograms(std::string& error) {
  // Asked in order, after all were sent: the first that failed is the one reported.
  bool ok = true;
  // The loop goes on after a failure, so each started build is finished and each program member
  // holds either a usable name or 0. free() can then delete the ones that did succeed.
  for (auto& [program, build] : builds) {
    std::string why;
    *program = gl::finishProgram(build, why);
    if (*program == 0 && ok) {
      error = why;
      ok = false;
    }
  }
  builds.clear();
  return ok;
}

void Renderer::Impl::buildMeshes() {
  // A slot is kind * kDetailLevels + detail, the same formula as in place(). With three levels,
  // slot 7 is kind 7 / 3 = 2 at detail 7 % 3 = 1.
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    const MeshData data = makeMesh(static_cast<Mesh>(slot / kDetailLevels), static_cast<int>(slot % kDetailLevels));
    MeshGpu& m = meshes[slot];
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    for (Stream* s : {&m.opaque, &m.translucent, &m.still}) {
      glGenVertexArrays(1, &s->vao);
      glBindVertexArray(s->vao);
      glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
      glEnableVertexAttribArray(1);
      // NOLINTNEXTLINE(performance-no-int-to-ptr): OpenGL takes buffer offsets as pointers
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(sizeof(Vec3)));
      // The index buffer binding is part of the VAO, so it is repeated for each of the three. The
      // data itself goes up once, on the first round of the loop.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
      if (s == &m.opaque) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
      }
      glGenBuffers(1, &s->buffer);
      glBindBuffer(GL_ARRAY_BUFFER, s->buffer);
      // Position and normal hold locations 0 and 1, so the instance's matrix columns take 2 to 5
      // and its colour 6. The attribute pointers take hold of the buffer bound at this moment,
      // which is why the instance buffer is bound just before.
      instanceAttributes(2, {4, 4, 4, 4, 4}, sizeof(MeshInstanceGpu));
    }
  }
  // With no VAO bound, a later index buffer binding cannot change the last mesh's VAO by accident.
  glBindVertexArray(0);
}

void Renderer::Impl::buildStreams() {
  // The sky and upscale passes draw without any vertex attributes, but a core profile still wants
  // some VAO bound for a draw.
  glGenVertexArrays(1, &emptyVao);
  // Leaves the new VAO and buffer bound. The attribute calls after each make() act on them, so
  // each pair must stay together and in this order.
  auto make = [](Stream& s) {
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    glGenBuffers(1, &s.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
  };
  make(shadowStream);
  instanceAttributes(0, {4, 1}, sizeof(ShadowGpu));
  make(billboardStream);
  instanceAttributes(0, {4, 4, 4}, sizeof(BillboardGpu));
  make(uiStream);
  instanceAttributes(0, {4, 4, 4, 4, 4, 4, 4}, sizeof(UiItem));
  // Ribbons are plain triangles built on the CPU, so their attributes advance per vertex. They are
  // set by hand because instanceAttributes would make them advance per instance.
  make(ribbonStream);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex), reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        // NOLINTNEXTLINE(performance-no-int-to-ptr): OpenGL takes buffer offsets as pointers
                        reinterpret_cast<const void*>(offsetof(RibbonVertex, across)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        // NOLINTNEXTLINE(performance-no-int-to-ptr): OpenGL takes buffer offsets as pointers
                        reinterpret_cast<const void*>(offsetof(RibbonVertex, color)));
  glBindVertexArray(0);
}

// Checks the context, starts the shaders, loads the font, collects the shaders, then builds the
// GPU objects. `ready` is set only at the end. A failure after the shaders are started goes
// through free(), so init may be tried again with, say, another font.
bool Renderer::init(std::string& error, const RendererOptions& options) {
  Impl& m = *impl_;
  assert(!m.ready && "Renderer::init called twice; call shutdown() first");
  // Versions are ten times the major number plus the minor one: 41 reads as 4.1. Nothing has been
  // created yet, so this exit has nothing to free.
  if (const int v = gl::contextVersion(); v < gl::kNeededVersion) {
    error = std::string(gl::kApiName) + " " + std::to_string(gl::kNeededVersion / 10) + "." +
            std::to_string(gl::kNeededVersion % 10) + " is needed; the context offers " + std::to_string(v / 10) + "." +
            std::to_string(v % 10);
    return false;
  }
  // The shaders compile while the font is read and baked (in a browser, in its GPU process).
  m.startPrograms();
  // Font loading sits in a lambda so that a failure returns here and not out of init: the shader
  // builds already under way must be finished before anything is freed.
  const bool fontLoaded = [&] {
    // With first glyphs, those now and the rest in steps (bakeFont).
    auto loadFont = [&](const std::string& path) {
      return options.firstGlyphs.empty()
                 ? m.font.load(path, error, options.fontCacheDir, options.fontExtras)
                 : m.font.start(path, error, options.fontCacheDir, options.fontExtras, options.firstGlyphs);
    };
    if (!options.fontPath.empty()) {
      if (!loadFont(options.fontPath)) {
        return false;
      }
      m.fontFile = options.fontPath;
    } else {
      // The player's $BB_FONT first; one that is not a usable font is said so and the default serves.
      const std::vector<std::string> candidates = defaultFontPaths();
      const char* chosen = std::getenv(kFontEnvVar);
      // findFont gets both the player's choice and the defaults; its warning is printed but does
      // not stop the start.
      const FontLookup found = findFont(chosen, candidates);
      if (!found.warning.empty()) {
        std::fprintf(stderr, "bounce-brawl: %s\n", found.warning.c_str());
      }
      if (found.path.empty()) {
        error = found.error;
        return false;
      }
      m.fontFile = found.path;
      if (!loadFont(found.path)) {
        const FontLookup fallback = findFont(nullptr, candidates);
        // A second try makes sense only when the font that failed was the one named in the
        // environment and a default exists. A default font that fails to load is final, and its
        // error is returned.
        if (!chosen || found.path != chosen || fallback.path.empty()) {
          return false;
        }
        std::fprintf(stderr, "bounce-brawl: %s; using the default font\n", error.c_str());
        if (!loadFont(fallback.path)) {
          return false;
        }
        m.fontFile = fallback.path;
      }
    }
    return true;
  }();
  std::string shaderError;  // a font's failure is said first, as before the shaders were sent
  // finishPrograms stands first on purpose. With the operands swapped, a failed font would skip it
  // and the started builds would never be collected.
  if (!m.finishPrograms(shaderError) || !fontLoaded) {
    error = fontLoaded ? shaderError : error;
    m.free();
    return false;
  }
  m.buildMeshes();
  m.buildStreams();

  // Kept with fontFile so that setFontExtras can load the same font again later.
  m.fontCacheDir = options.fontCacheDir;
  glGenTextures(1, &m.atlas);
  m.uploadAtlas();
  // uploadAtlas left the atlas bound, so these apply to it. They belong to the texture and survive
  // later uploads. The default minifying filter expects mipmaps, which the atlas lacks, and would
  // leave it unusable for sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // OpenGL keeps an error until it is asked for, so this one check covers the buffers, VAOs and
  // texture built above.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while building the renderer";
    m.free();
    return false;
  }
  m.lowDetailBelowPixels = options.lowDetailBelowPixels;
  m.ready = true;
  return true;
}

// Deletes whatever exists and resets each name to 0, so it works on a half-built renderer, as when
// init fails, and does no harm when called again. The lists on the CPU, the size and the settings
// are kept.
void Renderer::Impl::free() {
  uniforms.forget();
  freeSampledTarget();
  freeSceneTarget();
  for (GLuint* p :
       {&meshProgram, &skyProgram, &shadowProgram, &billboardProgram, &ribbonProgram, &uiProgram, &upscaleProgram}) {
    if (*p) {
      glDeleteProgram(*p);
    }
    *p = 0;
  }
  auto freeStream = [](Stream& s) {
    if (s.vao) {
      glDeleteVertexArrays(1, &s.vao);
    }
    if (s.buffer) {
      glDeleteBuffers(1, &s.buffer);
    }
    s = Stream{};
  };
  for (MeshGpu& g : meshes) {
    if (g.vertices) {
      glDeleteBuffers(1, &g.vertices);
    }
    if (g.indices) {
      glDeleteBuffers(1, &g.indices);
    }
    freeStream(g.opaque);
    freeStream(g.translucent);
    freeStream(g.still);
    g = MeshGpu{};
  }
  for (Stream* s : {&shadowStream, &billboardStream, &ribbonStream, &uiStream}) {
    freeStream(*s);
  }
  if (emptyVao) {
    glDeleteVertexArrays(1, &emptyVao);
  }
  if (atlas) {
    glDeleteTextures(1, &atlas);
  }
  emptyVao = atlas = 0;
  // The buffers with the still instances are gone. Forgetting the key makes the next submitStill
  // with a key other than 0 bucket and upload them again, even if scene and camera are the same
  // after a new init.
  stillKey = 0;
  ready = false;
}

void Renderer::shutdown() {
  // free() clears `ready`, so an explicit shutdown followed by the destructor frees once.
  if (impl_ && impl_->ready) {
    impl_->free();
  }
}

bool Renderer::ready() const { return impl_->ready; }

// A negative size becomes 0, and endFrame draws nothing at size 0. The targets are not touched
// here; they are remade when next bound at a different size.
void Renderer::resize(int w, int h) {
  impl_->width = std::max(0, w);
  impl_->height = std::max(0, h);
}
int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }

void Renderer::setSceneScale(float scale) {
  // The finite test catches NaN, which would pass both comparisons. 0.5 is taken as it is, while
  // 0, 1.5 and NaN are reported and become 1.
  if (!std::isfinite(scale) || scale <= 0.0f || scale > 1.0f) {
    impl_->diag.report("scene-scale", "a scene scale outside (0, 1] was asked for; 1 is used");
    scale = 1.0f;
  }
  impl_->sceneScale = scale;
}
float Renderer::sceneScale() const { return impl_->sceneScale; }

void Renderer::setSamples(int samples) {
  Impl& m = *impl_;
  // The limit stays 0 until the renderer is ready, so samples have to be asked for after init.
  // With a driver limit of 4, a request for 8 becomes 4 and a negative one becomes 0.
  GLint most = 0;
  if (samples > 0 && m.ready) {
    glGetIntegerv(GL_MAX_SAMPLES, &most);
  }
  m.samples = std::clamp(samples, 0, static_cast<int>(most));
}
int Renderer::samples() const { return impl_->samples; }

// Rounds to whole pixels and keeps at least one, since a framebuffer needs a size: 1281 at scale
// 0.5 is 640.5 and becomes 641, and 1 at 0.25 rounds to 0 and becomes 1. At scale 1 the width
// passes through unchanged, even when it is 0.
int Renderer::Impl::sceneWidth() const {
  return sceneScale < 1.0f ? std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * sceneScale))) : width;
}
int Renderer::Impl::sceneHeight() const {
  return sceneScale < 1.0f ? std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * sceneScale)))
                           : height;
}

// Leaves the target's framebuffer bound on success and the window's on failure, so the caller can
// draw straight away. It also serves at scale 1 when multisampling needs somewhere to resolve to.
// A refusal is not remembered, so the next frame tries again.
bool Renderer::Impl::bindSceneTarget() {
  const int w = sceneWidth(), h = sceneHeight();
  if (target.framebuffer && target.width == w && target.height == h) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    return true;
  }
  freeSceneTarget();
  glGenTextures(1, &target.color);
  glBindTexture(GL_TEXTURE_2D, target.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear filtering smooths the stretch to the window, and clamping keeps the opposite edge from
  // bleeding in at the border.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &target.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    diag.report("scene-target", "the driver refuses the scaled scene's framebuffer; the scene is drawn at full size");
    freeSceneTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  target.width = w;
  target.height = h;
  return true;
}

bool Renderer::Impl::bindSampledTarget() {
  // The size is taken from the scene target, so bindSceneTarget must have succeeded first. The two
  // have to match because endFrame resolves one into the other without scaling.
  const int w = target.width, h = target.height;
  if (sampled.framebuffer && sampled.width == w && sampled.height == h && sampled.samples == samples) {
    glBindFramebuffer(GL_FRAMEBUFFER, sampled.framebuffer);
    return true;
  }
  freeSampledTarget();
  glGenRenderbuffers(1, &sampled.color);
  glBindRenderbuffer(GL_RENDERBUFFER, sampled.color);
  // The colour format is the same as the scene target's, as OpenGL ES demands for resolving
  // samples into it.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glGenRenderbuffers(1, &sampled.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, sampled.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &sampled.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, sampled.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sampled.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sampled.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    diag.report("sampled-target", "the driver refuses a multisampled framebuffer; the world is drawn without samples");
    freeSampledTarget();
    // Setting samples to 0 stops further tries in later frames. The scene target is bound again so
    // that this frame's world still lands where endFrame expects it.
    samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    return false;
  }
  sampled.width = w;
  sampled.height = h;
  sampled.samples = samples;
  return true;
}

void Renderer::Impl::freeSampledTarget() {
  if (sampled.framebuffer) {
    glDeleteFramebuffers(1, &sampled.framebuffer);
  }
  for (GLuint* r : {&sampled.color, &sampled.depth}) {
    if (*r) {
      glDeleteRenderbuffers(1, r);
    }
  }
  sampled = SampledTarget{};
}

void Renderer::Impl::freeSceneTarget() {
  if (target.framebuffer) {
    glDeleteFramebuffers(1, &target.framebuffer);
  }
  if (target.color) {
    glDeleteTextures(1, &target.color);
  }
  if (target.depth) {
    glDeleteRenderbuffers(1, &target.depth);
  }
  target = SceneTarget{};
}

// Opens a frame: takes repaired copies of camera and lighting, derives the scale for the detail
// choice and empties the lists. The submit calls rely on all of this, so size, scene scale and
// samples are best settled before it.
void Renderer::beginFrame(const Camera& camera, const Lighting& lighting) {
  Impl& m = *impl_;
  assert(m.ready && "Renderer::beginFrame before a successful init()");
  assert(!m.inFrame && "Renderer::beginFrame twice; call endFrame() to finish the previous frame");
  m.inFrame = true;
  m.camera = camera;
  if (!finite(camera.position) ||
      !finite(Vec4(camera.rotation.x, camera.rotation.y, camera.rotation.z, camera.rotation.w)) ||
      glm::length(camera.rotation) < 1e-6f) {
    m.diag.report("camera", "the camera position or rotation is not finite; the default camera is used");
    m.camera = Camera{};
  }
  // The conditions are written as "not in range" so that NaN fails them: NaN > 1 is false, and the
  // negation turns that into a report. One bad value replaces all three, as the planes are only
  // valid as a pair.
  if (!(m.camera.fovYDegrees > 1.0f && m.camera.fovYDegrees < 179.0f) || !(m.camera.nearPlane > 0.0f) ||
      !(m.camera.farPlane > m.camera.nearPlane)) {
    m.diag.report("camera-lens",
                  "the camera field of view or clip planes are out of range; 60 degrees, 0.1 to 500 m are used");
    m.camera.fovYDegrees = 60.0f;
    m.camera.nearPlane = 0.1f;
    m.camera.farPlane = 500.0f;
  }
  // Detail by the pixels actually drawn: a scaled scene has fewer of them.
  m.pixelsPerUnitAtOneMetre =
      static_cast<float>(m.sceneHeight()) / (2.0f * std::tan(glm::radians(m.camera.fovYDegrees) * 0.5f));
  m.lighting = lighting;
  // A zero vector cannot be normalised and would give NaN to each lit pixel. Any other length is
  // fine, as it is brought to 1 below.
  if (!finite(lighting.direction) || glm::length(lighting.direction) < 1e-6f) {
    m.diag.report("light", "the light direction is zero or not finite; the default sun is used");
    m.lighting.direction = Lighting{}.direction;
  }
  m.lighting.direction = glm::normalize(m.lighting.direction);
  // clear() keeps the memory, so the buckets soon stop allocating. The still buckets are left
  // alone because their content carries over between frames.
  for (auto& b : m.opaque) {
    b.clear();
  }
  for (auto& b : m.translucent) {
    b.clear();
  }
  // Still instances have to be asked for again in each frame, though with an unchanged key and
  // view that costs next to nothing.
  m.stillShown = false;
  m.shadows.clear();
  m.billboards.clear();
  m.ribbons.clear();
  // The UI is laid out for the full window, not for the scaled scene, as it is drawn at that size
  // after the world.
  m.ui.begin(UiLayout::fit(static_cast<float>(m.width), static_cast<float>(m.height)), &m.font);
}

// Checks one instance and works out its slot; submit and submitStill both go through it. The kind
// is tested first because the slot is used as an array index.
bool Renderer::Impl::place(const Instance& in, std::size_t& slot, MeshInstanceGpu& out) {
  const auto kind = static_cast<std::size_t>(in.mesh);
  if (kind >= static_cast<std::size_t>(kMeshCount)) {
    diag.report("mesh-kind", "an instance names no known mesh; it is skipped");
    return false;
  }
  if (!finite(in.model) || !finite(in.color)) {
    diag.report("instance", "an instance has a matrix or colour that is not finite; it is skipped");
    return false;
  }
  const Vec4 c = glm::clamp(in.color, Vec4(0.0f), Vec4(1.0f));
  // An instance faded out completely is normal, so it is dropped without a report.
  if (c.a <= 0.0f) {
    return false;
  }
  // Detail by projected size: the longest axis of the model matrix (the meshes are unit sized,
  // the capsule two units tall) over the depth in front of the camera.
  const float longest = std::max({glm::length(Vec3(in.model[0])),
                                  glm::length(Vec3(in.model[1])) * (in.mesh == Mesh::Capsule ? 2.0f : 1.0f),
                                  glm::length(Vec3(in.model[2]))});
  // Depth is measured along the view direction and not as the distance to the camera, because that
  // is what perspective divides by.
  const float depth = glm::dot(Vec3(in.model[3]) - camera.position, camera.forward());
  std::size_t detail = 0;
  // At or behind the near plane the division would blow up or change sign, so full detail is kept.
  // A long object can have its centre there and still reach into view.
  if (depth > camera.nearPlane) {
    // With 720 scene pixels and a 60 degree view, one metre at one metre covers about 624 pixels.
    // A unit mesh is then about 62 pixels tall at 10 m (detail 0), 21 at 30 m (detail 1, below 28)
    // and 6 at 100 m (detail 2, below 7).
    const float pixels = longest * pixelsPerUnitAtOneMetre / depth;
    detail = pixels < 0.25f * lowDetailBelowPixels ? 2 : pixels < lowDetailBelowPixels ? 1 : 0;
  }
  slot = kind * kDetailLevels + detail;
  out = {in.model, c};
  return true;
}

// Sorts by the clamped alpha: 1 or more is opaque, anything lower goes to the translucent bucket.
// Inside a bucket the order of submission is kept.
void Renderer::submit(const Instance& in) {
  Impl& m = *impl_;
  assert(m.inFrame && "submit outside a frame; call beginFrame() first");
  std::size_t slot = 0;
  MeshInstanceGpu g;
  if (m.place(in, slot, g)) {
    (g.color.a < 1.0f ? m.translucent : m.opaque)[slot].push_back(g);
  }
}

// Buckets instances that do not move and reuses the result in later frames. The instances
// themselves are not compared, so the caller must pass a new key whenever they change. A key of 0
// shows none this frame.
void Renderer::submitStill(std::span<const Instance> instances, std::uint64_t key) {
  Impl& m = *impl_;
  assert(m.inFrame && "submitStill outside a frame; call beginFrame() first");
  m.stillShown = key != 0;
  // The detail chosen depends on where the camera looks from and how many pixels the scene has.
  const Camera& c = m.camera;
  const Camera& was = m.stillCamera;
  // These are the camera values that place() depends on. The far plane is left out because it has
  // no influence on the detail; the pixel scale covers a change of window height or scene scale.
  const bool sameView = c.position == was.position && c.rotation == was.rotation && c.fovYDegrees == was.fovYDegrees &&
                        c.nearPlane == was.nearPlane && m.pixelsPerUnitAtOneMetre == m.stillPixels;
  // Hiding with key 0 returns before anything is overwritten, so showing the same key again from
  // the same view needs no new upload.
  if (!m.stillShown || (key == m.stillKey && sameView)) {
    return;
  }
  m.stillKey = key;
  m.stillCamera = c;
  m.stillPixels = m.pixelsPerUnitAtOneMetre;
  m.stillChanged = true;
  for (auto& b : m.still) {
    b.clear();
  }
  for (const Instance& in : instances) {
    std::size_t slot = 0;
    MeshInstanceGpu g;
    if (m.place(in, slot, g)) {
      // Still instances are opaque by contract; a translucent one is drawn opaque rather than lost.
      g.color.a = 1.0f;
      m.still[slot].push_back(g);
    }
  }
}

void Renderer::submit(std::span<const Instance> instances) {
  for (const Instance& i : instances) {
    submit(i);
  }
}

void Renderer::submitShadow(const Shadow& s) {
  Impl& m = *impl_;
  assert(m.inFrame && "submitShadow outside a frame; call beginFrame() first");
  // Values that are not finite are reported as errors, whereas a radius or strength of 0 or less
  // just means no shadow and is dropped quietly. Strength is capped at 1.
  if (!finite(s.position) || !std::isfinite(s.radius) || !std::isfinite(s.strength)) {
    m.diag.report("shadow", "a shadow has a position, radius or strength that is not finite; it is skipped");
    return;
  }
  if (s.radius <= 0.0f || s.strength <= 0.0f) {
    return;
  }
  m.shadows.push_back({Vec4(s.position, s.radius), std::min(s.strength, 1.0f)});
}

void Renderer::submitShadows(std::span<const Shadow> shadows) {
  for (const Shadow& s : shadows) {
    submitShadow(s);
  }
}

// A dotted line becomes disc billboards and a solid one becomes a strip of triangles turned
// towards this frame's camera. They are therefore drawn in different passes: solid lines before
// the translucent meshes, dots after them.
void Renderer::submitLine(std::span<const Vec3> points, const LineStyle& style) {
  Impl& m = *impl_;
  assert(m.inFrame && "submitLine outside a frame; call beginFrame() first");
  if (!finite(style.color)) {
    m.diag.report("line-color", "a line colour is not finite; the line is skipped");
    return;
  }
  LineStyle s = style;
  s.color = glm::clamp(s.color, Vec4(0.0f), Vec4(1.0f));
  if (s.dotted) {
    const LineStyle clean = sanitized(s, &m.diag);
    // The scratch list still holds the dots of the previous dotted line.
    m.dots.clear();
    buildDots(points, clean, m.dots, &m.diag);
    // An end width that is negative or not finite means no taper: the dots all keep the starting
    // width.
    const bool taper = std::isfinite(clean.endWidth) && clean.endWidth >= 0.0f;
    // The index of the last dot, but at least 1 so that a lone dot does not divide 0 by 0. With 5
    // dots it is 4, so the third dot (i = 2) of a line going from 0.2 to 0.1 gets 0.15.
    const float last = static_cast<float>(std::max<std::size_t>(m.dots.size(), 2) - 1);
    for (std::size_t i = 0; i < m.dots.size(); ++i) {
      const float w = taper ? glm::mix(clean.width, clean.endWidth, static_cast<float>(i) / last) : clean.width;
      m.billboards.push_back(
          {Vec4(m.dots[i], w), clean.color, Vec4(0.0f, static_cast<float>(ParticleShape::Disc), 0.0f, 0.0f)});
    }
  } else {
    buildRibbon(points, s, m.camera.position, m.ribbons, &m.diag);
  }
}

void Renderer::submitParticles(const ParticleSystem& particles) {
  Impl& m = *impl_;
  assert(m.inFrame && "submitParticles outside a frame; call beginFrame() first");
  for (const Particle& p : particles.particles()) {
    // The particle is copied in its present state, so the system may be updated or cleared before
    // endFrame without changing this frame.
    m.billboards.push_back({Vec4(p.position, p.size()), glm::clamp(p.color(), Vec4(0.0f), Vec4(1.0f)),
                            Vec4(p.rotation, static_cast<float>(p.shape), p.additive ? 1.0f : 0.0f, 0.0f)});
  }
}

Ui& Renderer::ui() {
  assert(impl_->inFrame && "ui() outside a frame; call beginFrame() first");
  return impl_->ui;
}

// Draws one world pass over the mesh slots. The still instances join the opaque pass only, as
// submitStill has made them opaque.
void Renderer::Impl::drawMeshes(const std::array<std::vector<MeshInstanceGpu>, kSlots>& buckets, bool translucentPass,
                                const Mat4& viewProj) {
  glUseProgram(meshProgram);
  uniforms.set(meshProgram, "uViewProj", viewProj);
  uniforms.set(meshProgram, "uLightDir", lighting.direction);
  uniforms.set(meshProgram, "uSunColor", lighting.sunColor);
  uniforms.set(meshProgram, "uSkyAmbient", lighting.skyAmbient);
  uniforms.set(meshProgram, "uGroundAmbient", lighting.groundAmbient);
  uniforms.set(meshProgram, "uHorizon", lighting.skyHorizon);
  uniforms.set(meshProgram, "uZenith", lighting.skyZenith);
  // The size of the scene and not of the window, since below scale 1 the fragments are counted in
  // the smaller target.
  uniforms.set(meshProgram, "uViewport", Vec2(static_cast<float>(sceneWidth()), static_cast<float>(sceneHeight())));
  uniforms.set(meshProgram, "uCameraPos", camera.position);
  uniforms.set(meshProgram, "uFog", Vec2(lighting.fogStart, lighting.fogEnd));
  const bool withStill = !translucentPass && stillShown;
  for (std::size_t k = 0; k < buckets.size(); ++k) {
    MeshGpu& g = meshes[k];
    const std::vector<MeshInstanceGpu>& kept = still[k];
    if (withStill && !kept.empty()) {
      // In later frames the buffer still holds the same instances, so the draw goes ahead without
      // an upload.
      if (stillChanged) {
        gl::upload(g.still.buffer, GL_ARRAY_BUFFER, kept.data(), kept.size() * sizeof(MeshInstanceGpu),
                   g.still.capacity);
      }
      drawBucket(g, g.still, kept.size());
    }
    const auto& list = buckets[k];
    if (list.empty()) {
      continue;
    }
    Stream& s = translucentPass ? g.translucent : g.opaque;
    gl::upload(s.buffer, GL_ARRAY_BUFFER, list.data(), list.size() * sizeof(MeshInstanceGpu), s.capacity);
    drawBucket(g, s, list.size());
  }
  if (withStill) {
    // Cleared only after the loop, so that each filled slot has been uploaded, not just the first
    // one.
    stillChanged = false;
  }
}

void Renderer::Impl::drawBucket(const MeshGpu& g, const Stream& s, std::size_t count) {
  glBindVertexArray(s.vao);
  // The null pointer is offset 0 into the index buffer that the VAO has bound. For the statistics,
  // 10 instances of a mesh with 36 indices count as 10 * 12 = 120 triangles.
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++stats.drawCalls;
  stats.instances += static_cast<std::int64_t>(count);
  stats.meshInstances += static_cast<int>(count);
  stats.triangles += static_cast<std::int64_t>(count) * (g.indexCount / 3);
}

// Draws what was submitted: sky, opaque meshes, shadows, ribbons, translucent meshes, billboards,
// then the UI. The order matters, because the passes after the opaque one blend over what is
// already there and write no depth.
void Renderer::endFrame() {
  Impl& m = *impl_;
  assert(m.inFrame && "endFrame without beginFrame");
  // The frame counts as closed before the size check, so a window of size 0 leaves the statistics
  // at zero and the next beginFrame can go ahead. The check also guards the aspect ratio against
  // dividing by 0.
  m.inFrame = false;
  m.stats = FrameStats{};
  if (m.width <= 0 || m.height <= 0) {
    return;
  }

  const float aspect = static_cast<float>(m.width) / static_cast<float>(m.height);
  const Mat4 view = m.camera.view();
  const Mat4 viewProj = m.camera.projection(aspect) * view;

  // The projection keeps the screen's aspect, so a scaled scene lines up with the picks. A scaled or
  // multisampled world goes through the scene target, then onto the screen under the UI.
  const bool scaled = (m.sceneScale < 1.0f || m.samples > 0) && m.bindSceneTarget();
  // Samples resolve into the scene target, so without that target there is no sampling. This runs
  // last and leaves bound the framebuffer that the world is drawn into.
  const bool sampled = scaled && m.samples > 0 && m.bindSampledTarget();
  if (!scaled) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, scaled ? m.target.width : m.width, scaled ? m.target.height : m.height);
  // glClear obeys the depth mask; with writes switched off the old depth values would stay.
  glDepthMask(GL_TRUE);
  glClearColor(m.lighting.skyHorizon.r, m.lighting.skyHorizon.g, m.lighting.skyHorizon.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The source colour is added as it is and alpha decides only how much of the background remains.
  // Colours must therefore come multiplied by their alpha, and an alpha of 0 simply adds light.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // Sky: behind everything, so no depth; none on a screen without a world (the UI covers it).
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (m.skyShown) {
    glUseProgram(m.skyProgram);
    m.uniforms.set(m.skyProgram, "uInvViewProj", glm::inverse(viewProj));
    m.uniforms.set(m.skyProgram, "uCameraPos", m.camera.position);
    m.uniforms.set(m.skyProgram, "uZenith", m.lighting.skyZenith);
    m.uniforms.set(m.skyProgram, "uHorizon", m.lighting.skyHorizon);
    m.uniforms.set(m.skyProgram, "uLightDir", m.lighting.direction);
    // One triangle without vertex data covers the screen. The inverse matrix set above leads from
    // screen points back into the world.
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m.stats.drawCalls;
    ++m.stats.triangles;
  }

  // Opaque meshes. The view mirrors handedness (see platform/CameraView.h), so front faces wind clockwise.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  m.drawMeshes(m.opaque, false, viewProj);

  // Everything after this blends and leaves the depth buffer as the opaque pass wrote it.
  glEnable(GL_BLEND);
  // Depth is still tested, so the world hides what lies behind it, but translucent things do not
  // cut holes into each other. Culling goes off because flat quads and ribbons may show either
  // side.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);

  // The camera's own axes in world space, along which the billboards are spread so that they face
  // the viewer.
  const Vec3 right = m.camera.rotation * Vec3(1, 0, 0), up = m.camera.rotation * Vec3(0, 1, 0);
  if (!m.shadows.empty()) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadows a little towards the viewer in depth. They lie on a surface already drawn
    // and would flicker against it at equal depth.
    glPolygonOffset(-1.0f, -4.0f);
    glUseProgram(m.shadowProgram);
    m.uniforms.set(m.shadowProgram, "uViewProj", viewProj);
    gl::upload(m.shadowStream.buffer, GL_ARRAY_BUFFER, m.shadows.data(), m.shadows.size() * sizeof(ShadowGpu),
               m.shadowStream.capacity);
    glBindVertexArray(m.shadowStream.vao);
    // Four strip vertices make one quad per instance. The VAO holds per-instance attributes only,
    // so the corner has to follow from the vertex number.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(m.shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++m.stats.drawCalls;
    m.stats.shadows = static_cast<int>(m.shadows.size());
    m.stats.instances += m.stats.shadows;
    m.stats.triangles += 2 * static_cast<std::int64_t>(m.shadows.size());
  }

  if (!m.ribbons.empty()) {
    glUseProgram(m.ribbonProgram);
    m.uniforms.set(m.ribbonProgram, "uViewProj", viewProj);
    gl::upload(m.ribbonStream.buffer, GL_ARRAY_BUFFER, m.ribbons.data(), m.ribbons.size() * sizeof(RibbonVertex),
               m.ribbonStream.capacity);
    glBindVertexArray(m.ribbonStream.vao);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m.ribbons.size()));
    ++m.stats.drawCalls;
    m.stats.triangles += static_cast<std::int64_t>(m.ribbons.size() / 3);
  }

  m.drawMeshes(m.translucent, true, viewProj);

  // Covering and glowing billboards fit into one draw because the blend function is the same for
  // both and the additive flag travels with each instance. The statistics count line dots as
  // particles too.
  if (!m.billboards.empty()) {
    glUseProgram(m.billboardProgram);
    m.uniforms.set(m.billboardProgram, "uViewProj", viewProj);
    m.uniforms.set(m.billboardProgram, "uCamRight", right);
    m.uniforms.set(m.billboardProgram, "uCamUp", up);
    gl::upload(m.billboardStream.buffer, GL_ARRAY_BUFFER, m.billboards.data(),
               m.billboards.size() * sizeof(BillboardGpu), m.billboardStream.capacity);
    glBindVertexArray(m.billboardStream.vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(m.billboards.size()));
    ++m.stats.drawCalls;
    m.stats.particles = static_cast<int>(m.billboards.size());
    m.stats.instances += m.stats.particles;
    m.stats.triangles += 2 * static_cast<std::int64_t>(m.billboards.size());
  }

  if (sampled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.sampled.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.target.framebuffer);
    // Averages the samples into the scene target. Blitting from a multisampled source in OpenGL ES
    // needs equal rectangles, and equal sizes make nearest filtering exact. Depth is not copied,
    // as nothing after this uses it.
    glBlitFramebuffer(0, 0, m.target.width, m.target.height, 0, 0, m.target.width, m.target.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  if (scaled) {
    // The window was not cleared on this path. That does no harm, because the triangle covers it
    // completely with blending off.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m.width, m.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(m.upscaleProgram);
    m.uniforms.set(m.upscaleProgram, "uScene", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.target.color);
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The UI pass expects blending to be on, as it still is when the scene was drawn straight to
    // the window.
    glEnable(GL_BLEND);
    ++m.stats.drawCalls;
    ++m.stats.triangles;
  }

  const std::span<const UiItem> items = m.ui.items();
  if (!items.empty()) {
    // Without a scene target the window's depth buffer still holds the world, which would
    // otherwise hide parts of the UI.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(m.uiProgram);
    // The full window size, even when the world was drawn smaller.
    m.uniforms.set(m.uiProgram, "uViewport", Vec2(static_cast<float>(m.width), static_cast<float>(m.height)));
    m.uniforms.set(m.uiProgram, "uAtlas", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.atlas);
    gl::upload(m.uiStream.buffer, GL_ARRAY_BUFFER, items.data(), items.size() * sizeof(UiItem), m.uiStream.capacity);
    glBindVertexArray(m.uiStream.vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(items.size()));
    ++m.stats.drawCalls;
    m.stats.uiItems = static_cast<int>(items.size());
    m.stats.instances += m.stats.uiItems;
    m.stats.triangles += 2 * static_cast<std::int64_t>(items.size());
  }

  // Puts back the state this function changed that would surprise others, such as the depth mask,
  // which would block a later depth clear.
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
}

const FrameStats& Renderer::stats() const { return impl_->stats; }
const Camera& Renderer::camera() const { return impl_->camera; }
const FontAtlas& Renderer::font() const { return impl_->font; }

void Renderer::setSkyShown(bool shown) { impl_->skyShown = shown; }

bool Renderer::bakingFont() const { return impl_->font.baking(); }

void Renderer::bakeFont(double seconds) {
  Impl& m = *impl_;
  // The atlas is sent to the GPU again only when bakeFor returns true, so calling this each frame
  // is cheap once the font is done.
  if (m.ready && m.font.bakeFor(seconds)) {
    m.uploadAtlas();
  }
}

bool Renderer::setFontExtras(const FontExtras& extras, std::string& error) {
  Impl& m = *impl_;
  // Loads into a separate atlas so that a failure leaves the current font in use. On success it is
  // moved into the same member, whose address the UI was given in beginFrame.
  FontAtlas next;
  if (!m.ready || !next.load(m.fontFile, error, m.fontCacheDir, extras)) {
    return false;
  }
  m.font = std::move(next);
  m.uploadAtlas();
  return true;
}
Diagnostics& Renderer::diagnostics() { return impl_->diag; }

// Reads the window's back buffer, so call it after endFrame and before the swap, after which its
// content is no longer defined. It has the full window size and includes the UI, whatever the
// scene scale.
bool Renderer::screenshot(const std::string& path, std::string& error) const {
  const Impl& m = *impl_;
  if (!m.ready || m.width <= 0 || m.height <= 0) {
    error = "no frame to save to " + path;
    return false;
  }
  // RGBA is the one read-back format OpenGL ES promises; the PNG keeps RGB.
  const std::size_t count = static_cast<std::size_t>(m.width) * m.height;
  std::vector<std::uint8_t> rgba(count * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "reading the frame back failed with OpenGL error " + std::to_string(e);
    return false;
  }
  // Drops each fourth byte: pixel 2 moves from bytes 8 to 10 of the read-back to bytes 6 to 8
  // here.
  std::vector<std::uint8_t> pixels(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) {
      pixels[i * 3 + c] = rgba[i * 4 + c];
    }
  }
  // glReadPixels delivers the bottom row first and writePng wants the top one first, hence the
  // flip.
  return writePng(path, flipRows(pixels, m.width, m.height, 3), m.width, m.height, 3, error);
}

}  // namespace bb::render
