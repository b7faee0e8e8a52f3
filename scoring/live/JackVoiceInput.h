#pragma once
// The singer's voice live: a JACK input port of the player's own, its samples
// handed by the process callback through a lock-free ring buffer to a thread
// of this object's own that tracks the pitch and keeps the score, so that
// neither JACK's real-time thread nor the engine's timer thread ever analyses
// sound. Any thread may read the current pitch and the score so far.
#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "scoring/PitchTracker.h"
#include "scoring/SongScore.h"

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
  /// Scores the voice from now on against melody, now being the song's start.
  void StartScoring(const SungWords& words, const std::vector<MelodyNote>& melody, const ScoreOptions& options = {});
  /// The score so far; nothing before StartScoring.
  std::optional<SongScore> Score() const;
  /// False once the JACK server has gone.
  bool Connected() const { return !mLost.load(); }

 private:
  JackVoiceInput() = default;
  static int Process(jack_nframes_t frames, void* self);
  static void OnShutdown(jack_status_t, const char*, void* self);
  void Analyse();

  jack_client_t* mClient = nullptr;
  jack_port_t* mPort = nullptr;
  jack_ringbuffer_t* mSamples = nullptr;  // floats, from the process callback to the analysis thread
  std::unique_ptr<PitchTracker> mTracker;
  std::atomic<float> mPitch{0};
  std::atomic<bool> mLost{false};
  std::atomic<bool> mStop{false};
  std::thread mThread;

  mutable std::mutex mLock;  // guards what follows, between the analysis thread and readers
  std::optional<ScoreKeeper> mKeeper;
  int64_t mHeardNs = 0;     // the stream's time of the last frame tracked
  int64_t mSongStartNs = 0;  // the stream's time StartScoring was called at
};
