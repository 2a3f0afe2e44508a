// The particle system: emission rate independent of frame rate, bursts, stop semantics with
// value handles, motion, caps, and bad settings replaced and reported.
#include "platform/render/Particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bb::render {
namespace {

// Zero gravity and a high cap keep both from affecting the tests that count particles; a test that
// needs either sets its own.
EmitterSettings steady(float rate, float life) {
  EmitterSettings s;
  s.rate = rate;
  s.life = life;
  s.gravity = Vec3(0.0f);
  s.maxParticles = 10000;
  return s;
}

// Bursts in every direction from a ball, a colour each: every particle draws on the generator.
EmitterSettings bursts() {
  EmitterSettings s = steady(0.0f, 1.4f);
  s.burst = 70;
  s.burstInterval = 0.7f;
  s.lifeJitter = 0.3f;
  s.speedJitter = 0.25f;
  s.spreadDegrees = 180;
  s.spawnRadius = 3.0f;
  s.colorPerBurst = true;
  s.palette = {Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1)};
  return s;
}

void run(ParticleSystem& ps, float seconds, float fps) {
  // Rounds to whole frames, so the simulated time can differ from the request by up to half a
  // frame: 1.01 s at 60 fps is 60.6 and runs 61 frames.
  const int frames = static_cast<int>(std::lround(seconds * fps));
  for (int i = 0; i < frames; ++i) {
    ps.update(1.0f / fps);
  }
}

struct RateCase {
  const char* name;
  float fps;
};

class RateAtFrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateAtFrameRate, EmitsRatePerSecondWhateverTheFrameRate) {
  ParticleSystem ps;
  ps.diagnostics().setEcho(false);
  ps.play(steady(50.0f, 10.0f), Vec3(0.0f));
  run(ps, 2.0f, GetParam().fps);
  // 50 a second for 2 s makes 100, and a life of 10 s means none has died yet. The fraction of a
  // particle due each frame has to carry over: at 144 fps only about 0.35 is due per frame, so
  // dropping fractions would emit nothing, and at 7 fps it would give 14 frames of 7, or 98.
  EXPECT_NEAR(static_cast<double>(ps.particles().size()), 100.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, RateAtFrameRate,
                         ::testing::Values(RateCase{"fps_7", 7.0f}, RateCase{"fps_30", 30.0f},
                                           RateCase{"fps_60", 60.0f}, RateCase{"fps_144", 144.0f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Particles, BurstComesAtOnceAndRepeatsAtItsInterval) {
  ParticleSystem ps;
  EmitterSettings s = steady(0.0f, 10.0f);
  s.burst = 12;
  s.burstInterval = 0.5f;
  ps.play(s, Vec3(0.0f));
  ps.update(1.0f / 60.0f);
  EXPECT_EQ(ps.particles().size(), 12u);
  // With the frame above this makes 62 frames, about 1.03 s, which is safely past the burst due at
  // 1.0 s. Three bursts of 12 are then out, and none has reached its 10 s life.
  run(ps, 1.01f, 60.0f);
  EXPECT_EQ(ps.particles().size(), 36u);  // at 0.5 s and 1.0 s
}

TEST(Particles, StopEndsEmissionAndTheHandleOutlivesNoParticle) {
  ParticleSystem ps;
  const EmitterId id = ps.play(steady(100.0f, 0.5f), Vec3(0.0f));
  run(ps, 0.3f, 60.0f);
  ps.stop(id);
  const std::size_t out = ps.particles().size();
  EXPECT_GT(out, 0u);
  EXPECT_FALSE(ps.isPlaying(id));
  EXPECT_TRUE(ps.isAlive(id)) << "its particles are still out";
  ps.update(1.0f / 60.0f);
  // Not an equality, because old particles may expire during this frame.
  EXPECT_LE(ps.particles().size(), out) << "nothing new after stop";
  // Longer than the 0.5 s life, so even a particle born just before the stop is gone. The emitter
  // stays alive until then and only afterwards gives up its slot.
  run(ps, 0.6f, 60.0f);
  EXPECT_TRUE(ps.particles().empty());
  EXPECT_FALSE(ps.isAlive(id));

  // The freed slot is reused; the old handle must not reach the new emitter.
  const EmitterId next = ps.play(steady(100.0f, 1.0f), Vec3(0.0f));
  EXPECT_EQ(next.index, id.index);
  // The index is the same, so the rest of the handle has to tell the two emitters apart. Otherwise
  // the stop of the old id below would end the new one.
  EXPECT_NE(next, id);
  ps.stop(id);
  EXPECT_TRUE(ps.isPlaying(next));
  ps.stop(EmitterId{});  // no emitter: ignored
  // An index far beyond the single slot used here has to be ignored, not looked up.
  ps.stop(EmitterId{99, 1});
  EXPECT_TRUE(ps.isPlaying(next));
}

TEST(Particles, DurationStopsTheEmitterByItself) {
  ParticleSystem ps;
  EmitterSettings s = steady(60.0f, 0.2f);
  s.duration = 0.5f;
  const EmitterId id = ps.play(s, Vec3(0.0f));
  // Past the 0.5 s duration, so emission has ended. The further 0.3 s below outlasts the 0.2 s
  // life of the last particles, after which the emitter is no longer alive.
  run(ps, 0.6f, 60.0f);
  EXPECT_FALSE(ps.isPlaying(id));
  run(ps, 0.3f, 60.0f);
  EXPECT_FALSE(ps.isAlive(id));
}

TEST(Particles, ParticlesFallUnderGravityAndFadeOverTheirLife) {
  ParticleSystem ps;
  EmitterSettings s = steady(0.0f, 2.0f);
  s.burst = 1;
  s.speed = 0.0f;
  s.gravity = Vec3(0, -10, 0);
  s.startColor = Vec4(1, 0, 0, 1);
  s.endColor = Vec4(0, 0, 1, 0);
  s.startSize = 1.0f;
  s.endSize = 0.0f;
  ps.play(s, Vec3(0, 5, 0));
  // A step of zero length releases the burst without moving it, which is why the position can be
  // compared exactly.
  ps.update(0.0f);  // born at the emitter
  ASSERT_EQ(ps.particles().size(), 1u);
  EXPECT_EQ(ps.particles()[0].position, Vec3(0, 5, 0));
  run(ps, 1.0f, 100.0f);
  const Particle& p = ps.particles()[0];
  EXPECT_NEAR(p.velocity.y, -10.0f, 1e-3f);
  // Velocity is updated before position, so 100 steps of 0.01 s fall 5.05 m instead of the exact
  // 5. That leaves y at about -0.05, inside the tolerance of 0.06.
  EXPECT_NEAR(p.position.y, 5.0f - 0.5f * 10.0f, 0.06f);  // semi-implicit Euler, close to the exact fall
  // At age 1 of a 2 s life the particle is halfway, so alpha, red and size, which each run from 1
  // to 0, all read 0.5.
  EXPECT_NEAR(p.color().a, 0.5f, 1e-3f);
  EXPECT_NEAR(p.color().r, 0.5f, 1e-3f);
  EXPECT_NEAR(p.size(), 0.5f, 1e-3f);
}

TEST(Particles, AnEmittersCapHoldsWhileOldParticlesLive) {
  ParticleSystem ps;
  EmitterSettings s = steady(1000.0f, 10.0f);
  s.maxParticles = 40;
  ps.play(s, Vec3(0.0f));
  run(ps, 1.0f, 60.0f);
  // About 1000 particles would be due in this second. None dies to make room within its 10 s life,
  // so the count stays at exactly 40.
  EXPECT_EQ(ps.particles().size(), 40u);
}

TEST(Particles, TheSameSeedReplaysTheSameEffect) {
  ParticleSystem a(9), b(9);
  for (ParticleSystem* ps : {&a, &b}) {
    ps->play(bursts(), Vec3(0, 10, 0));
    run(*ps, 1.5f, 60.0f);
  }
  ASSERT_EQ(a.particles().size(), b.particles().size());
  for (std::size_t i = 0; i < a.particles().size(); ++i) {
    // Exact equality is intended: equal seeds and equal steps must draw the same random numbers in
    // the same order, so a draw from any other source would show here.
    EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
  }
}

TEST(Particles, SetPositionMovesWhereNewParticlesAreBorn) {
  ParticleSystem ps;
  EmitterSettings s = steady(0.0f, 5.0f);
  s.burst = 1;
  s.burstInterval = 0.1f;
  s.speed = 0.0f;
  const EmitterId id = ps.play(s, Vec3(0.0f));
  ps.update(0.0f);
  ps.setPosition(id, Vec3(3, 0, 0));
  ps.setPosition(id, Vec3(std::numeric_limits<float>::quiet_NaN()));  // ignored
  ps.update(0.1f);
  ASSERT_EQ(ps.particles().size(), 2u);
  // Index 1 is the second burst's particle, so this also relies on newer particles following older
  // ones. With no speed or gravity it stays where it was born, and a NaN position that was let
  // through would show here.
  EXPECT_EQ(ps.particles()[1].position, Vec3(3, 0, 0));
}

struct BadSetting {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing. Each one
  // spoils a single setting, so one report is expected.
  void (*spoil)(EmitterSettings&);
};

class BadSettings : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSettings, AreReportedAndReplacedBySafeValues) {
  ParticleSystem ps;
  ps.diagnostics().setEcho(false);
  EmitterSettings s = steady(30.0f, 1.0f);
  GetParam().spoil(s);
  ps.play(s, Vec3(0.0f));
  run(ps, 1.0f, 60.0f);
  // The count is still 1 after 60 updates: a bad setting is reported once, not every frame.
  EXPECT_EQ(ps.diagnostics().count(), 1);
  for (const Particle& p : ps.particles()) {
    ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
    ASSERT_LE(p.age, p.life);
  }
}

// Being a constant at namespace scope, it can be used in the lambdas below without a capture.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Cases, BadSettings,
                         ::testing::Values(BadSetting{"NegativeRate", [](EmitterSettings& s) { s.rate = -5.0f; }},
                                           BadSetting{"ZeroLife", [](EmitterSettings& s) { s.life = 0.0f; }},
                                           BadSetting{"NaNSpeed", [](EmitterSettings& s) { s.speed = kNaN; }},
                                           BadSetting{"NaNGravity", [](EmitterSettings& s) { s.gravity.y = kNaN; }},
                                           BadSetting{"ZeroDirection",
                                                      [](EmitterSettings& s) { s.direction = Vec3(0.0f); }},
                                           BadSetting{"NegativeBurst", [](EmitterSettings& s) { s.burst = -3; }},
                                           BadSetting{"NoCap", [](EmitterSettings& s) { s.maxParticles = 0; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Particles, ClearDropsEverything) {
  ParticleSystem ps;
  const EmitterId id = ps.play(steady(70.0f, 0.5f), Vec3(0.0f));
  run(ps, 0.5f, 60.0f);
  ps.clear();
  EXPECT_TRUE(ps.particles().empty());
  EXPECT_FALSE(ps.isAlive(id));
  // An emitter that survived the clear would release about 7 particles in this 0.1 s, so an empty
  // list shows that emitters go as well as particles.
  ps.update(0.1f);
  EXPECT_TRUE(ps.particles().empty());
}

}  // namespace
}  // namespace bb::render
