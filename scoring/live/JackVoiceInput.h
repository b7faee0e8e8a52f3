#pragma once
// The singer's voice live: a JACK input port of the player's own, its samples
// handed by the process callback through a lock-free ring buffer to a thread
// of this object's own that tracks the pitch and keeps the score, so that
// neither JACK's real-time thread nor the engine's timer thread ever analyses
// sound. Any thread may read the current pitch and the score so far.
#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "scoring/PitchTracker.h"
#include "scoring/SongScore.h"
#include "scoring/live/SongAnchors.h"

class JackVoiceInput {
 public:
  /// Opens JACK client clientName (never starting a server) with an input
  /// port "voice"; nothing, the reason in *error, when JACK cannot be reached.
  static std::unique_ptr<JackVoiceInput> Open(const char* clientName, std::string* error);
  ~JackVoiceInput();
  JackVoiceInput(const JackVoiceInput&) = delete;
  JackVoiceInput& operator=(const JackVoiceInput&) = delete;

  /// The port's full name ("client:voice"), for connecting a capture port to it.
  std::string PortName() const;
  /// How late the port's samples reach it after they were captured, as the
  /// JACK server reports for the capture ports connected to it (the largest).
  int32_t CaptureLatencyMs() const;
  /// The voice's pitch in the last 10 ms (MIDI, fractional); 0 when silent.
  float CurrentPitch() const { return mPitch.load(std::memory_order_relaxed); }
  /// The song's time now in ns while it plays; none while it is paused or
  /// stopped. Read on the analysis thread, never on JACK's.
  using SongClock = std::function<std::optional<int64_t>()>;
  /// Scores the voice from now on against melody. With a song clock each
  /// moment of the voice is timed by the song's position when it was sung
  /// (the capture latency the server reports taken back): what is sung while
  /// the song is paused is not scored, and after a seek the voice lines up
  /// with the song again, a part sung again replacing what was heard there.
  /// Without one, now is the song's start and the voice runs on from it.
  void StartScoring(const SungWords& words, const std::vector<MelodyNote>& melody, const ScoreOptions& options = {},
                    SongClock songClock = {});
  /// The voice's last frame heard while the song played, at its song time
  /// (with a song clock); none before.
  std::optional<VoiceFrame> SungNow() const;
  /// The score so far; nothing before StartScoring.
  std::optional<SongScore> Score() const;
  /// False once the JACK server has gone.
  bool Connected() const { return !mLost.load(); }

 private:
  JackVoiceInput() = default;
  static int Process(jack_nframes_t frames, void* self);
  static void OnShutdown(jack_status_t, const char*, void* self);
  void Analyse();
  /// Reads the next block of the ring: its samples into block, its first
  /// sample's frame time into *frame; false while none is complete.
  bool ReadBlock(std::vector<float>* block, int64_t* frame);
  /// A frame time of JACK's (32 bits, wrapping) on the stream's 64-bit count.
  int64_t Unwrap(jack_nframes_t frame);
  /// The voice's frames of one block on the song's time, into the score.
  void ScoreOnSongTime(const std::vector<VoiceFrame>& frames, int64_t blockFrame, int64_t latencyFrames);

  jack_client_t* mClient = nullptr;
  jack_port_t* mPort = nullptr;
  jack_ringbuffer_t* mSamples = nullptr;  // floats, from the process callback to the analysis thread
  std::unique_ptr<PitchTracker> mTracker;
  std::atomic<float> mPitch{0};
  std::atomic<bool> mLost{false};
  std::atomic<bool> mStop{false};
  std::thread mThread;

  // The analysis thread's own.
  int64_t mPushed = 0;  // samples given to the tracker
  bool mUnwrapped = false;
  jack_nframes_t mLastFrame32 = 0;
  int64_t mLastFrame = 0;

  mutable std::mutex mLock;  // guards what follows, between the analysis thread and readers
  std::optional<ScoreKeeper> mKeeper;
  int64_t mHeardNs = 0;     // the stream's time of the last frame tracked
  int64_t mSongStartNs = 0;  // the stream's time StartScoring was called at
  SongClock mSongClock;
  std::optional<SongAnchors> mAnchors;
  std::optional<int64_t> mLastSongNs;  // of the last frame scored on the song's time; none after a gap
  std::optional<VoiceFrame> mSung;
};
