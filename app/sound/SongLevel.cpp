/*
 * Brings songs to one loudness by setting the session's gain from measurements a LoudnessWorker
 * makes in the background. A request either answers at once or leaves the path in gPending until
 * the worker's callback removes it and posts the result to the application's thread, where Arrived
 * sets the gain. gPending is shared between threads and is touched only under gPendingLock.
 */
#include "app/sound/SongLevel.h"

#include <memory>
#include <mutex>
#include <set>

#include <QCoreApplication>

#include "app/settings/SettingKeys.h"
#include "library/LibraryDb.h"
#include "library/LibraryLoudness.h"
#include "library/LibraryPaths.h"
#include "loudness/LoudnessTarget.h"
#include "session/LoudnessWorker.h"
#include "session/PlayerSession.h"

namespace {

PlayerSession* gSession = nullptr;  // the session whose song's gain is set
std::unique_ptr<LoudnessWorker> gWorker;
std::mutex gPendingLock;
std::set<std::string> gPending;  // requested, not yet measured: asked again, it would be measured twice

bool Playing(const std::string& path) { return gSession && gSession->SongPath() == path; }

// The measurement of path, on the user-interface thread.
void Arrived(const std::string& path, double lufs) {
  // Checked again on arrival: by then another song may be open or matching turned off.
  if (LoudnessMatching() && Playing(path)) gSession->SetSongGain(LoudnessGainDb(lufs, kDefaultLoudnessLufs), true);
}

}  // namespace

void StartLoudnessMatching(PlayerSession* session) {
  gSession = session;
  QObject* context = QCoreApplication::instance();
  LibraryDb::Opened library = LibraryDb::Open(DefaultLibraryPath());
  gWorker = std::make_unique<LoudnessWorker>(
      library.db ? std::make_unique<LibraryLoudnessStore>(std::move(library.db)) : nullptr,
      [context](const std::string& path, double lufs) {
        {
          std::lock_guard lock(gPendingLock);
          gPending.erase(path);
        }
        QMetaObject::invokeMethod(context, [path, lufs] { Arrived(path, lufs); }, Qt::QueuedConnection);
      });
}

void StopLoudnessMatching() {
  // The worker goes first, with the lock not held: its callback takes gPendingLock, and waiting
  // for it under the lock could block for good.
  gWorker.reset();
  gSession = nullptr;
  std::lock_guard lock(gPendingLock);
  gPending.clear();
}

void RequestSongLoudness(const std::string& path) {
  if (!gWorker || !LoudnessMatching()) return;
  // Held over both the request and the insert; otherwise a quick result could erase path before it
  // was inserted, and it would stay pending.
  std::lock_guard lock(gPendingLock);
  if (gPending.count(path) || gWorker->Measured(path)) return;
  if (!gWorker->Request(path)) gPending.insert(path);
}

namespace {

void ApplyLevel(const std::string& path, bool glide) {
  if (!gSession) return;
  if (!gWorker || !LoudnessMatching()) {
    gSession->SetSongGain(0, glide);
    return;
  }
  std::optional<double> lufs;
  {
    std::lock_guard lock(gPendingLock);
    // For a path already requested, kUnmeasuredGainDb serves until Arrived brings the measured
    // gain.
    if (!gPending.count(path)) {
      lufs = gWorker->Measured(path);
      if (!lufs) lufs = gWorker->Request(path);
      if (!lufs) gPending.insert(path);
    }
  }
  gSession->SetSongGain(lufs ? LoudnessGainDb(*lufs, kDefaultLoudnessLufs) : kUnmeasuredGainDb, glide);
}

}  // namespace

void SetSongLevelFor(const std::string& path) { ApplyLevel(path, false); }

int SongsMeasured() { return gWorker ? gWorker->Finished() : 0; }

bool LoudnessMatching() { return SettingsStore().Read(settings::kLoudnessMatching); }

void SetLoudnessMatching(bool on) {
  SettingsStore().Write(settings::kLoudnessMatching, on);
  // The song playing glides to its new level.
  if (gSession && !gSession->SongPath().empty()) ApplyLevel(gSession->SongPath(), true);
}
