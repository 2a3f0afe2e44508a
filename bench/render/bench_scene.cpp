// Frame cost of the windowed client's real drawing path: the level scene with 100, 1000 or 4000 of
// the game's own humanoid characters (about twenty bone entities and sixteen meshes each) in view,
// walking, punching, dancing and idling, turned into lists by SceneDraw (poses, shadows, UI) and drawn
// by the renderer. BM_SceneFrame includes glFinish, so it is the time the rasteriser needs too;
// BM_SceneCollect is SceneDraw's own CPU share. Draw calls must stay flat as the crowd grows. Needs a
// display: run under xvfb-run on a headless machine (Mesa's software rasteriser then draws).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/SceneDraw.h"
#include "content/Content.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace bb;

namespace {

struct Gl {
  std::unique_ptr<render::Window> window;
  render::Renderer renderer;
  bool ok = false;
};

Gl& gl() {
  static Gl g;
  static const bool once = [] {
    std::string error;
    render::WindowOptions o;
    o.title = "scene bench";
    o.vsync = false;
    g.window = render::Window::open(o, error);
    g.ok = g.window && g.renderer.init(error);
    if (g.ok) {
      g.renderer.setSamples(g.window->samples());
    }
    if (!g.ok) {
      std::fprintf(stderr, "bench_render_scene: %s\n", error.c_str());
    }
    return true;
  }();
  (void)once;
  return g;
}

// The level with `count` characters of both sides on a grid around the ring, seen from above the
// player's end, and their animators run into a mix of clips.
struct Crowd {
  Engine engine{7};
  std::vector<Animator*> animators;

  explicit Crowd(int count) {
    registerContent(engine);
    engine.startScene(kLevelScene);
    for (Camera* c : engine.scene().componentsOf<Camera>()) {
      c->entity().setActive(false);
    }
    Entity& cam = engine.create("BenchCamera");
    cam.setPosition(Vec3(0.0f, 34.0f, -36.0f));
    cam.setRotation(lookRotation(Vec3(0.0f, 0.0f, 2.0f) - cam.position()));
    cam.add<Camera>(60.0f);
    const Template* blue = engine.findTemplate("PlayerChar1");
    const Template* red = engine.findTemplate("EnemyChar1");
    const int side = int(std::ceil(std::sqrt(double(count))));
    const float spacing = std::min(1.2f, 34.0f / float(side));
    const char* clips[] = {"Walk", "UpperCut", "Dance", ""};
    for (int i = 0; i < count; ++i) {
      const float x = (float(i % side) - 0.5f * float(side - 1)) * spacing;
      // NOLINTNEXTLINE(bugprone-integer-division): whole rows and turns, on purpose
      const float z = (float(i / side) - 0.5f * float(side - 1)) * spacing;
      const bool enemy = z > 0.0f;
      Entity& c = engine.clone(*(enemy ? red : blue), Vec3(x, 1.9f, z), fromEuler(Vec3(0, enemy ? 180.0f : 0.0f, 0)));
      auto* a = c.get<Animator>();
      if (*clips[i % 4]) {
        a->setBool(clips[i % 4], true);
      }
      animators.push_back(a);
    }
    advance(0.37f);
  }
  void advance(float dt) {
    for (Animator* a : animators) {
      a->advance(dt);
    }
  }
};

void counters(benchmark::State& state, const render::FrameStats& st, double seconds, const SceneDraw& d) {
  state.counters["frame_ms"] = benchmark::Counter(1e3 * seconds / double(state.iterations()));
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["instances"] = double(st.instances);
  state.counters["meshes"] = st.meshInstances;
  state.counters["shadows"] = st.shadows;
  state.counters["drawn_entities"] = d.drawnEntities();
}

void BM_SceneFrame(benchmark::State& state) {
  Gl& g = gl();
  if (!g.ok) {
    state.SkipWithError("no OpenGL window; run under xvfb-run");
    return;
  }
  Crowd crowd(int(state.range(0)));
  SceneDraw draw;
  int w = 0, h = 0;
  g.window->drawableSize(w, h);
  g.renderer.resize(w, h);
  crowd.engine.setScreenSize(Vec2(float(w), float(h)));
  double seconds = 0.0;
  for (auto _ : state) {
    crowd.advance(1.0f / 60.0f);
    const auto start = std::chrono::steady_clock::now();
    draw.draw(crowd.engine, g.renderer, 1.0f / 60.0f, 1.0f / 60.0f);
    g.renderer.endFrame();
    glFinish();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  counters(state, g.renderer.stats(), seconds, draw);
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + std::string(", MSAA ") +
                 std::to_string(g.renderer.samples()) + ", " + std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_SceneFrame)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// SceneDraw alone: the walk, the poses, the shadows and the UI list; no GL.
void BM_SceneCollect(benchmark::State& state) {
  Crowd crowd(int(state.range(0)));
  SceneDraw draw;
  SceneFrame frame;
  render::Ui ui;
  ui.diagnostics().setEcho(false);  // no font here: the text is skipped
  for (auto _ : state) {
    crowd.advance(1.0f / 60.0f);
    draw.collect(crowd.engine, 1.0f / 60.0f, frame);
    ui.begin(UiLayout::fit(540.0f, 960.0f), nullptr);
    draw.drawUi(crowd.engine, ui);
    benchmark::DoNotOptimize(frame.instances.data());
  }
  state.counters["instances"] = double(frame.instances.size());
  state.counters["characters_per_s"] =
      benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneCollect)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
