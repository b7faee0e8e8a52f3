/*
 * Starts the break music when a queue song ends and fades it out once a song plays. The queue's
 * events call Begin and FadeOut; from Begin on, a timer runs Watch until the music is silent,
 * which catches songs started in other ways.
 */
#include "app/sound/BreakMusicCue.h"

#include <cstdio>
#include <string>

#include "app/queue/QueuePlayer.h"
#include "breakmusic/BreakMusic.h"
#include "session/PlayerSession.h"

BreakMusicCue::BreakMusicCue(QueuePlayer& queue, PlayerSession& session, BreakMusic& music)
    : mSession(session), mMusic(music) {
  mWatch.setInterval(kWatchMs);
  connect(&mWatch, &QTimer::timeout, this, [this] { Watch(); });
  QueueWatcher watcher;
  watcher.ended = [this](size_t) { Begin(); };
  watcher.started = [this](size_t) { mMusic.FadeOut(); };
  queue.AddWatcher(std::move(watcher));
}

void BreakMusicCue::Begin() {
  if (mMusic.Playlist().empty()) return;
  std::string whyNot;
  if (!mMusic.Play(&whyNot)) {
    std::fprintf(stderr, "vyrplayer: no break music: %s\n", whyNot.c_str());
    std::fflush(stderr);
    return;
  }
  mWatch.start();
}

void BreakMusicCue::Watch() {
  // A paused song does not end the break music.
  if (mSession.Playing() && !mSession.Paused()) mMusic.FadeOut();
  // Faded out: the output and the rendering thread go until the next pause.
  if (!mMusic.Sounding()) {
    mMusic.Halt();
    mWatch.stop();
  }
}
