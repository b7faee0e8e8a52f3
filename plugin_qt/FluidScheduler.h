#pragma once
// Sample-accurate timing for the note allocator: each call is stamped with the
// monotonic time at which it arrives and carried out inside the audio
// rendering, at the frame that time maps to plus a fixed latency of one period.
// Handing calls to FluidSynth at once would start every note at the next audio
// block, up to a whole period late; here the latency is constant and the jitter
// is the caller's own.
//
// FluidSynth starts voices at the edges of its 64-frame blocks, so a call lands
// on the edge nearest its frame (within 32 frames, 0.67 ms at 48 kHz).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Handles.h"
#include "plugin_qt/FluidNoteAllocator.h"
#include "plugin_qt/Limiter.h"
#include "plugin_qt/SongGain.h"

class FluidScheduler {
 public:
  /// A call of the note allocator, carried out when due.
  struct Call {
    enum class Kind : uint8_t {
      PlayNote, SetController, SetBalance, SetInstrument, ResetChannel, SetMasterVolume, MidiMessage, SysEx
    };
    Kind kind;
    NoteChannel channel;  // none for SetMasterVolume and SysEx
    int32_t a;  // pitch, controller, balance, instrument, a MIDI message's kind or the SysEx's length
    int32_t b;  // velocity, controller value or a MIDI message's first data byte
    int32_t c = 0;  // a MIDI message's second data byte
    uint8_t sysex[kShortSysExBytes] = {};  // held inline: no allocation on the way to the audio thread
  };

  /// Calls waiting at most; a caller that finds the queue full (the audio has
  /// stopped rendering) has the waiting calls carried out at once, in their
  /// order, and then its own: no call overtakes another (a note-off passing
  /// its note-on would hang the note).
  static constexpr int kCapacity = 4096;
  /// FluidSynth's block, on whose edges voices start.
  static constexpr int kBlockFrames = 64;

  /// kStamped: calls wait for their frame in Render. kAtOnce: calls are carried
  /// out as they arrive, for a caller that renders the synthesizer itself
  /// between calls (offline rendering, where time is the caller's).
  enum class Timing { kStamped, kAtOnce };

  /// Plays on na's synthesizer (rendering at sampleRate), owning na.
  FluidScheduler(std::unique_ptr<FluidNoteAllocator> na, double sampleRate, Timing timing = Timing::kStamped);
  ~FluidScheduler();
  FluidScheduler(const FluidScheduler&) = delete;
  FluidScheduler& operator=(const FluidScheduler&) = delete;

  /// Opens the allocator's audio output rendering through this scheduler.
  bool StartAudio();

  /// Queues call, arrived at arrivalNs on the monotonic clock (MonotonicNanoseconds);
  /// arrivals must not go back in time. Any thread; callers are serialised.
  void Submit(const Call& call, int64_t arrivalNs);
  /// Submit at the present time.
  void Submit(const Call& call) { Submit(call, MonotonicNanoseconds()); }

  /// Renders frames of sound into left and right (effects mixed in, limited to
  /// kOutputCeiling), carrying out
  /// the calls due in them; some seconds after the last voice has ended, adds
  /// nothing until a voice starts. nowNs is when the block's rendering began:
  /// the audio clock follows it. The audio thread's side.
  void Render(int64_t nowNs, int frames, float* left, float* right);

  /// The scheduler that OpenDefaultComponent handed out as na.
  static FluidScheduler* Of(NoteAllocator na) { return reinterpret_cast<FluidScheduler*>(na); }
  FluidNoteAllocator& Allocator() { return *mNa; }
  /// Frames rendered so far, and those of them the synthesizer was asked for
  /// (not those at rest). The audio thread's.
  int64_t RenderedFrames() const { return mRendered; }
  int64_t SynthesizedFrames() const { return mSynthesized; }
  /// The song's gain in dB, applied before the limiter (see SongGain). Any thread.
  void SetSongGain(double gainDb, bool glide) { mSongGain.Set(gainDb, glide); }
  double SongGainDb() const { return mSongGain.CurrentDb(); }
  /// Calls queued and not yet carried out.
  uint32_t QueuedCalls() const {
    return mTail.load(std::memory_order_acquire) - mHead.load(std::memory_order_acquire);
  }

 private:
  struct Entry {
    Call call;
    int64_t arrivalNs;
  };
  static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
  void Carry(const Call& call);
  /// Carries out every queued call; the caller holds mCarryLock.
  void CarryAllQueued();
  /// The first frame at which a call arrived at arrivalNs is carried out.
  int64_t DueFrame(int64_t arrivalNs, int periodFrames) const;
  void Process(int frames, float* left, float* right);

  // Blocks whose start times the clock is taken from (43 ms at 256 frames): one
  // woken on time among them is enough, and a lasting shift of the audio's
  // timeline is followed once they have passed.
  static constexpr int kClockWindow = 8;

  const Timing mTiming;
  std::atomic<double> mRate;  // set again once the driver has opened, while it may already render
  // The audio clock, the audio thread's: frame f begins at mOffsetNs + f / rate,
  // mOffsetNs the smallest offset of the last kClockWindow blocks (since the
  // last break).
  int64_t mOffsets[kClockWindow] = {};
  int mNextOffset = 0;
  bool mClockSet = false;
  int64_t mOffsetNs = 0;
  int64_t mRendered = 0;
  // Frames rendered since the last voice ended; past the effects' tail, none are.
  static constexpr double kTailSeconds = 5;
  int64_t mQuietFrames = 0;
  int64_t mSynthesized = 0;

  // What reaches the audio output never goes past full scale; without a
  // look-ahead, so that the latency stays one period.
  SongGain mSongGain;
  Limiter mLimiter{kOutputCeiling, 0, kLimiterReleaseSeconds * 48000};

  std::mutex mSubmitLock;                // serialises producers
  // Held by whoever carries the queue's calls: the audio thread only tries it
  // (it never waits); a producer that found the queue full takes it.
  std::mutex mCarryLock;
  std::unique_ptr<Entry[]> mRing;        // single producer (under the lock), single consumer
  std::atomic<uint32_t> mHead{0};        // next to read (audio thread)
  std::atomic<uint32_t> mTail{0};        // next to write (producers)
  std::unique_ptr<FluidNoteAllocator> mNa;  // last: its audio driver stops first
};
