// Synthesis: every sound is a sum of a few partials whose pitch follows a sweep, times an envelope
// (a short linear attack, then an exponential decay), plus noise through a one-pole low-pass where
// it wants air or impact. Each is scaled to a common peak and faded out over its last milliseconds
// so that nothing clicks. Mixing adds the live voices, scales by a master gain that ramps towards
// its target (muting fades), and turns down peaks through a limiter rather than clipping them.
#include "app/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <iterator>
#include <map>
#include <numbers>

#include "content/BoardKinds.h"
#include "flow/Outcome.h"
#include "flow/SharedState.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Scene.h"
#include "platform/render/Page.h"

namespace bb {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
constexpr float kPeak = 0.7f;

struct Noise {
  std::uint32_t s = 0x1234567u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.0f - 1.0f;
  }
};

float env(float t, float attack, float decay) {
  if (t < 0.0f) {
    return 0.0f;
  }
  return std::min(1.0f, t / attack) * std::exp(-t / decay);
}

// A tone whose frequency is given per sample; keeps its phase continuous.
struct Osc {
  float phase = 0.0f;
  float step(float hz, int rate) {
    phase += kTau * hz / float(rate);
    if (phase > kTau) {
      phase -= kTau;
    }
    return phase;
  }
};

void levelAndFade(std::vector<float>& s, int rate) {
  float peak = 0.0f;
  for (float v : s) {
    peak = std::max(peak, std::abs(v));
  }
  if (peak > 0.0f) {
    for (float& v : s) {
      v *= kPeak / peak;
    }
  }
  const std::size_t fade = std::min(s.size(), std::size_t(rate / 200));  // 5 ms
  for (std::size_t i = 0; i < fade; ++i) {
    s[s.size() - 1 - i] *= float(i) / float(fade);
  }
}

// One note of a chord or arpeggio: a few odd partials for a bright, toy-like tone.
struct Note {
  float start = 0.0f;  // seconds into the sound
  float hz = 0.0f;
  float decay = 0.0f;
  float brightness = 0.0f;
  float vibrato = 0.0f;
};

// A note's samples from `lo` up to `hi`, its oscillator carried from the slice before; `rung` once it
// has died away.
void noteSlice(std::vector<float>& s, int rate, const Note& n, Osc& o, bool& rung, std::size_t lo, std::size_t hi) {
  const std::size_t from = std::size_t(n.start * float(rate));
  for (std::size_t i = std::max(from, lo); !rung && i < std::min(hi, s.size()); ++i) {
    const float t = float(i - from) / float(rate);
    const float e = env(t, 0.006f, n.decay);
    if (e < 1e-4f && t > 0.05f) {
      rung = true;
      break;
    }
    const float f = n.hz * (1.0f + n.vibrato * std::sin(kTau * 6.0f * t) * std::min(1.0f, t * 4.0f));
    const float ph = o.step(f, rate);
    s[i] += e * (std::sin(ph) + n.brightness * std::sin(3.0f * ph) / 3.0f +
                 0.5f * n.brightness * std::sin(5.0f * ph) / 5.0f);
  }
}

void note(std::vector<float>& s, int rate, const Note& n) {
  Osc o;
  bool rung = false;
  noteSlice(s, rate, n, o, rung, 0, s.size());
}

// Writes a sound's samples from `lo` up to `hi`, keeping its own running state between slices.
using SampleWriter = std::function<void(std::vector<float>& s, std::size_t lo, std::size_t hi)>;

// Notes added one over another: a chime, a fanfare. (Each sample sums the notes in their order, as
// when each note is written whole in turn.)
SampleWriter phrase(int rate, std::initializer_list<Note> notes) {
  struct Voice {
    Note n;
    Osc o;
    bool rung = false;
  };
  std::vector<Voice> voices;
  for (const Note& n : notes) {
    voices.push_back({n, Osc{}, false});
  }
  return [rate, voices](std::vector<float>& s, std::size_t lo, std::size_t hi) mutable {
    for (Voice& v : voices) {
      noteSlice(s, rate, v.n, v.o, v.rung, lo, hi);
    }
  };
}

}  // namespace

std::optional<Sound> soundNamed(std::string_view name) {
  constexpr std::pair<std::string_view, Sound> kNames[] = {
      {"gate", Sound::Gate},     {"grow", Sound::Grow},           {"power", Sound::Power},
      {"triple", Sound::Triple}, {"quintuple", Sound::Quintuple}, {"tenfold", Sound::Tenfold},
      {"shield", Sound::Shield}, {"block", Sound::Block},         {"bump", Sound::Bump},
  };
  for (const auto& [n, s] : kNames) {
    if (n == name) {
      return s;
    }
  }
  return std::nullopt;
}

SoundSynth::SoundSynth(Sound sound, int rate) {
  auto buffer = [rate](float seconds) { return std::vector<float>(std::size_t(seconds * float(rate)), 0.0f); };
  // Each writer keeps the running state of its loop (noise, oscillator, filter), so a slice goes
  // on where the one before stopped.
  switch (sound) {
    case Sound::Launch: {
      // A whoosh whose air brightens and dies, over a rising zip.
      samples_ = buffer(0.5f);
      write_ = [rate, noise = Noise{}, osc = Osc{}, low = 0.0f](std::vector<float>& s, std::size_t lo,
                                                                std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          const float cutoff = 500.0f + 3500.0f * std::sin(std::min(1.0f, t / 0.5f) * std::numbers::pi_v<float>);
          const float a = 1.0f - std::exp(-kTau * cutoff / float(rate));
          low += a * (noise.next() - low);
          const float zip = std::sin(osc.step(260.0f + 1400.0f * t, rate));
          s[i] = env(t, 0.06f, 0.16f) * (0.9f * low + 0.35f * zip);
        }
      };
      break;
    }
    case Sound::Bounce: {
      // The spring: a rising pitch with a quick wobble.
      samples_ = buffer(0.4f);
      write_ = [rate, osc = Osc{}](std::vector<float>& s, std::size_t lo, std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          const float f = (190.0f + 700.0f * t) * (1.0f + 0.09f * std::sin(kTau * 24.0f * t));
          const float ph = osc.step(f, rate);
          s[i] = env(t, 0.004f, 0.12f) * (std::sin(ph) + 0.3f * std::sin(2.0f * ph));
        }
      };
      break;
    }
    case Sound::Gate: {
      samples_ = buffer(0.55f);
      write_ =
          phrase(rate, {{0.0f, 1318.5f, 0.16f, 0.2f}, {0.07f, 1975.5f, 0.2f, 0.2f}, {0.14f, 2637.0f, 0.22f, 0.1f}});
      break;
    }
    case Sound::Punch: {
      // A low thump that drops in pitch, with a slap of filtered noise on top.
      samples_ = buffer(0.25f);
      write_ = [rate, noise = Noise{}, osc = Osc{}, low = 0.0f](std::vector<float>& s, std::size_t lo,
                                                                std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          const float f = 55.0f + 110.0f * std::exp(-t / 0.03f);
          low += 0.25f * (noise.next() - low);
          s[i] = env(t, 0.002f, 0.07f) * std::sin(osc.step(f, rate)) + 0.6f * env(t, 0.001f, 0.02f) * low;
        }
      };
      break;
    }
    case Sound::Win: {
      samples_ = buffer(1.1f);
      write_ = phrase(rate, {{0.0f, 523.25f, 0.12f, 0.6f},
                             {0.11f, 659.25f, 0.12f, 0.6f},
                             {0.22f, 783.99f, 0.12f, 0.6f},
                             {0.33f, 1046.5f, 0.32f, 0.6f, 0.01f},
                             {0.33f, 783.99f, 0.3f, 0.4f}});
      break;
    }
    case Sound::Loss: {
      samples_ = buffer(1.5f);
      write_ = phrase(rate, {{0.0f, 392.0f, 0.14f, 0.9f},
                             {0.28f, 369.99f, 0.14f, 0.9f},
                             {0.56f, 349.23f, 0.14f, 0.9f},
                             {0.84f, 329.63f, 0.3f, 0.9f, 0.025f}});
      break;
    }
    case Sound::Click: {
      samples_ = buffer(0.06f);
      write_ = [rate, osc = Osc{}](std::vector<float>& s, std::size_t lo, std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          s[i] = env(t, 0.001f, 0.012f) * std::sin(osc.step(1700.0f - 6000.0f * t, rate));
        }
      };
      break;
    }
    case Sound::Grow: {
      // Growing: a low swell that slides up an octave, with a soft wobble.
      samples_ = buffer(0.6f);
      write_ = [rate, osc = Osc{}](std::vector<float>& s, std::size_t lo, std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          const float f =
              110.0f * std::pow(2.0f, std::min(1.0f, t / 0.45f)) * (1.0f + 0.03f * std::sin(kTau * 9.0f * t));
          const float ph = osc.step(f, rate);
          s[i] = env(t, 0.04f, 0.22f) * (std::sin(ph) + 0.45f * std::sin(2.0f * ph) + 0.2f * std::sin(3.0f * ph));
        }
      };
      break;
    }
    case Sound::Power: {
      // Power: a bright zap, a fast upward sweep buzzing with odd partials over a crackle.
      samples_ = buffer(0.45f);
      write_ = [rate, noise = Noise{}, osc = Osc{}, low = 0.0f](std::vector<float>& s, std::size_t lo,
                                                                std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          const float ph = osc.step(300.0f + 2600.0f * std::sqrt(std::min(1.0f, t / 0.3f)), rate);
          low += 0.5f * (noise.next() - low);
          const float buzz = std::sin(ph) + 0.33f * std::sin(3.0f * ph) + 0.2f * std::sin(5.0f * ph);
          s[i] = env(t, 0.005f, 0.13f) * buzz + 0.25f * env(t, 0.002f, 0.05f) * low;
        }
      };
      break;
    }
    case Sound::Triple: {
      // The 2x chime climbing one note further, brighter: a bigger gate.
      samples_ = buffer(0.65f);
      write_ = phrase(rate, {{0.0f, 1318.5f, 0.14f, 0.4f},
                             {0.06f, 1975.5f, 0.16f, 0.4f},
                             {0.12f, 2637.0f, 0.18f, 0.3f},
                             {0.18f, 3951.1f, 0.26f, 0.2f, 0.01f}});
      break;
    }
    case Sound::Quintuple: {
      // The chime again, a fifth higher and with one more note: the gates climb as their factor does.
      samples_ = buffer(0.75f);
      write_ = phrase(rate, {{0.0f, 1975.5f, 0.13f, 0.4f},
                             {0.05f, 2637.0f, 0.14f, 0.4f},
                             {0.1f, 2960.0f, 0.15f, 0.35f},
                             {0.15f, 3951.1f, 0.17f, 0.3f},
                             {0.2f, 5274.0f, 0.28f, 0.2f, 0.012f}});
      break;
    }
    case Sound::Tenfold: {
      // A run up two octaves over a held chord: the biggest gate there is.
      samples_ = buffer(1.0f);
      write_ = phrase(rate, {{0.0f, 1046.5f, 0.5f, 0.3f},
                             {0.0f, 1318.5f, 0.5f, 0.3f},
                             {0.0f, 1568.0f, 0.13f, 0.4f},
                             {0.05f, 2093.0f, 0.13f, 0.4f},
                             {0.1f, 2637.0f, 0.13f, 0.4f},
                             {0.15f, 3136.0f, 0.14f, 0.35f},
                             {0.2f, 4186.0f, 0.32f, 0.25f, 0.014f}});
      break;
    }
    case Sound::Shield: {
      // A shimmer: a bright fifth that swells and rings, with a slow vibrato.
      samples_ = buffer(0.7f);
      write_ = phrase(rate, {{0.0f, 880.0f, 0.3f, 0.2f, 0.012f}, {0.04f, 1318.5f, 0.32f, 0.2f, 0.012f}});
      break;
    }
    case Sound::Block: {
      // A clang: inharmonic partials that ring out quickly, over a short knock.
      samples_ = buffer(0.4f);
      write_ = [rate, noise = Noise{}, low = 0.0f](std::vector<float>& s, std::size_t lo, std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          low += 0.3f * (noise.next() - low);
          const float ring =
              std::sin(kTau * 620.0f * t) + 0.6f * std::sin(kTau * 1687.0f * t) + 0.4f * std::sin(kTau * 2871.0f * t);
          s[i] = env(t, 0.001f, 0.09f) * ring + 0.5f * env(t, 0.001f, 0.015f) * low;
        }
      };
      break;
    }
    case Sound::Bump: {
      // A bumper's boing: a thud, then a pitch that falls away fast with a rubbery wobble.
      samples_ = buffer(0.5f);
      write_ = [rate, noise = Noise{}, osc = Osc{}, low = 0.0f](std::vector<float>& s, std::size_t lo,
                                                                std::size_t hi) mutable {
        for (std::size_t i = lo; i < hi; ++i) {
          const float t = float(i) / float(rate);
          const float f = (140.0f + 520.0f * std::exp(-9.0f * t)) * (1.0f + 0.12f * std::sin(kTau * 17.0f * t));
          const float ph = osc.step(f, rate);
          low += 0.2f * (noise.next() - low);
          s[i] =
              env(t, 0.003f, 0.16f) * (std::sin(ph) + 0.25f * std::sin(3.0f * ph)) + 0.6f * env(t, 0.001f, 0.02f) * low;
        }
      };
      break;
    }
    case Sound::Count:
      break;
  }
  rate_ = rate;
}

void SoundSynth::run(std::size_t count) {
  const std::size_t to = samples_.size() - at_ > count ? at_ + count : samples_.size();
  if (write_ && to > at_) {
    write_(samples_, at_, to);
  }
  at_ = to;
}

std::vector<float> SoundSynth::finish() {
  run(samples_.size());
  levelAndFade(samples_, rate_);
  return std::move(samples_);
}

std::vector<float> synthesize(Sound sound, int rate) { return SoundSynth(sound, rate).finish(); }

// Eight bars at 112 beats a minute over I-V-vi-IV twice: a plucked arpeggio in eighths, a round
// bass on the first and third beats, a faint shaker on the off-beats. Notes that ring past the end
// are folded onto the start, so the loop has no seam.
namespace {
constexpr float kMusicBeat = 60.0f / 112.0f;
constexpr int kMusicBars = 8;
}  // namespace

MusicSynth::MusicSynth(int rate) : rate_(rate), length_(std::size_t(float(kMusicBars * 4) * kMusicBeat * float(rate))) {
  samples_.assign(length_ + std::size_t(rate), 0.0f);  // a second of tail to fold back
}

bool MusicSynth::done() const { return bar_ >= kMusicBars; }

void MusicSynth::nextBar() {
  const int bar = bar_;
  while (bar_ == bar) {
    nextPart();
  }
}

// A bar is made in parts, in this order: the eight plucks of its arpeggio, its two bass notes,
// then its shaker.
void MusicSynth::nextPart() {
  if (done()) {
    return;
  }
  constexpr float kBeat = kMusicBeat;
  const int rate = rate_;
  std::vector<float>& s = samples_;
  auto hz = [](int semitonesFromA4) { return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f); };
  // Chord roots (semitones from A4) and their triads: C, G, Am, F.
  constexpr int kRoots[] = {-9, -2, 0, -4};
  constexpr int kTriads[4][3] = {{0, 4, 7}, {0, 4, 7}, {0, 3, 7}, {0, 4, 7}};
  constexpr int kPattern[8] = {0, 1, 2, 1, 0, 1, 2, 3};  // 3: the octave
  constexpr int kPlucks = 8, kBass = 2;
  const int bar = bar_, part = part_;
  const int c = bar % 4;
  const float at = float(bar * 4) * kBeat;
  if (++part_ == kPlucks + kBass + 1) {
    part_ = 0;
    ++bar_;
  }
  if (part < kPlucks) {
    const int k = part;
    const int step = kPattern[k];
    const int semis = kRoots[c] + 12 + (step == 3 ? 12 : kTriads[c][step]);
    // The arpeggio plays a dozen pitches over and over: each is synthesised once.
    std::vector<float>& one = plucks_[semis];
    if (one.empty()) {
      one.assign(std::size_t(0.5f * float(rate)), 0.0f);
      note(one, rate, {0.0f, hz(semis), 0.12f, 0.35f});
    }
    const std::size_t from = std::size_t((at + 0.5f * kBeat * float(k)) * float(rate));
    for (std::size_t i = 0; i < one.size() && from + i < s.size(); ++i) {
      s[from + i] += 0.3f * one[i];
    }
    return;
  }
  if (part < kPlucks + kBass) {
    const int beat = 2 * (part - kPlucks);  // the first and third beats
    Osc o;
    const std::size_t from = std::size_t((at + kBeat * float(beat)) * float(rate));
    const float f = hz(kRoots[c] - 12);
    for (std::size_t i = 0; i < std::size_t(0.9f * float(rate)) && from + i < s.size(); ++i) {
      const float t = float(i) / float(rate);
      const float ph = o.step(f, rate);
      s[from + i] += 0.5f * env(t, 0.01f, 0.3f) * (std::sin(ph) + 0.25f * std::sin(2.0f * ph));
    }
    return;
  }
  Noise shaker;
  for (int beat = 0; beat < 4; ++beat) {
    const std::size_t from = std::size_t((at + kBeat * (float(beat) + 0.5f)) * float(rate));
    float prev = 0.0f;
    for (std::size_t i = 0; i < std::size_t(0.06f * float(rate)) && from + i < s.size(); ++i) {
      const float t = float(i) / float(rate);
      const float x = shaker.next();
      s[from + i] += 0.05f * env(t, 0.002f, 0.015f) * (x - prev);  // high-passed: a tick, not a hiss
      prev = x;
    }
  }
}

std::vector<float> MusicSynth::finish() {
  while (!done()) {
    nextBar();
  }
  std::vector<float> s = std::move(samples_);
  const std::size_t n = length_;
  for (std::size_t i = n; i < s.size(); ++i) {
    s[i - n] += s[i];
  }
  s.resize(n);
  float peak = 0.0f;
  for (float v : s) {
    peak = std::max(peak, std::abs(v));
  }
  if (peak > 0.0f) {
    for (float& v : s) {
      v *= kPeak / peak;
    }
  }
  return s;
}

std::vector<float> synthesizeMusic(int rate) { return MusicSynth(rate).finish(); }

// ---------------------------------------------------------------- device

Audio::Audio() = default;
Audio::~Audio() { close(); }

Audio::Table Audio::synthesizeAll() {
  Table t;
  for (int k = 0; k < kSoundCount; ++k) {
    t.sounds[size_t(k)] = synthesize(Sound(k));
  }
  t.music = synthesizeMusic();
  return t;
}

void Audio::prepare() {
  adopt(true);
  if (music_.empty()) {
    Table t = synthesizeAll();
    sounds_ = std::move(t.sounds);
    music_ = std::move(t.music);
  }
}

void Audio::adopt(bool wait) {
  if (!pending_.valid() || (!wait && pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)) {
    return;
  }
  Table t = pending_.get();
  if (device_) {
    SDL_LockAudioDevice(device_);
  }
  sounds_ = std::move(t.sounds);
  music_ = std::move(t.music);
  musicOn_ = musicWanted_ && !music_.empty();
  if (device_) {
    SDL_UnlockAudioDevice(device_);
  }
}

void Audio::setMusic(bool on) {
  adopt(false);
  if (device_) {
    SDL_LockAudioDevice(device_);
  }
  musicWanted_ = on;
  musicOn_ = on && !music_.empty();
  if (device_) {
    SDL_UnlockAudioDevice(device_);
  }
}

bool soundCardListed(std::string_view cards) {
  // A card's line starts with its number: " 0 [PCH            ]: HDA-Intel - ..."
  for (size_t at = 0; at < cards.size();) {
    size_t end = cards.find('\n', at);
    end = end == std::string_view::npos ? cards.size() : end;
    const std::string_view line = cards.substr(at, end - at);
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos && line[first] >= '0' && line[first] <= '9') {
      return true;
    }
    at = end + 1;
  }
  return false;
}

std::string audioDriversToTry(const std::vector<std::string>& drivers, bool soundCard) {
  std::string list;
  for (const std::string& d : drivers) {
    // "dummy" and "disk" play to nothing; SDL takes them only when asked by name. Without a card
    // only a sound server can play, and the drivers that go to the card themselves (ALSA, and sndio
    // and JACK through it) would print their failures.
    const bool server = d == "pipewire" || d == "pulseaudio";
    if (d == "dummy" || d == "disk" || (!soundCard && !server)) {
      continue;
    }
    list += (list.empty() ? "" : ",") + d;
  }
  return list;
}

bool Audio::open(std::string& error) {
  if (device_ || pageOut_) {
    return true;
  }
  // In a browser the page plays what pump() mixes through its AudioWorklet; SDL's output there is
  // a deprecated script processor on the page's main thread.
  if (render::page::audioOpen(kSampleRate)) {
    pageOut_ = true;  // the sounds are made a frame at a time by pump()
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    // The player's own SDL_AUDIODRIVER is kept; else ALSA is left out on a machine without a card.
    const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (!asked || !*asked) {
      std::ifstream in("/proc/asound/cards");
      const std::string cards((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::vector<std::string> drivers;
      drivers.reserve(size_t(std::max(0, SDL_GetNumAudioDrivers())));
      for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        drivers.emplace_back(SDL_GetAudioDriver(i));
      }
      const std::string list = audioDriversToTry(drivers, soundCardListed(cards));
      if (list.empty()) {
        error = "no sound card";
        return false;
      }
      SDL_SetHint(SDL_HINT_AUDIODRIVER, list.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = asked && *asked ? std::string("no audio: ") + SDL_GetError() : "no sound card or sound server";
      return false;
    }
    ownsSubsystem_ = true;
  }
  if (music_.empty() && !pending_.valid()) {
#ifdef __EMSCRIPTEN__
    prepare();  // the page has no threads
#else
    pending_ = std::async(std::launch::async, &Audio::synthesizeAll);
#endif
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a punch is heard on its frame
  want.userdata = this;
  want.callback = [](void* self, Uint8* stream, int bytes) {
    static_cast<Audio*>(self)->mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
  };
  // Format and rate are ours; SDL converts for the device.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = std::string("no audio device: ") + SDL_GetError();
    if (ownsSubsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ownsSubsystem_ = false;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Audio::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
  }
  device_ = 0;
  pageOut_ = false;
  if (ownsSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  ownsSubsystem_ = false;
}

void Audio::play(Sound sound, float gain) {
  adopt(true);
  const int k = int(sound);
  if (k < 0 || k >= kSoundCount) {
    return;
  }
  if (pageOut_ && sounds_[size_t(k)].empty()) {
    sounds_[size_t(k)] = synthesize(sound);  // wanted before pump() came to it
  }
  if (sounds_[size_t(k)].empty()) {
    return;
  }
  if (device_) {
    SDL_LockAudioDevice(device_);
  }
  Voice* slot = &voices_[0];
  for (Voice& v : voices_) {
    if (!v.samples) {
      slot = &v;
      break;
    }
    if (v.started < slot->started) {
      slot = &v;
    }
  }
  *slot = Voice{&sounds_[size_t(k)], 0, std::clamp(gain, 0.0f, 1.0f), ++started_};
  if (device_) {
    SDL_UnlockAudioDevice(device_);
  }
}

void Audio::setMuted(bool muted) {
  adopt(false);
  const float target = muted ? 0.0f : 1.0f;
  if (target == masterTarget_) {
    return;
  }
  if (device_) {
    SDL_LockAudioDevice(device_);
  }
  masterTarget_ = target;
  if (device_) {
    SDL_UnlockAudioDevice(device_);
  }
}

void Audio::setVolumes(float music, float effects) {
  music = std::clamp(music, 0.0f, 1.0f);
  effects = std::clamp(effects, 0.0f, 1.0f);
  if (music == musicVolume_ && effects == effectsVolume_) {
    return;
  }
  if (device_) {
    SDL_LockAudioDevice(device_);
  }
  musicVolume_ = music;
  effectsVolume_ = effects;
  if (device_) {
    SDL_UnlockAudioDevice(device_);
  }
}

// The page has no thread to make the sounds beside the game: they are made in slices of about
// `seconds`, the effects first and the music after them, so the start is no long stall of the page.
void Audio::synthesizeFor(double seconds) {
  if (!pageOut_ || !music_.empty()) {
    return;
  }
  constexpr std::size_t kSlice = 2048;  // samples between looks at the clock
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, seconds));
  do {
    int k = 0;
    while (k < kSoundCount && !sounds_[size_t(k)].empty()) {
      ++k;
    }
    if (k < kSoundCount) {
      if (!soundSynth_ || soundMaking_ != k) {
        soundSynth_.emplace(Sound(k), kSampleRate);
        soundMaking_ = k;
      }
      soundSynth_->run(kSlice);
      if (soundSynth_->done()) {
        sounds_[size_t(k)] = soundSynth_->finish();
        soundSynth_.reset();
      }
      continue;
    }
    if (!musicSynth_) {
      musicSynth_.emplace(kSampleRate);
    }
    if (!musicSynth_->done()) {
      musicSynth_->nextPart();
      continue;
    }
    music_ = musicSynth_->finish();
    musicSynth_.reset();
    musicOn_ = musicWanted_ && !music_.empty();
  } while (music_.empty() && std::chrono::steady_clock::now() < end);
}

void Audio::pump(double frameSeconds) {
  if (!pageOut_) {
    return;
  }
  // Enough queued to outlast the frame after this one, and a floor for a steady 60 Hz.
  const double ahead = std::clamp(2.5 * frameSeconds, kPageAheadMin, kPageAheadMax);
  const int want = int(ahead * kSampleRate) - render::page::audioQueued();
  if (want <= 0) {
    return;
  }
  pageBuffer_.resize(std::size_t(want));
  mix(pageBuffer_.data(), want);
  render::page::audioPush(pageBuffer_.data(), want);
}

void Audio::mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : voices_) {
    if (!v.samples) {
      continue;
    }
    const std::vector<float>& s = *v.samples;
    const std::size_t n = std::min<std::size_t>(std::size_t(frames), s.size() - v.position);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] += effectsVolume_ * v.gain * s[v.position + i];
    }
    v.position += n;
    if (v.position >= s.size()) {
      v = Voice{};
    }
  }
  if (musicOn_) {
    constexpr float kMusicGain = 0.22f;  // under the effects
    for (int i = 0; i < frames; ++i) {
      out[i] += musicVolume_ * kMusicGain * music_[musicAt_];
      if (++musicAt_ >= music_.size()) {
        musicAt_ = 0;
      }
    }
  }
  const float ramp = 1.0f / (0.008f * float(kSampleRate));  // 8 ms from full to silent
  for (int i = 0; i < frames; ++i) {
    if (master_ < masterTarget_) {
      master_ = std::min(masterTarget_, master_ + ramp);
    }
    if (master_ > masterTarget_) {
      master_ = std::max(masterTarget_, master_ - ramp);
    }
    out[i] = limit(out[i] * master_);
  }
}

// A peak limiter: the gain drops at once to what keeps a sample under the ceiling and recovers
// over a release time, so a loud pile-up (a gate, a brawl, the win) is turned down for a moment
// instead of clipped. Below the ceiling, with the gain recovered, it passes the mix untouched.
float Audio::limit(float x) {
  constexpr float kCeiling = 0.89f;  // -1 dB: never full scale
  const float release = 1.0f - std::exp(-1.0f / (kLimiterRelease * float(kSampleRate)));
  const float a = std::abs(x);
  if (a * limiterGain_ > kCeiling) {
    limiterGain_ = kCeiling / a;
  }
  const float y = x * limiterGain_;
  limiterGain_ = limiterGain_ > 0.9999f ? 1.0f : limiterGain_ + (1.0f - limiterGain_) * release;
  return std::clamp(y, -kCeiling, kCeiling);
}

// ---------------------------------------------------------------- cues

std::vector<Cue> SoundCues::observe(Engine& engine) {
  std::vector<Cue> cues;
  const bool quiet = !primed_;
  auto cue = [&](Sound s, float gain) {
    if (quiet) {
      return;
    }
    for (Cue& c : cues) {
      if (c.sound == s) {
        c.gain = std::max(c.gain, gain);
        return;
      }
    }
    cues.push_back({s, gain});
  };
  constexpr float kEnemyGain = 0.4f;

  std::unordered_set<std::uint64_t> flyers, spheres;
  std::unordered_map<std::uint64_t, float> upSpeed;
  int newSpheres = 0;
  static constexpr std::string_view kHeard[] = {"Player2", "Enemy2", "RedSphere", "BlueSphere"};
  sceneOf(engine).eachTagged(kHeard, [&](Entity& heard) {
    Entity* e = &heard;
    const std::string& tag = e->tag();
    const bool player = tag == "Player2", enemy = tag == "Enemy2";
    if (player || enemy) {
      flyers.insert(e->serial());
      if (!flyers_.count(e->serial())) {
        cue(Sound::Launch, player ? 1.0f : kEnemyGain);
      }
      if (const RigidBody* body = e->get<RigidBody>()) {
        const float vy = body->velocity().y;
        upSpeed[e->serial()] = vy;
        auto it = upSpeed_.find(e->serial());
        if (it != upSpeed_.end() && vy - it->second > kBounceSpeedJump && vy > 0.0f) {
          cue(Sound::Bounce, player ? 1.0f : kEnemyGain);
        }
      }
    } else if (tag == "RedSphere" || tag == "BlueSphere") {
      spheres.insert(e->serial());
      if (!spheres_.count(e->serial())) {
        ++newSpheres;
      }
    }
  });
  if (newSpheres > 0) {
    cue(Sound::Punch, std::min(1.0f, 0.6f + 0.1f * float(newSpheres)));
  }

  const EffectLog& log = stateOf<EffectLog>(engine);
  if (!effects_) {
    effects_ = log.end();
  }
  for (const EffectEvent& e : log.since(*effects_)) {
    const BoardKind* kind = boardKindTagged(e.kind);
    if (!kind || e.effect == Effect::None) {
      continue;
    }
    if (auto s = soundNamed(e.effect == Effect::ShieldBroken ? kind->spentSound : kind->sound)) {
      cue(*s, e.player ? 1.0f : kEnemyGain);
    }
  }

  // A button pressed by key or controller ticks as a pointer press on it does (the client plays
  // those as they land).
  if (buttonsClickedOf(engine) > clicked_) {
    cue(Sound::Click, kClickGain);
  }
  clicked_ = buttonsClickedOf(engine);

  const LevelOutcome& o = stateOf<LevelOutcome>(engine);
  if (o.decided && !decided_) {
    cue(o.winner == "player" ? Sound::Win : Sound::Loss, 1.0f);
  }
  decided_ = o.decided;

  flyers_ = std::move(flyers);
  spheres_ = std::move(spheres);
  upSpeed_ = std::move(upSpeed);
  primed_ = true;
  return cues;
}

}  // namespace bb
