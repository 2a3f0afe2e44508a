// The renderer on a real OpenGL context (Mesa's software rasteriser under Xvfb in CI). Frames are
// read back and checked by colour where it matters: screen orientation, face culling and
// lighting, draw calls that do not grow with the crowd, the screenshot's row order.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/render/Meshes.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace bb::render {
namespace {

constexpr int kW = 180, kH = 320;

class RendererGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.msaaSamples = 0;  // exact colours at shape edges
    o.vsync = false;
    o.resizable = false;
    o.highDpi = false;
    window_ = Window::open(o, error).release();
    if (!window_) {
      skip_ = "no display for an OpenGL window (" + error + "); run under xvfb-run";
      return;
    }
    renderer_ = new Renderer();
    if (!renderer_->init(error)) {
      skip_ = "renderer init failed: " + error;
      delete renderer_;
      renderer_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
  }
  void SetUp() override {
    if (!renderer_) {
      GTEST_SKIP() << skip_;
    }
    r().diagnostics().setEcho(false);
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    r().resize(w, h);
  }

  static Renderer& r() { return *renderer_; }

  // A camera at -z looking along +z at the origin, and no fog.
  static Camera front() {
    Camera c;
    c.position = Vec3(0, 0, -10);
    c.fovYDegrees = 40.0f;
    return c;
  }
  static Lighting light(Vec3 direction) {
    Lighting l;
    l.direction = direction;
    l.fogStart = 1000.0f;
    l.fogEnd = 2000.0f;
    return l;
  }

  // RGB at (x, y), y counted from the bottom, of the frame just drawn.
  static Vec3 pixel(int x, int y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }
  static Mat4 at(Vec3 p, float s = 1.0f) { return glm::scale(glm::translate(Mat4(1.0f), p), Vec3(s)); }

  static Window* window_;
  static Renderer* renderer_;
  static std::string skip_;
};
Window* RendererGl::window_ = nullptr;
Renderer* RendererGl::renderer_ = nullptr;
std::string RendererGl::skip_;

TEST_F(RendererGl, WorldPlusXShowsOnTheRightOfTheScreen) {
  r().beginFrame(front(), light(Vec3(0, 0, 1)));
  r().submit(Mesh::Box, at(Vec3(1.5f, 0, 0)), Vec4(1, 0, 0, 1));
  r().submit(Mesh::Box, at(Vec3(-1.5f, 0, 0)), Vec4(0, 0, 1, 1));
  r().endFrame();
  const Vec3 right = pixel(kW * 3 / 4, kH / 2), left = pixel(kW / 4, kH / 2);
  EXPECT_GT(right.r, right.b + 0.3f) << "red on the right";
  EXPECT_GT(left.b, left.r + 0.3f) << "blue on the left";
}

// The scenery's list is kept while its key holds: drawn as the same instance submitted each frame
// is, not read again under the same key, replaced under a new one, and gone from a frame without it.
TEST_F(RendererGl, StillInstancesAreKeptWhileTheirKeyHolds) {
  const Instance red{Mesh::Box, at(Vec3(1.5f, 0, 0)), Vec4(1, 0, 0, 1)};
  const Instance blue{Mesh::Box, at(Vec3(-1.5f, 0, 0)), Vec4(0, 0, 1, 1)};
  // The right and the left pixel of a frame of these submitted instances.
  auto frame = [&](std::initializer_list<Instance> submitted) {
    r().beginFrame(front(), light(Vec3(0, 0, 1)));
    for (const Instance& i : submitted) {
      r().submit(i);
    }
    r().endFrame();
    return std::pair(pixel(kW * 3 / 4, kH / 2), pixel(kW / 4, kH / 2));
  };
  const auto [sky, skyLeft] = frame({});
  const auto [redShown, blueShown] = frame({red, blue});
  const struct {
    const char* what;
    const Instance* list;
    uint64_t key;
    bool redShows, blueShows;
  } frames[] = {
      {"a first list", &red, 7, true, false},       {"another list under the same key", &blue, 7, true, false},
      {"a new key", &blue, 8, false, true},         {"no list", nullptr, 0, false, false},
      {"the last key again", &red, 8, false, true},
  };
  for (const auto& f : frames) {
    r().beginFrame(front(), light(Vec3(0, 0, 1)));
    r().submitStill(f.list ? std::span<const Instance>(f.list, 1) : std::span<const Instance>(), f.key);
    r().endFrame();
    const Vec3 right = pixel(kW * 3 / 4, kH / 2), left = pixel(kW / 4, kH / 2);
    EXPECT_EQ(right, f.redShows ? redShown : sky) << f.what;
    EXPECT_EQ(left, f.blueShows ? blueShown : skyLeft) << f.what;
  }
}

// With the sun behind the camera the facing side of a sphere is lit; if culling kept the back
// faces instead, the centre pixel would show the far, unlit inside.
TEST_F(RendererGl, TheFrontOfASolidIsDrawnAndLitBySunDirection) {
  auto centre = [&](Vec3 sun) {
    r().beginFrame(front(), light(sun));
    r().submit(Mesh::Sphere, at(Vec3(0.0f), 3.0f), Vec4(0.8f, 0.8f, 0.8f, 1));
    r().endFrame();
    return pixel(kW / 2, kH / 2);
  };
  const Vec3 lit = centre(Vec3(0, 0, 1)), backlit = centre(Vec3(0, 0, -1));
  EXPECT_GT(lit.g, backlit.g + 0.25f) << "lit " << lit.g << " backlit " << backlit.g;
  EXPECT_GT(lit.g, 0.6f);
}

TEST_F(RendererGl, NonUniformScaleKeepsNormalsFacingOut) {
  // A box squashed flat, seen from above: its top face must be lit by a sun overhead.
  Camera c = front();
  c.position = Vec3(0, 10, 0);
  c.rotation = fromEuler(Vec3(90, 0, 0));
  r().beginFrame(c, light(Vec3(0, -1, 0)));
  r().submit(Mesh::Box, glm::scale(Mat4(1.0f), Vec3(6, 0.1f, 6)), Vec4(0.5f, 0.5f, 0.5f, 1));
  r().endFrame();
  const Vec3 top = pixel(kW / 2, kH / 2);
  r().beginFrame(c, light(Vec3(0, 1, 0)));
  r().submit(Mesh::Box, glm::scale(Mat4(1.0f), Vec3(6, 0.1f, 6)), Vec4(0.5f, 0.5f, 0.5f, 1));
  r().endFrame();
  const Vec3 underLit = pixel(kW / 2, kH / 2);
  EXPECT_GT(top.g, underLit.g + 0.15f);
}

TEST_F(RendererGl, DrawCallsStayFlatAsTheCrowdGrows) {
  // A wall of characters facing the camera, all at one depth so all get one level of detail.
  auto frame = [&](int characters) {
    r().beginFrame(front());
    for (int i = 0; i < characters; ++i) {
      // NOLINTNEXTLINE(bugprone-integer-division): whole rows and turns, on purpose
      const Vec3 p(0.1f * static_cast<float>(i % 100) - 5.0f, 0.1f * static_cast<float>(i / 100) - 1.5f, 0);
      r().submit(Mesh::Capsule, at(p, 0.05f), Vec4(0.2f, 0.5f, 1, 1));
      r().submit(Mesh::Sphere, at(p + Vec3(0, 0.1f, 0), 0.05f), Vec4(0.2f, 0.5f, 1, 1));
      r().submitShadow({p, 0.05f, 0.4f});
    }
    r().endFrame();
    return r().stats();
  };
  const FrameStats few = frame(10), many = frame(3000);
  EXPECT_EQ(few.drawCalls, many.drawCalls);
  EXPECT_EQ(many.drawCalls, 4) << "sky, capsules, spheres, shadows";
  EXPECT_EQ(many.meshInstances, 6000);
  EXPECT_EQ(many.shadows, 3000);
  EXPECT_EQ(many.triangles - 1, 300 * (few.triangles - 1));
}

TEST_F(RendererGl, FarAwayInstancesUseTheLowDetailMesh) {
  auto triangles = [&](float distance) {
    Camera c = front();
    c.position = Vec3(0, 0, -distance);
    r().beginFrame(c);
    r().submit(Mesh::Sphere, Mat4(1.0f), Vec4(1));
    r().endFrame();
    return r().stats().triangles;
  };
  const auto sky = 1;
  const auto nearby = triangles(3.0f) - sky, across = triangles(30.0f) - sky, far = triangles(150.0f) - sky;
  EXPECT_GT(nearby, across);
  EXPECT_GT(across, far);
  EXPECT_EQ(triangles(150.0f), triangles(400.0f)) << "nothing below the lowest level";
}

TEST_F(RendererGl, BadInstancesAreSkippedAndTheFrameStillDraws) {
  const int before = r().diagnostics().count();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  r().beginFrame(front(), light(Vec3(0, 0, 1)));
  Mat4 broken(1.0f);
  broken[3][0] = nan;
  r().submit(Mesh::Box, broken, Vec4(1, 0, 0, 1));
  r().submit(Instance{static_cast<Mesh>(200), Mat4(1.0f), Vec4(1)});
  r().submit(Mesh::Box, at(Vec3(0.0f), 2.0f), Vec4(0, 1, 0, 1));
  r().endFrame();
  EXPECT_EQ(r().stats().meshInstances, 1);
  EXPECT_EQ(r().diagnostics().count(), before + 2);
  EXPECT_GT(pixel(kW / 2, kH / 2).g, 0.5f);
}

TEST_F(RendererGl, ScreenshotRowsRunTopDown) {
  const auto path = (std::filesystem::temp_directory_path() / "bb-render-shot-test.png").string();
  r().beginFrame(front());
  // A red bar across the top of the reference layout and a green one across the bottom.
  r().ui().rect(Rect{Vec2(0, 1720), Vec2(1080, 200)}, Vec4(1, 0, 0, 1));
  r().ui().rect(Rect{Vec2(0, 0), Vec2(1080, 200)}, Vec4(0, 1, 0, 1));
  r().endFrame();
  std::string error;
  ASSERT_TRUE(r().screenshot(path, error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, r().width());
  EXPECT_EQ(h, r().height());
  // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): sizes far below int range
  const unsigned char* top = img + (2 * w + w / 2) * 3;
  // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): sizes far below int range
  const unsigned char* bottom = img + ((h - 3) * w + w / 2) * 3;
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[1], 60);
  EXPECT_GT(bottom[1], 200);
  EXPECT_LT(bottom[0], 60);
  stbi_image_free(img);
  std::filesystem::remove(path);
}

TEST_F(RendererGl, SkyIsABrightGradientDarkerAtTheTop) {
  r().beginFrame(front());
  r().endFrame();
  const Vec3 top = pixel(kW / 2, kH - 2), bottom = pixel(kW / 2, 2);
  EXPECT_GT(top.b, 0.8f);
  EXPECT_LT(top.r, bottom.r) << "saturated blue above, paler towards the horizon";
  EXPECT_GT(bottom.r + bottom.g + bottom.b, 1.8f) << "bright";
}

// A screen without a world (the splash, all UI) skips the sky: one full-window pass less, a large
// share of a frame on a software rasteriser. Its frame is the clear colour, the horizon's.
TEST_F(RendererGl, WithoutTheSkyAFrameIsItsClearColourAndOneDrawLess) {
  r().beginFrame(front());
  r().endFrame();
  const int withSky = r().stats().drawCalls;
  const Vec3 top = pixel(kW / 2, kH - 2);
  r().setSkyShown(false);
  r().beginFrame(front());
  r().endFrame();
  r().setSkyShown(true);
  EXPECT_EQ(r().stats().drawCalls, withSky - 1);
  const Vec3 plainTop = pixel(kW / 2, kH - 2), plainBottom = pixel(kW / 2, 2);
  EXPECT_NE(plainTop, top) << "the sky's gradient is gone";
  EXPECT_EQ(plainTop, plainBottom) << "one colour all over";
}

TEST_F(RendererGl, ParticlesLinesAndTextEachTakeOneDraw) {
  ParticleSystem ps;
  EmitterSettings flakes;  // squares and soft glows share the one draw
  flakes.burst = 60;
  flakes.shape = ParticleShape::Square;
  ps.play(flakes, Vec3(0.0f));
  ps.play(EmitterSettings{}, Vec3(1, 0, 0));
  ps.update(0.2f);
  const std::vector<Vec3> arc = {Vec3(-2, -1, 0), Vec3(0, 1, 0), Vec3(2, -1, 0)};
  LineStyle ribbon;
  ribbon.dotted = false;
  r().beginFrame(front());
  r().endFrame();
  const int base = r().stats().drawCalls;  // the sky
  r().beginFrame(front());
  r().submitParticles(ps);
  r().submitLine(arc, LineStyle{});  // dots go with the particles
  r().submitLine(arc, ribbon);
  r().submitLine(arc, ribbon);
  r().ui().text("LEVEL 1", Vec2(540, 1700), 100, Vec4(1));
  r().ui().slider(Rect{Vec2(100, 1500), Vec2(880, 60)}, 40, Vec4(0, 0.5f, 1, 1));
  r().endFrame();
  EXPECT_EQ(r().stats().drawCalls, base + 3);  // billboards, ribbons, UI
  EXPECT_GE(r().stats().particles, static_cast<int>(ps.particles().size()) + 3);
}

TEST_F(RendererGl, AMissingFontFailsInitWithItsPath) {
  Renderer other;
  RendererOptions o;
  o.fontPath = "/nonexistent/fonts/Missing-Bold.ttf";
  std::string error;
  EXPECT_FALSE(other.init(error, o));
  EXPECT_FALSE(other.ready());
  EXPECT_NE(error.find(o.fontPath), std::string::npos) << error;
}

// The whole frame just drawn, RGB, rows from the bottom.
std::vector<Vec3> frame(int w, int h) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<Vec3> out(rgba.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = Vec3(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]) / 255.0f;
  }
  return out;
}

// A scaled scene is the same picture, coarser: the world where it was (so a tap still hits what is
// drawn) and the UI, drawn after the stretch, as sharp as at full size.
TEST_F(RendererGl, AScaledSceneLinesUpAndKeepsTheUiSharp) {
  const int w = r().width(), h = r().height();
  auto draw = [&](float scale) {
    r().setSceneScale(scale);
    r().beginFrame(front(), light(Vec3(0, 0, 1)));
    r().submit(Mesh::Box, at(Vec3(1.0f, 0.5f, 0), 1.5f), Vec4(1, 0, 0, 1));
    // A thin bar, a few pixels wide on this small window: blurred if it went through the stretch.
    r().ui().rect(Rect{Vec2(100, 300), Vec2(500, 9)}, Vec4(0, 1, 0, 1));
    r().endFrame();
    return frame(w, h);
  };
  auto index = [w](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  };
  const std::vector<Vec3> full = draw(1.0f);
  const int fullCalls = r().stats().drawCalls;
  const std::vector<Vec3> half = draw(0.5f);
  EXPECT_EQ(r().stats().drawCalls, fullCalls + 1) << "one more draw: the stretch";
  r().setSceneScale(1.0f);

  // The box's extent in screen pixels, by its red.
  auto extent = [&](const std::vector<Vec3>& img) {
    glm::ivec4 box(w, h, -1, -1);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Vec3 c = img[index(x, y)];
        if (c.r > c.g + 0.3f && c.r > c.b + 0.3f) {
          box = glm::ivec4(std::min(box.x, x), std::min(box.y, y), std::max(box.z, x), std::max(box.w, y));
        }
      }
    }
    return box;
  };
  const glm::ivec4 a = extent(full), b = extent(half);
  ASSERT_GE(a.z, a.x) << "the box is drawn";
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(b[i], a[i], 2) << "edge " << i << " moved";
  }
  // The bar's pixels, edges and all, match the full-size frame's.
  const UiLayout layout = UiLayout::fit(static_cast<float>(w), static_cast<float>(h));
  const Vec2 lo = layout.toPixels(Vec2(100, 300)), hi = layout.toPixels(Vec2(600, 309));
  int compared = 0;
  for (int y = static_cast<int>(lo.y) - 2; y <= static_cast<int>(hi.y) + 2; ++y) {
    for (int x = static_cast<int>(lo.x) - 2; x <= static_cast<int>(hi.x) + 2; ++x) {
      const std::size_t i = index(x, y);
      if (full[i].g > 0.9f && full[i].r < 0.1f) {
        ++compared;
      }
      EXPECT_NEAR(half[i].g, full[i].g, 3.0f / 255.0f) << "at " << x << "," << y;
    }
  }
  EXPECT_GT(compared, 10) << "the bar is drawn";
}

// Multisampling goes through the renderer's own target: only pixels on the world's edges change,
// at a scene scale of 1 and below, and the UI on top is the same as without.
TEST_F(RendererGl, MultisamplingSoftensOnlyTheEdgesOfTheWorld) {
  const int w = r().width(), h = r().height();
  const int reported = r().diagnostics().count();  // by the tests before this one
  auto index = [w](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  };
  auto draw = [&](int samples, float scale) {
    r().setSamples(samples);
    r().setSceneScale(scale);
    r().beginFrame(front(), light(Vec3(0, 0, 1)));
    // Turned about the view axis, so its edges cross the pixel grid at a slant.
    r().submit(Mesh::Box, glm::rotate(at(Vec3(0.3f, 0.2f, 0), 2.0f), glm::radians(20.0f), Vec3(0, 0, 1)),
               Vec4(1, 0, 0, 1));
    r().ui().rect(Rect{Vec2(100, 300), Vec2(500, 9)}, Vec4(0, 1, 0, 1));
    r().endFrame();
    return frame(w, h);
  };
  auto differ = [](Vec3 a, Vec3 b) {
    const Vec3 d = glm::abs(a - b);
    return std::max({d.r, d.g, d.b}) > 3.0f / 255.0f;
  };
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    const std::vector<Vec3> plain = draw(0, scale);
    const std::vector<Vec3> smooth = draw(4, scale);
    if (r().samples() == 0) {
      GTEST_SKIP() << "the driver offers no multisampling";
    }
    EXPECT_EQ(r().diagnostics().count(), reported) << "the multisampled target is taken";
    int changed = 0, offEdge = 0;
    for (int y = 1; y + 1 < h; ++y) {
      for (int x = 1; x + 1 < w; ++x) {
        if (!differ(plain[index(x, y)], smooth[index(x, y)])) {
          continue;
        }
        ++changed;
        // On an edge: a pixel near it, diagonals too, is of the other side. Near is wider in a
        // scaled scene, whose stretch spreads a changed pixel over its neighbours.
        const int near = scale < 1.0f ? 3 : 1;
        bool edge = false;
        for (int dy = -near; dy <= near; ++dy) {
          for (int dx = -near; dx <= near; ++dx) {
            const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
            edge = edge || differ(plain[index(x, y)], plain[index(nx, ny)]);
          }
        }
        offEdge += edge ? 0 : 1;
      }
    }
    EXPECT_GT(changed, 20) << "the slanted edges are smoothed";
    EXPECT_EQ(offEdge, 0) << "nothing but edges changes";
  }
  r().setSamples(0);
  r().setSceneScale(1.0f);
}

TEST_F(RendererGl, ASceneScaleOutsideZeroToOneIsReportedAndReadsOne) {
  for (const float bad : {0.0f, -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    const int before = r().diagnostics().count();
    r().setSceneScale(0.5f);
    r().setSceneScale(bad);
    EXPECT_EQ(r().sceneScale(), 1.0f) << bad;
    EXPECT_EQ(r().diagnostics().count(), before + 1) << bad;
  }
}

TEST_F(RendererGl, AnEmptyDrawableDrawsNothing) {
  r().resize(0, 0);
  r().beginFrame(front());
  r().submit(Mesh::Box, Mat4(1.0f), Vec4(1));
  r().ui().text("hidden", Vec2(540, 960), 80, Vec4(1));
  r().endFrame();
  EXPECT_EQ(r().stats().drawCalls, 0);
  std::string error;
  EXPECT_FALSE(r().screenshot("/nonexistent/shot.png", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The window is made once, single-sampled, whatever the renderer turns out to be: SDL numbers its
// windows in the order they are made, so a second one would show as a skipped number.
TEST(Window, IsMadeOnceAndLeavesTheSamplesToTheRenderer) {
  for (const bool plainOnSoftware : {true, false}) {
    std::string error;
    WindowOptions o;
    o.width = 64;
    o.height = 64;
    o.vsync = false;
    o.msaaSamples = 0;
    auto probe = Window::open(o, error);
    if (!probe) {
      GTEST_SKIP() << "no display for an OpenGL window (" << error << "); run under xvfb-run";
    }
    const Uint32 before = SDL_GetWindowID(probe->sdl());
    probe.reset();
    o.msaaSamples = 4;
    o.plainOnSoftware = plainOnSoftware;
    auto window = Window::open(o, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(SDL_GetWindowID(window->sdl()), before + 1) << "one window made";
    EXPECT_EQ(window->samples(), window->software() && plainOnSoftware ? 0 : 4);
    GLint buffers = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
    EXPECT_EQ(buffers, 0) << "the window's own framebuffer is single-sampled";
  }
  SDL_Quit();
}

}  // namespace
}  // namespace bb::render
