#pragma once
// The terminal player: the playback engine on the system clock, the output the
// window player would choose, and the karaoke engine drawing on a terminal.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "karaoke/KarEngine.h"
#include "karaoke/TermKar.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"
#include "tools/vyrplay/TerminalInput.h"

enum class PlayOutcome {
  kPlayed,       // to its end
  kRefused,      // the file could not be played; the reason is on standard error
  kQuit,         // the user pressed q
  kInterrupted,  // a stop signal came
  kOutputLost,   // the output went away (its server ended); said on standard error
};

class TerminalPlayer {
 public:
  /// Starts the engine and its background thread on the output that the
  /// window player would choose. Throws NoOutputError when there is none.
  explicit TerminalPlayer(TermKar::Style style);
  /// Stops playback, then takes everything down: no note is left sounding.
  ~TerminalPlayer();
  TerminalPlayer(const TerminalPlayer&) = delete;
  TerminalPlayer& operator=(const TerminalPlayer&) = delete;

  /// What the window player would say of the output in use.
  const char* OutputLine() const { return mOutputLine; }
  /// The encoding of the lyrics of every song played from now on, instead of
  /// the one detected; nullopt: the detected one.
  void SetEncodingChoice(std::optional<TextEncoding> choice) { mKar->SetEncodingChoice(std::move(choice)); }
  /// Plays path to its end, its titles and lyrics on standard output, keys
  /// and signals read from input.
  PlayOutcome Play(const char* path, TerminalInput& input);

 private:
  int64_t SongTimeNow();
  void ShowPosition();
  void Seek(int64_t deltaUs);
  void Background();

  TermKar mDisplay;
  std::unique_ptr<KarEngine> mKar;
  const char* mOutputLine = "";
  std::unique_ptr<IndSong> mSong;
  std::mutex mTimesLock;  // the display's clock reads the times on the background thread
  std::optional<TempoMap> mTimes;
  std::atomic<bool> mEnd{false};
  std::thread mBackground;
};
