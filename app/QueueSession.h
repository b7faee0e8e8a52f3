#pragma once
// Where the song queue meets the player: reading a song, installing it,
// starting it, and hearing it end by itself. The queue asks nothing else of
// the player, so that it can move onto a shared player session by changing
// this file alone.
#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "app/StartWithFile.h"
#include "platform/LBroadcaster.h"

class QObject;

namespace queuesession {

/// Reads and checks a song to play; any thread.
SongToPlay Read(const std::string& path);
/// Puts song in place of the playing one, not started: the karaoke window
/// shows its start (a karaoke song's titles), the main window its path. False
/// with the sentence in whyNot when that fails. User-interface thread.
bool Install(const std::string& path, std::unique_ptr<IndSong> song, QString* whyNot);
/// Plays the installed song from its start. User-interface thread.
void Play();
/// True while a song is playing or paused.
bool Active();

/// What the queue's list shows of a song: its display title and length, or
/// why it cannot be played. Any thread.
struct SongFacts {
  QString whyNot;  // empty when the song can be played
  QString title;
  int seconds = -1;
};
SongFacts ReadFacts(const std::string& path);

/// Hears the engine's stops and tells, on the user-interface thread, whether
/// each came from the song reaching its end (true) or from the user, a new
/// song or a lost output (false); a stop made on that thread is told during
/// the call that made it. Register before the background thread
/// starts, destroy after it has ended.
class EndWatch : public LListener {
 public:
  EndWatch(QObject* context, std::function<void(bool ownEnd)> onStop);
  void ListenToMessage(int32_t message, void* param) override;

 private:
  QObject* mContext;
  std::function<void(bool)> mOnStop;
};

}  // namespace queuesession
