#pragma once
// When the break music plays: from a queue song's own end (the pause between
// songs, or the queue's end) until a song plays again, when it fades out.
#include <QObject>
#include <QTimer>

class BreakMusic;
class PlayerSession;
class QueuePlayer;

class BreakMusicCue : public QObject {
 public:
  /// Watches queue and session (which outlive it) and drives music.
  BreakMusicCue(QueuePlayer& queue, PlayerSession& session, BreakMusic& music);

  /// How often, while the break music is on, the cue looks whether a song
  /// plays (started any way: the queue, a button, the remote control).
  static constexpr int kWatchMs = 100;

 private:
  void Begin();
  void Watch();

  PlayerSession& mSession;
  BreakMusic& mMusic;
  QTimer mWatch;
};
