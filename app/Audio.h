#pragma once
// Sound effects for the windowed client: each is synthesised once at start (sine sweeps, filtered
// noise, envelopes) and mixed in SDL's audio callback, a few voices at a time. SoundCues watches the
// scene from frame to frame and names the sounds of what just happened, so no behaviour has to know
// that sound exists.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "flow/EffectEvents.h"
#include "platform/Entity.h"
#include "platform/Services.h"

namespace bb {

class Engine;

enum class Sound : std::uint8_t {
  Launch,
  Bounce,
  Gate,
  Punch,
  Win,
  Loss,
  Click,
  Grow,
  Power,
  Triple,
  Quintuple,
  Tenfold,
  Shield,
  Block,
  Bump,
  Count
};
inline constexpr int kSoundCount = static_cast<int>(Sound::Count);
inline constexpr int kSampleRate = 44100;

// The sound a board kind's row names for its cue ("gate", "grow", ...); nothing for an unknown name.
std::optional<Sound> soundNamed(std::string_view name);

// Mono samples in [-1, 1] of one sound at the given rate; they start and end at silence.
std::vector<float> synthesize(Sound sound, int sampleRate = kSampleRate);
// One sound made a slice at a time (where nothing can make it beside the game): the same samples.
class SoundSynth {
 public:
  SoundSynth(Sound sound, int sampleRate);
  bool done() const { return at_ >= samples_.size(); }
  // Makes up to `count` more samples.
  void run(std::size_t count);
  // The rest, then the whole levelled to a common peak and faded out.
  std::vector<float> finish();

 private:
  std::vector<float> samples_;
  std::size_t at_ = 0;
  std::function<void(std::vector<float>&, std::size_t, std::size_t)> write_;
  int rate_ = kSampleRate;
};
// The music: a light loop of a few bars whose end runs on into its start without a seam.
std::vector<float> synthesizeMusic(int sampleRate = kSampleRate);
// The same loop made a bar at a time (where nothing can make it beside the game).
class MusicSynth {
 public:
  explicit MusicSynth(int sampleRate);
  bool done() const;
  void nextBar();
  // A part of a bar: one note of its arpeggio, a bass note or its shaker.
  void nextPart();
  // The rest of the bars, then the loop folded and levelled.
  std::vector<float> finish();

 private:
  int rate_;
  std::size_t length_;
  int bar_ = 0, part_ = 0;
  std::vector<float> samples_;
  std::map<int, std::vector<float>> plucks_;  // one synthesis per pitch of the arpeggio
};

// Contract: open() once on the main thread; play() and setMuted() from the main thread only (they
// lock the device against the callback). Without a device everything is a silent no-op.
// True when /proc/asound/cards (its text given) lists a sound card: ALSA then has something to open.
bool soundCardListed(std::string_view procAsoundCards);
// SDL's audio drivers to try, in SDL's order, as its driver hint takes them (comma-separated): the
// ones that play to a device, and without a card only the sound servers', since the others would
// go through the ALSA library, which prints its own failure lines on stderr.
std::string audioDriversToTry(const std::vector<std::string>& sdlDrivers, bool soundCard);

class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the default output and starts synthesising the sounds beside the main thread (they cost
  // about as much as the rest of the start; in a browser synthesizeFor() makes them, a slice a frame); false
  // with the reason when there is no device (the game then plays silently). The table is taken up by the first play(),
  // setMusic() or setMuted() (called every frame) after it is done; play() waits for it, so no sound is lost.
  bool open(std::string& error);
  void close();
  bool isOpen() const { return device_ != 0 || pageOut_; }
  // In a browser, once a frame: mixes what the page's audio output needs until the next frames
  // (there is no audio thread to call mix() there). A no-op on the desktop.
  void pump(double frameSeconds);
  // In a browser: makes the sounds not made yet for about `seconds` (a sound wanted before is
  // made when it is played). A no-op on the desktop, and once all are made.
  void synthesizeFor(double seconds);
  // Starts a sound at this gain (0..1); the oldest voice gives way when all are busy.
  void play(Sound sound, float gain = 1.0f);
  // Muting fades the voices out over a few milliseconds instead of cutting them, the music too.
  void setMuted(bool muted);
  // Starts or stops the music loop, under the effects (it is muted with them).
  void setMusic(bool on);
  // The player's levels for the music and the effects, 0..1 each, under the master mute.
  void setVolumes(float music, float effects);

  // Mixes `frames` samples into `out` (the callback's work; public for tests).
  void mix(float* out, int frames);

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;
    std::size_t position = 0;
    float gain = 0.0f;
    std::uint64_t started = 0;
  };
  static constexpr int kVoices = 12;
  struct Table {
    std::array<std::vector<float>, kSoundCount> sounds;
    std::vector<float> music;
  };
  static Table synthesizeAll();
  // Takes up the table being synthesised when it is done (or, waiting, once it is).
  void adopt(bool wait);
  std::future<Table> pending_;
  std::optional<SoundSynth> soundSynth_;  // the page's sound being made, and which it is
  int soundMaking_ = 0;
  std::optional<MusicSynth> musicSynth_;  // the page's music while it is being made
  std::array<std::vector<float>, kSoundCount> sounds_;
  std::vector<float> music_;
  std::size_t musicAt_ = 0;
  bool musicOn_ = false;
  bool musicWanted_ = false;
  Voice voices_[kVoices];
  std::uint64_t started_ = 0;
  float limit(float x);
  static constexpr float kLimiterRelease = 0.12f;  // seconds to come most of the way back
  float master_ = 1.0f, masterTarget_ = 1.0f;
  float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
  float limiterGain_ = 1.0f;
  std::uint32_t device_ = 0;
  bool ownsSubsystem_ = false;
  bool pageOut_ = false;  // the web page's AudioWorklet plays what pump() mixes
  std::vector<float> pageBuffer_;
  static constexpr double kPageAheadMin = 0.06, kPageAheadMax = 0.25;  // seconds queued in the page

 public:
  // Fills the sound table without a device (tests mix through it).
  void prepare();
};

struct Cue {
  Sound sound;
  float gain;
  friend bool operator==(const Cue&, const Cue&) = default;
};

// A button's tick, however it was pressed.
inline constexpr float kClickGain = 0.6f;

// Reads what changed since the previous call: a character newly tagged "Player2" or "Enemy2" was
// launched; such a flyer whose upward speed jumps has bounced on a board; each effect event of the
// boards, gates and shields (flow/EffectEvents.h) sounds its board kind's cue; a new death sphere
// ("RedSphere", "BlueSphere") means a punch landed; the level outcome being decided means a win or a
// loss. The enemy's side is quieter. The first call only takes stock.
class SoundCues {
 public:
  std::vector<Cue> observe(Engine& engine);

  // An upward speed change (m/s) between two frames that counts as a bounce.
  static constexpr float kBounceSpeedJump = 4.0f;

 private:
  bool primed_ = false;
  std::unordered_set<std::uint64_t> flyers_, spheres_;
  std::unordered_map<std::uint64_t, float> upSpeed_;
  std::optional<std::uint64_t> effects_;  // the effect events heard so far
  bool decided_ = false;
  std::uint64_t clicked_ = 0;
};

}  // namespace bb
