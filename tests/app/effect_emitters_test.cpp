// The particle effects as the client draws them: every kind the content plays has a look that
// shows and ends, a tinted look takes the effect's own colour, and an unknown kind still shows a
// puff and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/EffectEmitters.h"
#include "content/Content.h"
#include "content/Looks.h"
#include "platform/Effects.h"
#include "platform/Engine.h"

namespace bb {
namespace {

// Drives the effect looks through a particle system by hand, with no window, and checks what comes
// out. The parameterised cases turn a look into emitter settings, play them in a fresh system and
// step it at 60 updates a second; 0.5 seconds is 30 steps. The later tests come from the other
// side: one walks a populated scene for effects without a look, the others hand effect components
// to the emitters, where showing an effect comes before ending the frame.
void run(render::ParticleSystem& ps, float seconds) {
  for (int i = 0; i < int(std::lround(seconds * 60.0f)); ++i) {
    ps.update(1.0f / 60.0f);
  }
}

// The parameter is an index into the look table, so a look added there is tested without a change
// here.
class EveryLook : public ::testing::TestWithParam<size_t> {};

TEST_P(EveryLook, ShowsParticlesAndEndsWhenItShould) {
  const looks::EffectLook& look = looks::effectLooks()[GetParam()];
  render::ParticleSystem ps;
  const render::EmitterId id = ps.play(looks::emitterFor(look, Vec4(0.9f, 0.2f, 0.2f, 1.0f)), Vec3(0, 2, 0));
  run(ps, 0.5f);
  EXPECT_FALSE(ps.particles().empty());
  EXPECT_EQ(ps.diagnostics().count(), 0) << "a look needs no correction";
  // Stopping comes before the long run because a look that repeats would otherwise go on emitting;
  // after it, the last particles have ten seconds to die out and the id must no longer be alive.
  ps.stop(id);
  run(ps, 10.0f);
  EXPECT_TRUE(ps.particles().empty());
  EXPECT_FALSE(ps.isAlive(id));
}

// Reduced motion keeps every effect on screen but gentler: fewer particles, slower, bright bursts
// well under three a second, no white-hot sparks.
TEST_P(EveryLook, CalmIsFewerAndSlowerAndNeverFlashes) {
  const looks::EffectLook& look = looks::effectLooks()[GetParam()];
  struct Seen {
    size_t most = 0, born = 0;
    float fastest = 0.0f;
    bool sparks = false;
  };
  // Each call plays the look in its own system for 180 steps, three seconds, so the calm and the
  // lively run differ in nothing but the flag.
  auto watch = [&](bool calm) {
    render::ParticleSystem ps;
    ps.play(looks::emitterFor(look, Vec4(0.9f, 0.2f, 0.2f, 1.0f), calm), Vec3(0, 2, 0));
    Seen s;
    for (int i = 0; i < 180; ++i) {
      ps.update(1.0f / 60.0f);
      s.most = std::max(s.most, ps.particles().size());
      for (const render::Particle& p : ps.particles()) {
        // Age is compared with exactly zero so that a particle counts once, on the frame it
        // appears; later updates have aged it.
        if (p.age == 0.0f) {  // born this frame
          ++s.born;
          s.fastest = std::max(s.fastest, glm::length(p.velocity));
        }
        s.sparks = s.sparks || p.shape == render::ParticleShape::Spark;
      }
    }
    EXPECT_EQ(ps.diagnostics().count(), 0);
    return s;
  };
  const Seen lively = watch(false), calm = watch(true);
  EXPECT_GT(calm.most, 0u) << "the effect still shows";
  EXPECT_LT(calm.born, lively.born);
  // If the fastest lively particle leaves at 4, the fastest calm one must stay below 3.
  EXPECT_LT(calm.fastest, 0.75f * lively.fastest);
  EXPECT_FALSE(calm.sparks);
  const render::EmitterSettings s = looks::emitterFor(look, Vec4(1.0f), true);
  // A look without bursts, or whose burst has no repeat interval, has no rate to limit.
  if (s.burst > 0 && s.burstInterval > 0.0f) {
    EXPECT_GE(s.burstInterval, 1.0f) << "bursts well under three a second";
  }
}

// The range excludes its end, so the last index is size minus one. The kind becomes part of the
// test's name, so kinds must be unique and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Looks, EveryLook, ::testing::Range(size_t(0), looks::effectLooks().size()),
                         [](const auto& info) { return std::string(looks::effectLooks()[info.param].kind); });

TEST(EffectLooks, EveryKindTheContentPlaysHasOne) {
  Engine engine{1};
  registerContent(engine);
  engine.startScene(kLevelScene);
  // Cloning puts these templates' effects among the scene's entities, which the loop below walks.
  for (const char* name :
       {"PlayerChar0", "PlayerChar1", "EnemyChar1", "RedSphere", "BlueSphere", "redsplash", "bluesplash"}) {
    const Template* t = engine.findTemplate(name);
    ASSERT_NE(t, nullptr) << name;
    engine.clone(*t, Vec3(0.0f), identityRotation());
  }
  int kinds = 0;
  for (Entity* e : engine.scene().entities()) {
    for (const auto& c : e->components()) {
      if (const auto* fx = dynamic_cast<const ParticleEffect*>(c.get())) {
        EXPECT_NE(looks::effectLook(fx->kind), nullptr) << fx->kind << " on " << e->name();
        ++kinds;
      }
    }
  }
  // The lower bound keeps the loop from passing on a scene where it found no effects.
  EXPECT_GE(kinds, 6) << "fire, fireworks, pinwheel, confetti, puff and splash at least";
}

TEST(EffectEmitters, ATintedLookTakesTheEffectsColourAndAnUntintedOneKeepsItsOwn) {
  const struct {
    const char* kind;
    Vec4 colour;
    int strongest;  // the channel of the particles' start colour that leads
  } cases[] = {
      {"puff", Vec4(1.0f, 0.1f, 0.1f, 1.0f), 0},    // a red fighter's puff is red
      {"puff", Vec4(0.1f, 0.2f, 1.0f, 1.0f), 2},    // a blue one's blue
      {"splash", Vec4(0.1f, 1.0f, 0.2f, 1.0f), 1},  // water of the faller's colour
      {"fire", Vec4(0.1f, 0.2f, 1.0f, 1.0f), 0},    // flames stay flames
  };
  for (const auto& c : cases) {
    Engine engine{1};
    auto& fx = engine.create("Fx").add<ParticleEffect>(c.kind, c.colour, true);
    EffectEmitters emitters;
    emitters.show(fx, Vec3(0.0f));
    emitters.endFrame(0.1f);
    ASSERT_FALSE(emitters.particles().particles().empty()) << c.kind;
    const Vec4 start = emitters.particles().particles()[0].startColor;
    // Alpha is left out. The fire case is given blue, so a look that wrongly took the effect's
    // colour would lead in channel 2 and fail against channel 0.
    for (int k = 0; k < 3; ++k) {
      if (k != c.strongest) {
        EXPECT_GT(start[c.strongest], start[k]) << c.kind << ", channel " << k;
      }
    }
  }
}

TEST(EffectEmitters, AnUnknownKindShowsAPuffAndSaysSo) {
  Engine engine{1};
  auto& odd = engine.create("Odd").add<ParticleEffect>("glitter", Vec4(1.0f), true);
  auto& puff = engine.create("Puff").add<ParticleEffect>("puff", Vec4(1.0f), true);
  // Separate emitters keep the particle counts and diagnostics of the two effects apart, so the
  // real puff serves as the yardstick for the fallback.
  EffectEmitters a, b;
  a.show(odd, Vec3(0.0f));
  b.show(puff, Vec3(0.0f));
  a.endFrame(0.1f);
  b.endFrame(0.1f);
  EXPECT_TRUE(a.emitting(odd) || !a.particles().particles().empty());
  EXPECT_EQ(a.particles().particles().size(), b.particles().particles().size());
  EXPECT_EQ(a.particles().diagnostics().count(), 1);
  EXPECT_NE(a.particles().diagnostics().last().find("'glitter'"), std::string::npos);
  EXPECT_EQ(b.particles().diagnostics().count(), 0);
}

}  // namespace
}  // namespace bb
