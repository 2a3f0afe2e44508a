// The balance report: plays levels headless and prints what the tuning in content/ is judged by.
//
//   balance [--seeds N] [--first S] [--jobs J] [--limit SECONDS] [--skills a,b,...] [--levels 1,3,...]
//           [--no-sweep]
//
// - Per level of the ladder (--levels, level 1 by default) and skill of the built-in player (lazy,
//   casual, expert): N levels on seeds S..S+N-1, each from program start as `bounce-brawl --headless
//   --autoplay SKILL --seed K --level L --until outcome` plays it, stopped at the outcome or SECONDS
//   (300) after Play. It prints the win rate, the level's length from Play to the outcome (median,
//   p90, max), the characters each side brought into the ring per level (mean), the levels without an
//   outcome (with their seeds, to replay), and the share of the player's launches off the pad that
//   came down in the ring, and the most fighters of both sides in the ring at once (mean of the
//   levels' peaks / the highest), the biggest crowd one of the player's launches carried and the share
//   of levels with a launch of 50 or more; then the levels of the ladder that had a level without an
//   outcome.
// - The drag sweep: straight downward drags of 100-440 px on a 10 px grid with the full crowd on the
//   default screen, each on a few seeds: the share whose launch lands in the ring, whether a next
//   launch comes after every one, and the board each meets first; then a map of drags 140-300 px down
//   with side offsets up to +-170 px; then drags far outside that range or the wrong way, which must
//   still give a next launch; last the dead bands, the drags a player may well pull (straight 140-400
//   px, sideways 140-300 px down by up to +-150 px) that reach neither a board nor the ring.
// Levels run in J forked worker processes (3 by default); every level is its own engine.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "content/Content.h"
#include "crowds/CrowdSpawner.h"
#include "flow/MenuManager.h"
#include "flow/Outcome.h"
#include "flow/SharedState.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

using namespace bb;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Level {
  int seed = 0;
  bool decided = false;
  bool playerWon = false;
  double length = 0.0;  // Play to outcome (or to the limit)
  int playerLanded = 0, enemyLanded = 0;
  int launches = 0, reached = 0;  // the player's launches off the pad, and those that came down in the ring
  int peakFighters = 0;           // the most fighters of both sides in the ring at once
  int biggestFlight = 0;          // the most characters one of the player's launches carried
};

// Fighters of both sides standing in the ring now: characters that landed (a landing each time it
// meets the floor again arms it once more, so the entities are counted, not their fighter parts).
int fightersInRing(const Engine& engine) {
  std::set<const Entity*> fighters;
  for (const PLAYERAI* f : engine.scene().componentsOf<PLAYERAI>()) {
    fighters.insert(&f->entity());
  }
  for (const Enemy* f : engine.scene().componentsOf<Enemy>()) {
    fighters.insert(&f->entity());
  }
  return int(fighters.size());
}

Level playLevel(const tuning::AutoPlaySkill& skill, int level, int seed, double limit) {
  Engine engine{uint64_t(seed)};
  registerContent(engine);
  // The stored counter as a player who reached that level has it, kept in memory.
  Prefs prefs;
  prefs.setInt(MenuManager::kLevelKey, level);
  engine.setPrefs(std::move(prefs));
  AutoPlayer player(engine, uint64_t(seed), skill);
  engine.pointerStageHook = [&] { player.pointerStage(); };
  engine.startScene(kSplashScene);
  const LevelOutcome& o = engine.state<LevelOutcome>();
  const SharedState& s = engine.state<SharedState>();
  double playAt = -1.0;
  EntityRef flyer;  // the player's launch in flight, to tell which ones reach the ring
  int launches = 0, reached = 0, biggest = 0;
  auto watch = [&] {
    if (const Entity* f = flyer.get(); f && f->tag() == "Player2") {
      biggest = std::max(biggest, crowdOf(*f));
    }
    if (Entity* f = flyer.get(); f && f->tag() == "PlayerFighter") {
      ++reached;
      flyer = EntityRef();
    }
    Entity* now = engine.scene().findWithTag("Player2");
    if (now && now != flyer.get()) {
      flyer = now;
      ++launches;
    }
  };
  int peak = 0;
  for (int frame = 0;
       !o.decided && (playAt < 0.0 || engine.time().time - playAt < limit) && engine.time().time < limit + 60.0;
       ++frame) {
    engine.frame(kFrame);
    if (playAt < 0.0 && s.MenuManager.StartGameBool) {
      playAt = engine.time().time;
    }
    watch();
    if (frame % 10 == 0) {
      peak = std::max(peak, fightersInRing(engine));
    }
  }
  Level l;
  l.seed = seed;
  l.decided = o.decided;
  l.playerWon = o.decided && o.winner == "player";
  l.length = (o.decided ? o.time : engine.time().time) - std::max(playAt, 0.0);
  l.playerLanded = o.playerLanded;
  l.enemyLanded = o.enemyLanded;
  l.launches = launches;
  l.reached = reached;
  l.peakFighters = peak;
  l.biggestFlight = biggest;
  return l;
}

// ---- the drag sweep

struct Drag {
  float dx = 0.0f, dy = 0.0f;
  int seed = 0;
};
struct DragResult {
  bool launched = false;    // the launch character left with the drag
  bool ring = false;        // and came down in the ring
  bool nextLaunch = false;  // a launch character stood ready again afterwards
  std::string board;        // the slot of the first board it met ("" for none)
};

DragResult playDrag(const Drag& d) {
  constexpr double kPressAfterFullCrowd = 0.5, kHold = 0.3, kWatch = 15.0;
  Engine engine{uint64_t(d.seed)};
  registerContent(engine);
  SharedState& s = engine.state<SharedState>();
  engine.startScene(kLevelScene);
  engine.frame(kFrame);
  engine.clickButton("Play");
  DragResult r;
  // Full crowd: the sixth spawn step has run.
  double fullAt = -1.0;
  while (engine.time().time < 20.0 && fullAt < 0.0) {
    engine.frame(kFrame);
    if (s.CharacterSpawn.Char6Bool && s.CharacterSpawn.i == 5) {
      fullAt = engine.time().time;
    }
  }
  while (engine.time().time < fullAt + kPressAfterFullCrowd) {
    engine.frame(kFrame);
  }
  Vec2 px;
  Entity* launcher = readyLauncher(engine, px);
  if (!launcher) {
    return r;
  }
  EntityRef flyer = launcher;
  engine.pointerPress(px);
  engine.frame(kFrame);
  engine.pointerMove(px + Vec2(d.dx, d.dy));
  const double releaseAt = engine.time().time + kHold;
  while (engine.time().time < releaseAt) {
    engine.frame(kFrame);
  }
  // The boards standing now; the first to leave service (its slot parameter off) met the flight.
  struct Slot {
    const char* parameter;
    const char* name;
    EntityRef board;
  } slots[3] = {{"TahtaSol", "left", {}}, {"TahtaOrta", "middle", {}}, {"TahtaSag", "right", {}}};
  if (Entity* area = engine.scene().findByName("MainAreaCharacter")) {
    for (Entity* b : area->children()) {
      if (auto* a = b->get<Animator>()) {
        for (Slot& slot : slots) {
          if (a->hasParameter(slot.parameter) && a->getBool(slot.parameter)) {
            slot.board = b;
          }
        }
      }
    }
  }
  engine.pointerRelease(px + Vec2(d.dx, d.dy));
  const double until = engine.time().time + kWatch;
  while (engine.time().time < until) {
    engine.frame(kFrame);
    Entity* e = flyer.get();
    if (e && e->tag() == "Player2") {
      r.launched = true;
    }
    if (e && e->tag() == "PlayerFighter") {
      r.ring = true;
    }
    for (Slot& slot : slots) {
      Entity* b = slot.board.get();
      const auto* a = b ? b->get<Animator>() : nullptr;
      if (r.board.empty() && (!a || !a->getBool(slot.parameter))) {
        r.board = slot.name;
      }
    }
    // The launcher open again, on a new character or (after a hop back onto the pad) the same one.
    Vec2 p;
    if (readyLauncher(engine, p)) {
      r.nextLaunch = true;
    }
    if (r.nextLaunch && (r.ring || !e)) {
      break;
    }
  }
  return r;
}

// ---- workers: each job runs every J-th task in a forked process and writes one line per task

std::vector<std::string> runJobs(size_t tasks, int jobs, const std::function<std::string(size_t)>& task) {
  std::vector<std::string> out(tasks);
  struct Worker {
    pid_t pid;
    int fd;
  };
  std::vector<Worker> workers;
  for (int w = 0; w < jobs; ++w) {
    int p[2];
    if (pipe(p) != 0) {
      std::perror("balance: pipe");
      std::exit(1);
    }
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("balance: fork");
      std::exit(1);
    }
    if (pid == 0) {
      close(p[0]);
      FILE* f = fdopen(p[1], "w");
      for (size_t k = size_t(w); k < tasks; k += size_t(jobs)) {
        std::fprintf(f, "%zu %s\n", k, task(k).c_str());
      }
      std::fclose(f);
      _exit(0);
    }
    close(p[1]);
    workers.push_back({pid, p[0]});
  }
  for (Worker& w : workers) {
    FILE* f = fdopen(w.fd, "r");
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
      size_t k = 0;
      int used = 0;
      if (std::sscanf(line, "%zu %n", &k, &used) == 1 && k < tasks) {
        std::string rest(line + used);
        while (!rest.empty() && rest.back() == '\n') {
          rest.pop_back();
        }
        out[k] = rest;
      }
    }
    std::fclose(f);
    int status = 0;
    waitpid(w.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "balance: a worker failed\n");
      std::exit(1);
    }
  }
  return out;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) {
    return 0.0;
  }
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const size_t lo = size_t(std::floor(at)), hi = size_t(std::ceil(at));
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// One table row per level and skill; every (level, skill, seed) is one task, so the workers stay
// busy across the whole ladder.
void levelTable(const std::vector<const tuning::AutoPlaySkill*>& skills, const std::vector<int>& ladder, int first,
                int seeds, int jobs, double limit) {
  std::printf("levels: %d seeds (%d..%d) per level and skill, stopped %g s after Play without an outcome\n\n", seeds,
              first, first + seeds - 1, limit);
  std::printf("%5s %-8s %6s %7s %8s %8s %8s %14s %14s %11s %10s %14s %7s %5s\n", "level", "skill", "levels", "won",
              "median s", "p90 s", "max s", "landed player", "landed enemy", "no outcome", "in ring", "peak fighters",
              "flight", "50+");
  const size_t perRow = size_t(seeds), rows = ladder.size() * skills.size();
  auto lines = runJobs(rows * perRow, jobs, [&](size_t k) {
    const size_t row = k / perRow;
    const Level l =
        playLevel(*skills[row % skills.size()], ladder[row / skills.size()], first + int(k % perRow), limit);
    std::ostringstream o;
    o << l.seed << ' ' << l.decided << ' ' << l.playerWon << ' ' << l.length << ' ' << l.playerLanded << ' '
      << l.enemyLanded << ' ' << l.launches << ' ' << l.reached << ' ' << l.peakFighters << ' ' << l.biggestFlight;
    return o.str();
  });
  std::string undecidedLevels;
  for (size_t row = 0; row < rows; ++row) {
    const int level = ladder[row / skills.size()];
    const tuning::AutoPlaySkill* skill = skills[row % skills.size()];
    std::vector<double> lengths;
    int won = 0, undecided = 0;
    double player = 0, enemy = 0, launches = 0, reached = 0, peak = 0;
    int peakMost = 0, biggest = 0, fifty = 0;
    std::string stuck;
    for (size_t j = row * perRow; j < (row + 1) * perRow; ++j) {
      std::istringstream in(lines[j]);
      Level l;
      in >> l.seed >> l.decided >> l.playerWon >> l.length >> l.playerLanded >> l.enemyLanded >> l.launches >>
          l.reached >> l.peakFighters >> l.biggestFlight;
      biggest = std::max(biggest, l.biggestFlight);
      fifty += l.biggestFlight >= 50;
      peak += l.peakFighters;
      peakMost = std::max(peakMost, l.peakFighters);
      launches += l.launches;
      reached += l.reached;
      won += l.playerWon;
      player += l.playerLanded;
      enemy += l.enemyLanded;
      if (l.decided) {
        lengths.push_back(l.length);
      } else {
        stuck += (stuck.empty() ? "" : " ") + std::to_string(l.seed);
      }
      undecided += !l.decided;
    }
    const double n = double(perRow);
    std::printf("%5d %-8s %6d %6.1f%% %8.1f %8.1f %8.1f %14.1f %14.1f %11d %9.0f%% %7.0f / %4d %7d %4d%%\n", level,
                skill->name, seeds, 100.0 * won / n, quantile(lengths, 0.5), quantile(lengths, 0.9),
                lengths.empty() ? 0.0 : quantile(lengths, 1.0), player / n, enemy / n, undecided,
                100.0 * reached / std::max(launches, 1.0), peak / n, peakMost, biggest, int(100.0 * fifty / n));
    if (!stuck.empty()) {
      std::printf("               no outcome on seeds: %s\n", stuck.c_str());
      undecidedLevels += " " + std::to_string(level) + " (" + skill->name + ")";
    }
  }
  std::printf("\nlevels without an outcome:%s\n", undecidedLevels.empty() ? " none" : undecidedLevels.c_str());
  std::fflush(stdout);
}

// Every drag a player may well pull must reach a board or the ring: straight down over kStraight,
// and down over kSidewaysDown with a side offset up to kSidewaysMax either way. A drag whose launch
// meets neither on any seed is a dead band and is listed at the end.
constexpr int kStraight[] = {140, 400}, kSidewaysDown[] = {140, 300}, kSidewaysMax = 150;
constexpr int kSweepStep = 10;

void dragSweep(int jobs) {
  constexpr int kSeeds = 5;
  std::vector<Drag> drags;
  for (int dy = 100; dy <= 440; dy += kSweepStep) {
    for (int s = 1; s <= kSeeds; ++s) {
      drags.push_back({0.0f, -float(dy), s});
    }
  }
  const size_t straight = drags.size();
  for (int dy = kSidewaysDown[0]; dy <= kSidewaysDown[1]; dy += 2 * kSweepStep) {
    for (int dx = -kSidewaysMax - 2 * kSweepStep; dx <= kSidewaysMax + 2 * kSweepStep; dx += kSweepStep) {
      for (int s = 1; s <= kSeeds; ++s) {
        drags.push_back({float(dx), -float(dy), s});
      }
    }
  }
  const size_t sideways = drags.size();
  // Far outside the comfortable range, and pulled the wrong way: each must still give a next launch.
  const Vec2 odd[] = {{0, 0},       {0, -40},    {0, -70}, {0, -400}, {0, -600},
                      {-500, -150}, {400, -400}, {0, 150}, {200, 100}};
  for (const Vec2 d : odd) {
    for (int s = 1; s <= kSeeds; ++s) {
      drags.push_back({d.x, d.y, s});
    }
  }
  auto lines = runJobs(drags.size(), jobs, [&](size_t k) {
    const DragResult r = playDrag(drags[k]);
    return std::to_string(r.launched) + " " + std::to_string(r.ring) + " " + std::to_string(r.nextLaunch) + " " +
           (r.board.empty() ? "-" : r.board);
  });
  // One drag on its seeds: how many came down in the ring, gave a next launch, met neither a board
  // nor the ring, and the boards met first.
  struct Row {
    int ring = 0, next = 0, dead = 0;
    std::map<std::string, int> boards;
  };
  auto row = [&](size_t k) {
    Row t;
    for (size_t j = k; j < k + kSeeds; ++j) {
      DragResult r;
      std::istringstream in(lines[j]);
      in >> r.launched >> r.ring >> r.nextLaunch >> r.board;
      t.ring += r.ring;
      t.next += r.nextLaunch;
      t.dead += r.board == "-" && !r.ring;
      ++t.boards[r.board == "-" ? "none" : r.board];
    }
    return t;
  };
  auto print = [&](const Row& t) {
    std::string b;
    for (const auto& [name, count] : t.boards) {
      b += name + "x" + std::to_string(count) + " ";
    }
    std::printf(" %5d/%d %8d/%d   %s\n", t.ring, kSeeds, t.next, kSeeds, b.c_str());
  };
  auto within = [](int v, const int(&range)[2]) { return v >= range[0] && v <= range[1]; };
  std::string dead;
  int noNext = 0;
  std::printf("\ndrag sweep: straight down, full crowd, %d seeds each, 540x960\n", kSeeds);
  std::printf("%8s %8s %10s   %s\n", "drag px", "in ring", "next launch", "first board");
  for (size_t k = 0; k < straight; k += kSeeds) {
    const Row t = row(k);
    const int dy = int(-drags[k].dy);
    std::printf("%8d", dy);
    print(t);
    noNext += kSeeds - t.next;
    if (t.dead > 0 && within(dy, kStraight)) {
      dead += " 0," + std::to_string(dy);
    }
  }
  // The sideways grid as a map: the first board met (l, m, r; * when the seeds differ), the ring
  // without a board (o), or neither on some seed (.); in capitals where some seed's launch met it but
  // did not come down in the ring. A row per drag down and a column per side offset.
  std::printf(
      "\nsideways: first board l/m/r (* differs by seed), the ring without one o, neither on some seed .;\n"
      "capitals where a launch met it but missed the ring\n%8s ",
      "dy \\ dx");
  const int columns = (2 * kSidewaysMax + 4 * kSweepStep) / kSweepStep + 1;
  for (int c = 0; c < columns; c += 5) {
    std::printf("%-5d", -kSidewaysMax - 2 * kSweepStep + c * kSweepStep);
  }
  std::printf("\n");
  for (size_t k = straight; k < sideways; k += size_t(kSeeds * columns)) {
    std::printf("%8d ", int(-drags[k].dy));
    for (int c = 0; c < columns; ++c) {
      const size_t at = k + size_t(c * kSeeds);
      const Row t = row(at);
      noNext += kSeeds - t.next;
      char mark = 'o';
      if (t.dead > 0) {
        mark = '.';
      } else if (t.boards.size() == 1 && t.boards.begin()->first != "none") {
        mark = t.boards.begin()->first[0];
      } else if (t.boards.size() > 1) {
        mark = '*';  // different boards on different seeds
      }
      if (t.ring < kSeeds && mark != '.') {
        mark = char(std::toupper(mark));  // met, but the crowd did not always make the ring
      }
      std::putchar(mark);
      const int dx = int(drags[at].dx), dy = int(-drags[at].dy);
      if (t.dead > 0 && std::abs(dx) <= kSidewaysMax && within(dy, kSidewaysDown)) {
        dead += " " + std::to_string(dx) + "," + std::to_string(dy);
      }
    }
    std::printf("\n");
  }
  std::printf("\nother drags, y up\n%14s %8s %10s   %s\n", "dx, dy px", "in ring", "next launch", "first board");
  for (size_t k = sideways; k < drags.size(); k += kSeeds) {
    const Row t = row(k);
    std::printf("%5.0f,%8.0f", drags[k].dx, drags[k].dy);
    print(t);
    noNext += kSeeds - t.next;
  }
  std::printf(
      "\ndead bands (dx,dy px reaching neither a board nor the ring; straight %d-%d, sideways %d-%d by +-%d):%s\n",
      kStraight[0], kStraight[1], kSidewaysDown[0], kSidewaysDown[1], kSidewaysMax,
      dead.empty() ? " none" : dead.c_str());
  std::printf("drags without a next launch: %d\n", noNext);
}

int usage(const char* why) {
  std::fprintf(stderr,
               "balance: %s\nusage: balance [--seeds N] [--first S] [--jobs J] [--limit SECONDS] "
               "[--skills lazy,casual,expert] [--levels 1,3,...] [--no-sweep] [--sweep-only]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 200, first = 1, jobs = 3;
  double limit = 300.0;
  bool sweep = true, levels = true;
  std::vector<const tuning::AutoPlaySkill*> skills;
  std::vector<int> ladder;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    auto number = [&](double lo, double hi) {
      if (k + 1 >= argc) {
        std::exit(usage((a + " needs a number").c_str()));
      }
      char* end = nullptr;
      const double v = std::strtod(argv[++k], &end);
      if (*end || v < lo || v > hi) {
        std::exit(usage((a + " out of range: " + argv[k]).c_str()));
      }
      return v;
    };
    if (a == "--help" || a == "-h") {
      std::printf(
          "usage: balance [--seeds N] [--first S] [--jobs J] [--limit SECONDS] [--skills lazy,casual,expert]\n"
          "               [--levels 1,3,5,...] [--no-sweep] [--sweep-only]\n"
          "  N levels per level of the ladder (1) and skill (200) on seeds S.. (1), J worker processes (3),\n"
          "  levels stopped SECONDS (300) after Play without an outcome; then the drag sweep unless --no-sweep\n");
      return 0;
    }
    if (a == "--seeds") {
      seeds = int(number(1, 100000));
    } else if (a == "--first") {
      first = int(number(0, 1e9));
    } else if (a == "--jobs") {
      jobs = int(number(1, 64));
    } else if (a == "--limit") {
      limit = number(1, 1e5);
    } else if (a == "--no-sweep") {
      sweep = false;
    } else if (a == "--sweep-only") {
      levels = false;
    } else if (a == "--levels" && k + 1 < argc) {
      const std::string list = argv[++k];
      for (size_t p = 0; p <= list.size();) {
        const size_t e = std::min(list.find(',', p), list.size());
        const std::string item = list.substr(p, e - p);
        char* end = nullptr;
        const long v = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end || v < 1 || v > 1000000) {
          return usage(("--levels takes level numbers from 1 separated by commas, not '" + item + "'").c_str());
        }
        ladder.push_back(int(v));
        p = e + 1;
      }
    } else if (a == "--skills" && k + 1 < argc) {
      std::string list = argv[++k];
      for (size_t p = 0; p <= list.size();) {
        const size_t e = std::min(list.find(',', p), list.size());
        const std::string name = list.substr(p, e - p);
        const auto* s = AutoPlayer::skillNamed(name);
        if (!s) {
          return usage(("no skill named '" + name + "' (lazy, casual, expert)").c_str());
        }
        skills.push_back(s);
        p = e + 1;
      }
    } else {
      return usage(("unknown option '" + a + "'").c_str());
    }
  }
  if (skills.empty()) {
    for (const auto& s : tuning::kAutoPlaySkills) {
      skills.push_back(&s);
    }
  }
  if (ladder.empty()) {
    ladder.push_back(1);
  }
  if (levels) {
    levelTable(skills, ladder, first, seeds, jobs, limit);
  }
  if (sweep) {
    dragSweep(jobs);
  }
  return 0;
}
