// Frame cost of the renderer with a crowd in view: 100, 1000 and 4000 characters of six
// instanced parts each plus a shadow, over the demo's arena, with particles, the arc and the UI.
// Frame time includes glFinish, so it is the time the rasteriser needs too. Needs a display:
// run under xvfb-run on a headless machine (Mesa's software rasteriser then does the drawing).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "content/Looks.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace bb;
using namespace bb::render;

namespace {

struct Setup {
  std::unique_ptr<Window> window;
  Renderer renderer;
  ParticleSystem particles{3};
  bool ok = false;
};

Setup& setup() {
  static Setup x;
  static const bool once = [] {
    std::string error;
    WindowOptions o;
    o.title = "render bench";
    o.vsync = false;
    x.window = Window::open(o, error);
    if (x.window && x.renderer.init(error)) {
      x.ok = true;
      x.renderer.setSamples(x.window->samples());
      for (const auto& [kind, at] : {std::pair{"confetti", Vec3(0, 4, 0)}, std::pair{"fireworks", Vec3(0, 9, 10)},
                                     std::pair{"fire", Vec3(0, 1, -16)}}) {
        x.particles.play(looks::effectLook(kind)->settings, at);
      }
      for (int i = 0; i < 60; ++i) {
        x.particles.update(1.0f / 60.0f);
      }
    } else {
      std::fprintf(stderr, "bench_render_frame: %s\n", error.c_str());
    }
    return true;
  }();
  (void)once;
  return x;
}

void drawFrame(Setup& s, const std::vector<demo::Character>& crowd, float t) {
  s.renderer.beginFrame(demo::levelCamera());
  demo::submitArena(s.renderer);
  for (const demo::Character& c : crowd) {
    demo::submitCharacter(s.renderer, c, t);
  }
  s.renderer.submitParticles(s.particles);
  std::vector<Vec3> arc;
  for (int i = 0; i <= 40; ++i) {
    const float u = 0.05f * static_cast<float>(i);
    arc.push_back(Vec3(0, 1.3f + 9 * u - 4.9f * u * u, -16.8f + 8.5f * u));
  }
  s.renderer.submitLine(arc, LineStyle{});
  Ui& ui = s.renderer.ui();
  ui.text("LEVEL 1", Vec2(540, 1760), 120, Vec4(1));
  ui.slider(Rect{Vec2(90, 1590), Vec2(420, 64)}, 60, Vec4(0.25f, 0.6f, 1, 1));
  ui.slider(Rect{Vec2(570, 1590), Vec2(420, 64)}, 40, Vec4(1, 0.3f, 0.3f, 1));
  ui.button(Rect::centered(Vec2(540, 330), Vec2(560, 180)), "PLAY", Vec4(0.15f, 0.8f, 0.3f, 1), 96);
  s.renderer.endFrame();
}

void counters(benchmark::State& state, const FrameStats& st, double seconds) {
  state.counters["frame_ms"] = benchmark::Counter(1e3 * seconds / static_cast<double>(state.iterations()));
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["instances"] = static_cast<double>(st.instances);
  state.counters["triangles"] = static_cast<double>(st.triangles);
}

// The whole frame, drawn and finished.
void BM_Frame(benchmark::State& state) {
  Setup& s = setup();
  if (!s.ok) {
    state.SkipWithError("no OpenGL window; run under xvfb-run");
    return;
  }
  const auto crowd = demo::makeCrowd(static_cast<int>(state.range(0)));
  int w = 0, h = 0;
  s.window->drawableSize(w, h);
  s.renderer.resize(w, h);
  float t = 0.0f;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    drawFrame(s, crowd, t);
    glFinish();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t += 1.0f / 60.0f;
  }
  counters(state, s.renderer.stats(), seconds);
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + std::string(", MSAA ") +
                 std::to_string(s.renderer.samples()));
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side only: building and bucketing the lists (the drawable is empty, so nothing is
// uploaded or drawn).
void BM_Submit(benchmark::State& state) {
  Setup& s = setup();
  if (!s.ok) {
    state.SkipWithError("no OpenGL window; run under xvfb-run");
    return;
  }
  const auto crowd = demo::makeCrowd(static_cast<int>(state.range(0)));
  s.renderer.resize(0, 0);
  float t = 0.0f;
  for (auto _ : state) {
    drawFrame(s, crowd, t);
    t += 1.0f / 60.0f;
  }
  state.counters["characters_per_s"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Submit)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
