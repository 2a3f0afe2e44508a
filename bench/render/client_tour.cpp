// Screenshots of chosen moments of one run, for looking at the game (not part of it). The run is the
// headless one, on its fixed 60 Hz clock, so a seed plays the same level every time, while the
// windowed client's own SceneDraw draws every frame into a window. A shot is taken at a game time
// (--at) or on the first frame an entity is shown (--shown: the end panels, which the autoplayer
// dismisses a moment later; the world is held while the panel settles), or a moment after the
// player's crowd first meets an effect (--on doubled|big|power: the floating label is up by then).
//
// usage: client_tour --out DIR [--seed N] [--autoplay] [--script FILE] [--until SECONDS] [--size WxH]
//                    [--skill SKILL] [--draw-from SECONDS] [--lang CODE] [--pref KEY N]...
//                    [--at SECONDS NAME]... [--shown ENTITY NAME]...
//                    [--on EFFECT NAME]...
// --lang and --pref set the language and the settings the run starts with (--pref ColourSafe 1,
// --pref TextScale 150), for pictures of every language and palette.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/Client.h"
#include "app/SceneDraw.h"
#include "app/Session.h"
#include "flow/EffectEvents.h"
#include "platform/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace bb;

namespace {

struct Shot {
  double at = -1.0;    // game time, or < 0
  std::string entity;  // or the first frame this entity is shown
  std::string effect;  // or a moment after the player's crowd first meets this effect
  std::string name;
  bool done = false;
  int after = -1;  // frames still to wait once the effect was seen
  uint64_t effectsRead = 0;
};

const char* effectName(Effect k) {
  switch (k) {
    case Effect::Doubled:
      return "doubled";
    case Effect::Multiplied:
      return "multiplied";
    case Effect::Enlarged:
      return "big";
    case Effect::Powered:
      return "power";
    case Effect::Shielded:
      return "shield";
    default:
      return "";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.headless = true;
  o.untilSeconds = 120.0;
  std::string out = ".";
  std::vector<Shot> shots;
  std::vector<std::pair<std::string, int>> prefs;
  double drawFrom = 0.0;  // game time before which frames run undrawn (quicker to a late picture)
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool one = i + 1 < argc, two = i + 2 < argc;
    if (a == "--out" && one) {
      out = argv[++i];
    } else if (a == "--seed" && one) {
      o.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--skill" && one) {
      o.autoplaySkill = argv[++i];
    } else if (a == "--draw-from" && one) {
      drawFrom = std::atof(argv[++i]);
    } else if (a == "--lang" && one) {
      o.lang = argv[++i];
    } else if (a == "--pref" && two) {
      const std::string key = argv[++i];
      prefs.emplace_back(key, std::atoi(argv[++i]));
    } else if (a == "--script" && one) {
      o.script = argv[++i];
    } else if (a == "--until" && one) {
      o.untilSeconds = std::atof(argv[++i]);
    } else if (a == "--size" && one) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 15 && h > 15) {
        o.size = Vec2(float(w), float(h));
      }
    } else if (a == "--at" && two) {
      Shot s;
      s.at = std::atof(argv[++i]);
      s.name = argv[++i];
      shots.push_back(s);
    } else if (a == "--on" && two) {
      Shot s;
      s.effect = argv[++i];
      s.name = argv[++i];
      shots.push_back(s);
    } else if (a == "--shown" && two) {
      Shot s;
      s.entity = argv[++i];
      s.name = argv[++i];
      shots.push_back(s);
    } else {
      std::fprintf(stderr, "client_tour: bad argument '%s'\n(see the comment at the top of client_tour.cpp)\n",
                   a.c_str());
      return 2;
    }
  }
  std::filesystem::create_directories(out);
  o.prefs = (std::filesystem::path(out) / "tour-prefs.json").string();
  std::filesystem::remove(o.prefs);
  if (!prefs.empty()) {
    std::ofstream file(o.prefs);
    file << "{";
    for (size_t k = 0; k < prefs.size(); ++k) {
      file << (k ? ", " : "") << '"' << prefs[k].first << "\": " << prefs[k].second;
    }
    file << "}\n";
  }

  Session session(o, std::cout, std::cerr);
  if (!session.init()) {
    return session.exitCode();
  }
  std::string error;
  render::WindowOptions wo;
  wo.title = "Bounce Brawl tour";
  wo.width = int(o.size.x);
  wo.height = int(o.size.y);
  wo.vsync = false;
  wo.highDpi = false;
  auto window = render::Window::open(wo, error);
  if (!window) {
    std::fprintf(stderr, "client_tour: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    render::Renderer renderer;
    render::RendererOptions ro;
    ro.fontExtras = catalogueFontExtras();  // every language's letters, as the game's window has them
    if (!renderer.init(error, ro)) {
      std::fprintf(stderr, "client_tour: %s\n", error.c_str());
      return 1;
    }
    renderer.setSamples(window->samples());
    int w = 0, h = 0;
    window->drawableSize(w, h);
    renderer.resize(w, h);
    Engine& engine = session.engine();
    engine.setScreenSize(Vec2(float(w), float(h)));
    SceneDraw draw;
    engine.drawHook = [&] {
      if (engine.time().time < drawFrom) {
        return;
      }
      draw.draw(engine, renderer, engine.time().deltaTime, engine.time().unscaledDeltaTime);
      renderer.endFrame();
    };
    const auto allTaken = [&] { return std::all_of(shots.begin(), shots.end(), [](const Shot& s) { return s.done; }); };
    // Ends with the last picture too: a run left paused for one never reaches its end.
    while (!session.finished() && !(allTaken() && !shots.empty())) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
      }
      session.frame(1.0 / 60.0);
      for (Shot& s : shots) {
        if (s.done) {
          continue;
        }
        bool due = false;
        if (!s.effect.empty()) {
          for (const EffectEvent& e : engine.state<EffectLog>().since(s.effectsRead)) {
            if (e.player && s.after < 0 && s.effect == effectName(e.effect)) {
              s.after = 14;
            }
          }
          due = s.after >= 0 && s.after-- == 0;
        } else {
          due = s.at >= 0.0 ? engine.time().time + 1e-9 >= s.at : engine.scene().findByName(s.entity) != nullptr;
        }
        if (!due) {
          continue;
        }
        s.done = true;
        if (!s.entity.empty()) {
          // Let the panel settle on screen; the world holds still meanwhile, since the autoplayer
          // would dismiss the panel within a frame or two.
          for (int k = 0; k < 90; ++k) {  // a second and a half: the stars have popped in
            draw.draw(engine, renderer, 1.0f / 60.0f, 1.0f / 60.0f);
            renderer.endFrame();
          }
        }
        const std::string path = (std::filesystem::path(out) / (s.name + ".png")).string();
        if (renderer.screenshot(path, error)) {
          std::printf("%s at %.2f s\n", path.c_str(), engine.time().time);
        } else {
          std::fprintf(stderr, "client_tour: %s\n", error.c_str());
          status = 1;
        }
      }
      window->swap();
    }
    engine.drawHook = nullptr;
    for (const Shot& s : shots) {
      if (!s.done) {
        std::printf("%s: not taken (the run ended first)\n", s.name.c_str());
      }
    }
  }
  window.reset();
  SDL_Quit();
  return status;
}
