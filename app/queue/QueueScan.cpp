// The queue's songs read in the background for their titles and lengths.
#include <algorithm>

#include <QFile>
#include <QMetaObject>

#include "app/BusyIndicator.h"
#include "app/WorkerThread.h"
#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/queue/QueuePlayer.h"

void QueuePlayer::Scan() {
  std::vector<std::string> unknown;
  for (size_t i = 0; i < mQueue.Size(); ++i) {
    const playlist::QueuedSong& song = mQueue.At(i);
    if (!song.read && Problem(song.path).isEmpty() &&
        std::find(unknown.begin(), unknown.end(), song.path) == unknown.end())
      unknown.push_back(song.path);
  }
  // Songs already being read are read once more: cheap beside a list kept in step with the scanner.
  mScanner->DropPending();
  if (unknown.empty()) return;
  mScanQueued = static_cast<int>(unknown.size());
  mScanDone = 0;
  mScanning->Begin(QStringLiteral("Reading the songs' titles and lengths"));
  for (const std::string& path : unknown) {
    // The choice read here: the song memory's connection is this thread's alone.
    const std::optional<TextEncoding> chosen = EncodingChosenFor(QFile::decodeName(path.c_str()));
    mScanner->Post([this, path, chosen] {
      auto facts = std::make_shared<queuesession::SongFacts>(queuesession::ReadFacts(path, chosen));
      QMetaObject::invokeMethod(this, [this, path, facts] {
        ++mScanDone;
        mScanning->Progress(mScanDone, mScanQueued);
        if (mScanDone >= mScanQueued) mScanning->End();
        bool changed = false;
        for (size_t i = 0; i < mQueue.Size(); ++i) {
          if (mQueue.At(i).path != path) continue;
          if (!facts->whyNot.isEmpty()) {
            if (Problem(path).isEmpty()) mProblems.emplace_back(path, facts->whyNot);
          } else {
            // The song's own length, rounded as the main window rounds it, stands above a playlist's.
            mQueue.SetInfo(i, facts->karaokeTitle.toStdString(), facts->seconds, facts->lengthMs,
                          facts->artist.toStdString());
          }
          changed = true;
        }
        if (changed)
          Changed();
      }, Qt::QueuedConnection);
    });
  }
}

