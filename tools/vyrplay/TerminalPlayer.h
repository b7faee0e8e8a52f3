#pragma once
// The terminal player: the playback engine on the system clock, the output the
// window player would choose, and the karaoke engine drawing on a terminal.
#include <optional>

#include "karaoke/TermKar.h"
#include "lyrics/TextEncoding.h"
#include "session/PlayerSession.h"
#include "session/LoudnessWorker.h"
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
  void SetEncodingChoice(std::optional<TextEncoding> choice) {
    mSession.Karaoke()->SetEncodingChoice(std::move(choice));
  }
  /// From now on each song plays at targetLufs: its loudness is measured on
  /// a thread of its own and kept in store (may be nil: kept nowhere); a song
  /// not yet measured starts at kUnmeasuredGainDb and glides to its gain.
  /// Without this call, songs play at the file's own level.
  void MatchLoudness(double targetLufs, std::unique_ptr<LoudnessStore> store);
  /// Whether the melody (the channel that carries the words) is heard in the
  /// songs played from now on; a song without one plays whole.
  void SetGuide(bool on) { mGuide = on; }
  /// Plays path to its end, its titles and lyrics on standard output, keys
  /// and signals read from input.
  PlayOutcome Play(const char* path, TerminalInput& input);

 private:
  void ShowPosition();

  TermKar mDisplay;  // made before the session and taken down after it
  PlayerSession mSession;
  const char* mOutputLine = "";
  double mTargetLufs = 0;
  std::unique_ptr<LoudnessWorker> mLoudness;  // nil: the file's own level
  bool mGuide = true;
};
