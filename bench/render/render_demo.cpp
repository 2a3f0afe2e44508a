// Renderer demo (not part of the game): a level-like frame with the ring, two crowds, the
// launch arc, particle effects and the menu UI. `--screenshot FILE` renders a little over a
// second of animation, saves the frame and exits; without it the window stays open until closed.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoScene.h"
#include "content/Looks.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace bb;
using namespace bb::render;

namespace {

// Options that steer the whole run: parse() fills them from the command line, then main() opens
// the window, builds the crowd once and loops over frames, in each of which particles advance, the
// scene and UI are submitted and the clock moves on one fixed step. An empty `screenshot` selects
// the interactive mode; a file name ends the loop after `frames` frames.
struct Args {
  std::string screenshot;
  int width = 540, height = 960;
  int characters = 300;
  int frames = 80;  // frames simulated before the screenshot
};

// False for an unknown option, an option without its value or a malformed size; main() then prints
// the usage and exits with 2. `a` may already hold the options read before the bad one.
bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Guards each argv[++i]: "--size" as the last argument matches no branch with a value and ends
    // in the final else.
    const bool more = i + 1 < argc;
    if (arg == "--screenshot" && more) {
      a.screenshot = argv[++i];
    } else if (arg == "--size" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &a.width, &a.height) != 2 || a.width <= 0 || a.height <= 0) {
        return false;
      }
    } else if (arg == "--characters" && more) {
      // atoi gives 0 for text that is no number, so "abc" and "-5" both mean an empty crowd.
      a.characters = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--frames" && more) {
      a.frames = std::max(1, std::atoi(argv[++i]));
    } else {
      return false;
    }
  }
  return true;
}

// start() runs once before the loop, update() once per frame. `nextPuff` begins at 0, so the first
// update already releases a puff.
struct Effects {
  ParticleSystem particles{42};
  EmitterId handFire, fireworks, pinwheel, confetti;
  float nextPuff = 0.0f;

  // The lookup's result is dereferenced at once, so `kind` must name an existing look.
  static const EmitterSettings& look(std::string_view kind) { return looks::effectLook(kind)->settings; }
  void start() {
    handFire = particles.play(look("fire"), Vec3(0.45f, 1.0f, -16.6f));
    fireworks = particles.play(look("fireworks"), Vec3(-3.0f, 9.0f, 10.0f));
    pinwheel = particles.play(look("pinwheel"), Vec3(8.0f, 6.0f, 8.0f));
    confetti = particles.play(look("confetti"), Vec3(0.0f, 4.0f, 0.0f));
    particles.play(look("splash"), Vec3(-9.0f, 0.0f, -6.0f));
  }
  void update(float t, float dt) {
    if (t >= nextPuff) {
      // Counted from the current time, not from the previous due time, so a large step gives one
      // puff rather than a burst to catch up.
      nextPuff = t + 0.35f;
      // Puffs walk round an ellipse about (0, 1.2, 2.5): 0.35 s x 3.1 is about 1.09 radians
      // between two, so nearly six per lap.
      const float a = t * 3.1f;
      particles.play(looks::emitterFor(*looks::effectLook("puff"), Vec4(1.0f, 0.3f, 0.3f, 1.0f)),
                     Vec3(4.0f * std::cos(a), 1.2f, 2.5f + 1.5f * std::sin(a)));
    }
    // Runs after the spawn, so a new puff gets its first step in the same frame.
    particles.update(dt);
  }
};

// The launch arc: where a body shot from the launch spot would fly.
std::vector<Vec3> arcPoints() {
  std::vector<Vec3> pts;
  const Vec3 start(0.0f, 1.3f, -16.8f), v(0.0f, 9.0f, 8.5f);
  for (int i = 0; i <= 40; ++i) {
    const float t = 0.05f * static_cast<float>(i);
    // Closed-form flight, 41 points over 2 s. At t = 1 the point is (0, 5.395, -8.3); the last, at
    // t = 2, is (0, -0.32, 0.2), just below y = 0.
    pts.push_back(start + v * t + 0.5f * Vec3(0, -9.81f, 0) * t * t);
  }
  return pts;
}

// Positions are constants, symmetric about x = 540 with y growing upwards, and do not depend on
// the window's size. Only the hint's hand uses `t`.
void drawUi(Ui& ui, float t) {
  // Top bar: level label between the sound and vibration toggles.
  TextStyle title;
  title.outlineWidth = 7.0f;
  title.outlineColor = Vec4(0.07f, 0.12f, 0.35f, 1.0f);
  title.shadowOffset = Vec2(0, -8);
  title.shadowColor = Vec4(0.0f, 0.0f, 0.2f, 0.4f);
  ui.text("LEVEL 1", Vec2(540, 1760), 120, Vec4(1.0f), title);

  RectStyle chip;
  chip.radius = 40;
  chip.outlineWidth = 6;
  chip.outlineColor = Vec4(1.0f);
  chip.bottomColor = Vec4(0.1f, 0.35f, 0.85f, 1.0f);
  ui.rect(Rect::centered(Vec2(110, 1770), Vec2(130, 130)), Vec4(0.3f, 0.62f, 1.0f, 1.0f), chip);
  ui.icon(Icon::SpeakerOn, Vec2(110, 1770), 96, Vec4(1.0f));
  ui.rect(Rect::centered(Vec2(970, 1770), Vec2(130, 130)), Vec4(0.3f, 0.62f, 1.0f, 1.0f), chip);
  ui.icon(Icon::VibrationOn, Vec2(970, 1770), 96, Vec4(1.0f));

  // Health bars: blue for the player's side, red for the enemy's.
  SliderStyle bar;
  // The bars span x 90 to 510 and 570 to 990, so their labels at 300 and 780 sit over their
  // centres.
  ui.slider(Rect{Vec2(90, 1590), Vec2(420, 64)}, 62.0f, Vec4(0.25f, 0.6f, 1.0f, 1.0f), bar);
  ui.slider(Rect{Vec2(570, 1590), Vec2(420, 64)}, 38.0f, Vec4(1.0f, 0.3f, 0.3f, 1.0f), bar);
  TextStyle small;
  small.outlineWidth = 5.0f;
  small.outlineColor = Vec4(0.07f, 0.12f, 0.35f, 1.0f);
  ui.text("YOU", Vec2(300, 1690), 54, Vec4(1.0f), small);
  ui.text("ENEMY", Vec2(780, 1690), 54, Vec4(1.0f), small);

  // Play button and the drag hint.
  ui.button(Rect::centered(Vec2(540, 330), Vec2(560, 180)), "PLAY", Vec4(0.15f, 0.8f, 0.3f, 1.0f), 96);
  // Swings 20 units either way, once in about 1.57 s.
  const float bob = 20.0f * std::sin(t * 4.0f);
  ui.icon(Icon::Hand, Vec2(720, 640 + bob), 190, Vec4(1.0f));
  TextStyle hint = small;
  ui.text("DRAG TO AIM", Vec2(540, 520), 60, Vec4(1.0f, 0.95f, 0.4f, 1.0f), hint);

  // Muted toggles, for a look at the off icons.
  ui.icon(Icon::SpeakerOff, Vec2(90, 120), 80, Vec4(1.0f, 1.0f, 1.0f, 0.9f));
  ui.icon(Icon::VibrationOff, Vec2(990, 120), 80, Vec4(1.0f, 1.0f, 1.0f, 0.9f));
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: render_demo [--screenshot FILE] [--size WxH] [--characters N] [--frames N]\n");
    return 2;
  }
  std::string error;
  WindowOptions wo;
  wo.title = "Bounce Brawl renderer demo";
  wo.width = args.width;
  wo.height = args.height;
  // A screenshot run need not wait for the display between frames.
  wo.vsync = args.screenshot.empty();
  auto window = Window::open(wo, error);
  if (!window) {
    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
    return 1;
  }
  Renderer renderer;
  if (!renderer.init(error)) {
    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
    return 1;
  }
  // The sample count is read from the opened window, so this has to follow Window::open().
  renderer.setSamples(window->samples());
  const std::vector<demo::Character> crowd = demo::makeCrowd(args.characters);
  const std::vector<Vec3> arc = arcPoints();
  Effects fx;
  fx.start();
  const demo::Character launcher{Vec3(0.0f, 0.45f, -17.0f), 0.0f, true, 0.0f};

  // The clock moves by this step per drawn frame, not by wall time, so a given --frames captures
  // the same moment however fast the machine draws.
  const float dt = 1.0f / 60.0f;
  float t = 0.0f;
  for (int frame = 0;; ++frame) {
    SDL_Event e;
    // A flag, because a break inside the polling loop would leave only that loop.
    bool quit = false;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
        quit = true;
      }
    }
    if (quit) {
      break;
    }
    fx.update(t, dt);
    int w = 0, h = 0;
    // Asked anew each frame, so the renderer follows a resized window; on high-DPI displays this
    // can differ from the window size asked for.
    window->drawableSize(w, h);
    renderer.resize(w, h);
    renderer.beginFrame(demo::levelCamera());
    demo::submitArena(renderer);
    for (const demo::Character& c : crowd) {
      demo::submitCharacter(renderer, c, t);
    }
    // Gets a constant 0 instead of `t`, so the launcher does not follow the crowd's clock.
    demo::submitCharacter(renderer, launcher, 0.0f);
    LineStyle line;
    line.color = Vec4(1.0f, 1.0f, 1.0f, 0.95f);
    line.width = 0.32f;
    line.spacing = 0.6f;
    renderer.submitLine(arc, line);
    renderer.submitParticles(fx.particles);
    drawUi(renderer.ui(), t);
    renderer.endFrame();
    // `frame` counts from 0: with 80 frames this holds at frame 79, drawn at t = 79/60, about 1.32
    // s.
    if (!args.screenshot.empty() && frame + 1 >= args.frames) {
      // Taken after endFrame() and before swap(), so the finished frame is read before it is
      // handed to the display.
      if (!renderer.screenshot(args.screenshot, error)) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
      }
      const FrameStats& s = renderer.stats();
      std::printf("wrote %s (%dx%d, MSAA %d): %d draw calls, %lld instances, %lld triangles, %d particles\n",
                  args.screenshot.c_str(), w, h, renderer.samples(), s.drawCalls, static_cast<long long>(s.instances),
                  static_cast<long long>(s.triangles), s.particles);
      break;
    }
    window->swap();
    t += dt;
  }
  // Called while `window` is still open; its destructor runs only when main() returns.
  renderer.shutdown();
  return 0;
}
