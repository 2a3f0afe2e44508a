// The client's sounds: synthesised clean (bounded, no click at either end, each its own), mixed with
// a mute that fades, and cued from what the scene shows changing from one frame to the next.
#include "app/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/EffectEvents.h"
#include "flow/Outcome.h"
#include "flow/SharedState.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "platform/UI.h"

namespace bb {
namespace {

// The synthesis tests loop over this list, so a sound is covered by them only once it is entered
// here.
constexpr Sound kAll[] = {Sound::Launch, Sound::Bounce, Sound::Gate, Sound::Punch, Sound::Win,
                          Sound::Loss,   Sound::Click,  Sound::Grow, Sound::Power};

// Without a sound card only the sound servers are tried (the rest would go through the ALSA library,
// which prints its own failures), and the drivers that play to nothing are never picked by default.
TEST(AudioDrivers, AlsaOnlyWithACardAndNeverTheSilentOnes) {
  struct Case {
    const char* cards;  // /proc/asound/cards, "" when it is missing
    bool card;
    const char* tried;
  };
  // The expected strings keep this order. The disk and dummy drivers drop out in each case, and
  // alsa and sndio drop out as well when no card is listed.
  const std::vector<std::string> sdl{"pipewire", "pulseaudio", "alsa", "sndio", "disk", "dummy"};
  // A card's line starts with its index, padded with a blank below ten, so both " 0 [" and "10 ["
  // have to count as a card, while a missing file and the "no soundcards" text must not.
  for (const Case& c :
       {Case{"", false, "pipewire,pulseaudio"}, Case{"--- no soundcards ---\n", false, "pipewire,pulseaudio"},
        Case{" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
             "                      HDA Intel PCH at 0xf7f10000 irq 32\n",
             true, "pipewire,pulseaudio,alsa,sndio"},
        Case{"10 [USB            ]: USB-Audio\n", true, "pipewire,pulseaudio,alsa,sndio"}}) {
    SCOPED_TRACE(c.cards);
    EXPECT_EQ(soundCardListed(c.cards), c.card);
    EXPECT_EQ(audioDriversToTry(sdl, soundCardListed(c.cards)), c.tried);
  }
  // Both filters apply at once here: alsa goes for want of a card, dummy because it plays to
  // nothing, and the result is an empty string.
  EXPECT_EQ(audioDriversToTry({"alsa", "dummy"}, false), "") << "nothing left: the game says so and plays on";
}

TEST(Synthesis, EverySoundIsShortBoundedAndStartsAndEndsInSilence) {
  for (const Sound s : kAll) {
    const std::vector<float> v = synthesize(s);
    ASSERT_FALSE(v.empty()) << int(s);
    // The limit is two seconds of samples.
    EXPECT_LT(v.size(), std::size_t(2 * kSampleRate)) << int(s);
    float peak = 0.0f;
    for (float x : v) {
      // Checked before the peak is taken, because std::max(peak, NaN) keeps the old peak and a
      // broken sample would go unnoticed.
      ASSERT_TRUE(std::isfinite(x)) << int(s);
      peak = std::max(peak, std::abs(x));
    }
    // The floor catches a sound that is nearly silent, which would pass the bounds below it
    // without trouble.
    EXPECT_GT(peak, 0.3f) << int(s);
    EXPECT_LE(peak, 1.0f) << int(s);
    // A first or last sample far from zero is a step against the surrounding silence and is heard
    // as a click.
    EXPECT_LT(std::abs(v.front()), 0.02f) << "a click at the start of " << int(s);
    EXPECT_LT(std::abs(v.back()), 0.02f) << "a click at the end of " << int(s);
  }
}

// The page makes its sounds a slice a frame: any slicing gives the very samples of one go.
TEST(Synthesis, ASoundMadeInSlicesIsTheSoundMadeAtOnce) {
  for (const Sound s : kAll) {
    // One sample at a time is the hardest case for state carried between calls; the larger slices
    // need not divide the sound's length, so the last one may be short.
    for (const std::size_t slice : {std::size_t(1), std::size_t(777), std::size_t(2000)}) {
      SoundSynth synth(s, kSampleRate);
      int slices = 0;
      while (!synth.done()) {
        synth.run(slice);
        ++slices;
      }
      // Exact equality, not nearness: whatever run() carries over a slice boundary has to continue
      // without the slightest change in rounding.
      EXPECT_EQ(synth.finish(), synthesize(s)) << int(s) << " in slices of " << slice;
      // Shows that run() respects its limit. If the first call made the whole sound, the
      // comparison above would prove nothing about slicing.
      EXPECT_GT(slices, 1) << int(s);
    }
  }
  MusicSynth music(kSampleRate);
  int parts = 0;
  while (!music.done()) {
    music.nextPart();
    ++parts;
  }
  // Each bar has 8 + 2 + 1 = 11 parts, so eight bars take 88 calls of nextPart().
  EXPECT_EQ(parts, 8 * 11) << "eight bars of eight plucks, two bass notes and a shaker";
  EXPECT_EQ(music.finish(), synthesizeMusic());
}

TEST(Synthesis, NoTwoSoundsAreTheSame) {
  for (const Sound a : kAll) {
    for (const Sound b : kAll) {
      // Takes each pair once and never a sound with itself; nine sounds give 36 pairs.
      if (a >= b) {
        continue;
      }
      const auto x = synthesize(a), y = synthesize(b);
      double diff = 0.0;
      // Runs to the longer length and treats the shorter sound as silent past its end, so a
      // difference in length counts too.
      for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        diff += std::abs((i < x.size() ? x[i] : 0.0f) - (i < y.size() ? y[i] : 0.0f));
      }
      EXPECT_GT(diff, 100.0) << int(a) << " and " << int(b);
    }
  }
}

// The peak absolute sample from index `from` on. An empty range gives 0, so a check for silence
// means something only if `from` lies inside the block.
float loudest(const std::vector<float>& v, std::size_t from = 0) {
  float m = 0.0f;
  for (std::size_t i = from; i < v.size(); ++i) {
    m = std::max(m, std::abs(v[i]));
  }
  return m;
}

TEST(Mixing, VoicesAddUpClampAndAMuteFadesOutWithinMilliseconds) {
  Audio audio;  // no device: the mixer is driven by hand
  audio.prepare();
  std::vector<float> out(512);
  audio.mix(out.data(), 512);
  EXPECT_EQ(loudest(out), 0.0f) << "silence before anything plays";

  audio.play(Sound::Punch, 1.0f);
  audio.mix(out.data(), 512);
  // The peak of one punch in its first block, kept as the measure for the pile-up below.
  const float one = loudest(out);
  EXPECT_GT(one, 0.1f);
  for (int k = 0; k < 12; ++k) {
    audio.play(Sound::Punch, 1.0f);  // more voices than there are
  }
  audio.mix(out.data(), 512);
  EXPECT_LE(loudest(out), 1.0f) << "the sum is held under full scale";
  EXPECT_GT(loudest(out), one) << "voices add up";

  audio.play(Sound::Win, 1.0f);
  audio.setMuted(true);
  audio.mix(out.data(), 512);
  // The index is the sample 9 ms into the block, so the block has to be longer than that; at 48000
  // samples a second, for example, it would be 432 of 512.
  EXPECT_EQ(loudest(out, std::size_t(0.009 * kSampleRate)), 0.0f) << "silent 9 ms after the mute";
  EXPECT_GT(loudest(out), 0.0f) << "faded, not cut";
  audio.setMuted(false);
  audio.mix(out.data(), 512);
  // Nothing is played again after the mute, so any sound here comes from voices that outlived it:
  // muting turns the output down and does not drop what is playing.
  EXPECT_GT(loudest(out), 0.0f) << "the win fanfare goes on once unmuted";
}

TEST(Mixing, APileUpIsTurnedDownNotClippedAndAQuietMixPassesUntouched) {
  // Builds a fresh mixer for each call, so no voice or gain reduction left from one run can colour
  // the next. It starts three sounds per count of `voices` and returns all the blocks joined, e.g.
  // 200 blocks of 512 are 102400 samples.
  const auto mixed = [](float gain, int voices, int blocks) {
    Audio audio;
    audio.prepare();
    for (int k = 0; k < voices; ++k) {
      for (const Sound s : {Sound::Win, Sound::Gate, Sound::Punch}) {
        audio.play(s, gain);
      }
    }
    std::vector<float> all, out(512);
    for (int b = 0; b < blocks; ++b) {
      audio.mix(out.data(), 512);
      all.insert(all.end(), out.begin(), out.end());
    }
    return all;
  };
  // Twelve voices of the loudest sounds at full gain: well over full scale summed.
  const std::vector<float> loud = mixed(1.0f, 4, 200);
  // Together with the next check this pins the peak between 0.8 and 0.9: the sum has to be scaled
  // down, and not by much more than needed.
  EXPECT_LT(loudest(loud), 0.9f) << "no sample near full scale";
  EXPECT_GT(loudest(loud), 0.8f) << "turned down to the ceiling, not far under it";
  // Quiet enough never to reach the ceiling: the limiter leaves it exactly as summed.
  const std::vector<float> quiet = mixed(0.05f, 1, 40), twice = mixed(0.1f, 1, 40);
  // Both runs have to be audible and the louder one has to stay below the ceiling, or the
  // comparison of the two would say nothing about an untouched mix.
  ASSERT_LT(loudest(twice), 0.8f);
  ASSERT_GT(loudest(quiet), 0.0f);
  for (std::size_t i = 0; i < quiet.size(); ++i) {
    // Doubling the gain must double each sample. A limiter that acted on either run, even briefly,
    // would break the ratio at that sample.
    ASSERT_NEAR(twice[i], 2.0f * quiet[i], 1e-6f) << "sample " << i;
  }
}

TEST(Music, ALoopWithoutASeamUnderTheEffectsMutedWithThem) {
  const std::vector<float> m = synthesizeMusic();
  // More than eight seconds of samples.
  ASSERT_GT(m.size(), std::size_t(8 * kSampleRate)) << "a loop of a few bars, not a jingle";
  float peak = 0.0f, jump = 0.0f;
  for (std::size_t i = 0; i < m.size(); ++i) {
    ASSERT_TRUE(std::isfinite(m[i]));
    peak = std::max(peak, std::abs(m[i]));
    jump = std::max(jump, std::abs(m[i] - m[i == 0 ? m.size() - 1 : i - 1]));
  }
  EXPECT_LE(peak, 1.0f);
  // Across the wrap, the step from the last sample to the first is no larger than any inside.
  EXPECT_LE(std::abs(m.front() - m.back()), jump);
  // When the loop repeats, the first sample follows the last, so the difference between them is
  // the step heard at the wrap.
  EXPECT_LT(std::abs(m.front() - m.back()), 0.2f) << "the loop clicks where it wraps";

  Audio audio;
  audio.prepare();
  std::vector<float> out(2048);
  audio.mix(out.data(), 2048);
  EXPECT_EQ(loudest(out), 0.0f) << "no music until it is started";
  audio.setMusic(true);
  // Runs 20 * 2048 = 40960 samples through the mixer, but `out` is overwritten each time, so the
  // checks below see just the last block, well past the start of the music.
  for (int k = 0; k < 20; ++k) {
    audio.mix(out.data(), 2048);
  }
  EXPECT_GT(loudest(out), 0.02f);
  EXPECT_LT(loudest(out), 0.5f) << "music stays under the effects";
  audio.setMuted(true);  // the sound toggle
  // The first block after the mute may still hold the fade; the second overwrites it, and that one
  // has to be fully silent.
  audio.mix(out.data(), 2048);
  audio.mix(out.data(), 2048);
  EXPECT_EQ(loudest(out), 0.0f) << "the mute silences the music too";
}

TEST(Mixing, MusicAndEffectsHaveTheirOwnLevels) {
  std::vector<float> out(2048);
  // Plays either the music or one punch, never both, and returns the peak over six blocks, so each
  // volume is measured on its own source and crosswise on the other one.
  auto level = [&](bool music, float musicVolume, float effectsVolume) {
    Audio a;
    a.prepare();
    a.setVolumes(musicVolume, effectsVolume);
    if (music) {
      a.setMusic(true);
    } else {
      a.play(Sound::Punch, 1.0f);
    }
    float m = 0.0f;
    for (int k = 0; k < 6; ++k) {
      a.mix(out.data(), 2048);
      m = std::max(m, loudest(out));
    }
    return m;
  };
  // Exact zero is expected: a volume of nothing must leave no trace of its source, while the next
  // check shows the other source is not touched by it.
  EXPECT_EQ(level(true, 0.0f, 1.0f), 0.0f) << "music at nothing";
  EXPECT_GT(level(false, 0.0f, 1.0f), 0.1f) << "the effects go on without the music";
  EXPECT_EQ(level(false, 1.0f, 0.0f), 0.0f) << "effects at nothing";
  EXPECT_GT(level(true, 1.0f, 0.0f), 0.02f) << "the music goes on without the effects";
  // Half the volume gives half the peak, which holds only if the full-volume run was not itself
  // turned down by the limiter.
  EXPECT_NEAR(level(false, 1.0f, 0.5f), 0.5f * level(false, 1.0f, 1.0f), 1e-4f);
}

// ---------------------------------------------------------------- cues

class CueFixture : public ::testing::Test {
 protected:
  Engine engine{1};
  // Keeps what it saw last, so each observe() reports the changes since the previous call. The
  // tests call it once before acting to set that starting point.
  SoundCues cues;
  std::vector<Cue> observe() { return cues.observe(engine); }
  // The rigid body is needed because bounces are read from its velocity.
  Entity& flyer(const char* name, const char* tag) {
    Entity& e = engine.create(name);
    e.setTag(tag);
    e.add<RigidBody>(8.0f);
    return e;
  }
};

// The scene already holds a flyer, a death effect and a decided outcome. None of them may sound,
// since a first look has nothing earlier to compare them with.
TEST_F(CueFixture, TheFirstLookOnlyTakesStock) {
  flyer("A", "Player2");
  engine.create("S").setTag("RedSphere");
  engine.state<LevelOutcome>().decided = true;
  EXPECT_TRUE(observe().empty());
  EXPECT_TRUE(observe().empty()) << "nothing changed";
}

TEST_F(CueFixture, LaunchesAndBouncesOfEitherSideTheEnemyQuieter) {
  observe();
  Entity& mine = flyer("Mine", "Player");
  Entity& theirs = flyer("Theirs", "Enemy");
  EXPECT_TRUE(observe().empty()) << "standing on the trampoline is no launch";
  // The change of tag from "Player" to "Player2" is the launch; the entity itself does not move
  // here.
  mine.setTag("Player2");
  EXPECT_EQ(observe(), (std::vector<Cue>{{Sound::Launch, 1.0f}}));
  theirs.setTag("Enemy2");
  EXPECT_EQ(observe(), (std::vector<Cue>{{Sound::Launch, 0.4f}}));

  auto* body = mine.get<RigidBody>();
  // Velocities are set by hand, with no physics step. The vertical speed goes -6, -1, 9, 8.8, and
  // just the step from -1 to 9, where falling turns into rising, is a bounce.
  body->cacheVelocity(Vec3(0, -6, 5), Vec3(0));
  EXPECT_TRUE(observe().empty()) << "falling";
  body->cacheVelocity(Vec3(0, -1, 5), Vec3(0));
  EXPECT_TRUE(observe().empty()) << "slowing down is no bounce";
  body->cacheVelocity(Vec3(0, 9, 5), Vec3(0));
  EXPECT_EQ(observe(), (std::vector<Cue>{{Sound::Bounce, 1.0f}}));
  body->cacheVelocity(Vec3(0, 8.8f, 5), Vec3(0));
  EXPECT_TRUE(observe().empty()) << "one bounce, one sound";
  // This body was never set falling, so the sudden upward speed alone is enough, at the enemy's
  // gain of 0.4.
  theirs.get<RigidBody>()->cacheVelocity(Vec3(0, 12, 0), Vec3(0));
  EXPECT_EQ(observe(), (std::vector<Cue>{{Sound::Bounce, 0.4f}}));
}

TEST_F(CueFixture, EachEffectEventSoundsItsKindsCueAndNothingIsGuessed) {
  Entity& mine = flyer("Mine", "Player2");
  // The animator is added before the first look, so the later change of Speed is a real change
  // between two looks.
  mine.add<Animator>().addFloat("Speed", 1.0f);
  observe();
  // What a crowd looks like says nothing: a grown crowd, scale or speed without an event is silent.
  for (int k = 0; k < 6; ++k) {
    engine.create("Clone", &mine).setTag("PlayerFighter");
  }
  mine.setLocalScale(Vec3(1.3f));
  mine.get<Animator>()->setFloat("Speed", 5.0f);
  EXPECT_TRUE(observe().empty());

  struct Case {
    Effect effect;
    const char* kind;
    bool player;
    Sound sound;
  };
  // Doubled and KnockedOff appear for both sides to show that the side changes the gain and not
  // the sound.
  const Case cases[] = {
      {Effect::Doubled, "2x", true, Sound::Gate},           {Effect::Doubled, "2x", false, Sound::Gate},
      {Effect::Enlarged, "Big", true, Sound::Grow},         {Effect::Powered, "PowerUp", true, Sound::Power},
      {Effect::Multiplied, "3x", true, Sound::Triple},      {Effect::Shielded, "Shield", false, Sound::Shield},
      {Effect::ShieldBroken, "Shield", true, Sound::Block}, {Effect::KnockedOff, "Bumper", true, Sound::Bump},
      {Effect::KnockedOff, "Bumper", false, Sound::Bump},
  };
  for (const Case& c : cases) {
    // One event per pass, with the log never cleared, so the second look below shows that events
    // already heard are not cued again.
    engine.state<EffectLog>().add({.effect = c.effect, .player = c.player, .kind = c.kind});
    EXPECT_EQ(observe(), (std::vector<Cue>{{c.sound, c.player ? 1.0f : 0.4f}})) << c.kind;
    EXPECT_TRUE(observe().empty()) << c.kind << " is heard once";
  }
  // An event whose kind is unknown is passed over silently instead of borrowing a cue from its
  // effect.
  engine.state<EffectLog>().add({.effect = Effect::Enlarged, .kind = "NoSuchKind"});
  EXPECT_TRUE(observe().empty()) << "a kind without a row has no cue";
}

TEST_F(CueFixture, PunchesAndTheOutcome) {
  observe();

  // New entities with these tags are what is heard as a punch, whichever colour they have.
  engine.create("Fell").setTag("RedSphere");
  engine.create("Fell").setTag("BlueSphere");
  const auto punch = observe();
  ASSERT_EQ(punch.size(), 1u) << "two at once are one louder punch";
  EXPECT_EQ(punch[0].sound, Sound::Punch);
  EXPECT_GT(punch[0].gain, 0.6f);

  LevelOutcome& o = engine.state<LevelOutcome>();
  o.decided = true;
  o.winner = "enemy";
  EXPECT_EQ(observe(), (std::vector<Cue>{{Sound::Loss, 1.0f}}));
  EXPECT_TRUE(observe().empty());
  // The look after this is needed: the cue comes from `decided` turning on, so the off state has
  // to be seen before the win below can count as a new outcome.
  o.decided = false;  // the next level starts
  observe();

  // A key or a controller presses a button by name: it ticks like a pointer press.
  Entity& play = engine.create("Play");
  play.add<UIRect>(Vec2(540, 960), Vec2(100, 100));
  play.add<Button>(nullptr, "Play");
  EXPECT_TRUE(observe().empty());
  engine.clickButton("Play");
  // The press is cued although no pointer is involved, and the next look shows it is not repeated.
  EXPECT_EQ(observe(), (std::vector<Cue>{{Sound::Click, kClickGain}}));
  EXPECT_TRUE(observe().empty());
  o.decided = true;
  o.winner = "player";
  EXPECT_EQ(observe(), (std::vector<Cue>{{Sound::Win, 1.0f}}));
}

}  // namespace
}  // namespace bb
