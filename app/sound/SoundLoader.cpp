#include "app/sound/SoundLoader.h"

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <QCoreApplication>
#include <QMetaObject>

#include "app/sound/OutputLoss.h"
#include "app/mainwindow/PathLine.h"
#include "app/settings/SettingsTrouble.h"
#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "app/settings/SoundChoice.h"
#include "app/UserMessage.h"
#include "output/MIDIDevice.h"
#include "session/PlayerSession.h"

namespace {

/// What the loading thread made of a request.
struct Outcome {
  SoundRequest request;
  bool remember = false;
  MIDIDevice* device = nullptr;  // owned until installed; null when refused
  QString line;
  std::string error;
};

std::thread gLoader;
std::mutex gOutcomeLock;
std::optional<Outcome> gOutcome;  // under gOutcomeLock: the loading thread's result, not yet taken

// The user-interface thread's own.
bool gLoading = false;
bool gInstalled = false;
bool gPlayPending = false;
bool gNoSoundAtStart = false;
SoundRequest gInstalledRequest;
std::optional<std::pair<SoundRequest, bool>> gWaiting;
QString gLineBefore, gTipBefore;  // line 103 before it said kLoadingSoundText
std::function<void()> gChanged;
std::function<PathLine*()> gLine;
std::function<void()> gButtons;

PathLine* Line() { return gLine ? gLine() : nullptr; }

void ShowLoading() {
  PathLine* line = Line();
  if (!line) return;
  if (line->FullText() != kLoadingSoundText) {
    gLineBefore = line->FullText();
    gTipBefore = line->toolTip();
  }
  line->SetFullText(kLoadingSoundText);
}

void RestoreLine() {
  PathLine* line = Line();
  if (line && line->FullText() == kLoadingSoundText) line->SetFullText(gLineBefore, gTipBefore);
}

// A song's path stays on the line; without a song it names the output.
void ShowOutput(const QString& outputLine) {
  PathLine* line = Line();
  if (!line) return;
  if (gSession && gSession->Song())
    RestoreLine();
  else
    line->SetFullText(outputLine);
}

void Start(const SoundRequest& request, bool remember);

void Install(Outcome& outcome) {
  int32_t position = 0, length = 0;
  gSession->PositionTicks(&position, &length);
  const bool playing = gSession->Playing();
  const bool paused = gSession->Paused();
  // The engine's stop silences every note on the old output before it is deleted.
  gSession->InstallOutput(outcome.device);
  gInstalled = true;
  gInstalledRequest = outcome.request;
  if (outcome.remember && !StoreSoundRequest(outcome.request)) TellSettingsNotStored();
  ShowOutput(outcome.line);
  if (playing) {
    // On from where it was: the seek sends the programs and controllers in force there.
    gSession->StartPaused();
    gSession->SeekTo(position);
    if (!paused) gSession->Continue();
  } else if (gPlayPending && gSession->SongPlayable()) {
    gSession->Start();
  }
  gPlayPending = false;
  if (gButtons) gButtons();
}

void Refuse(const Outcome& outcome) {
  const QString why = QString::fromLocal8Bit(outcome.error.c_str());
  if (gInstalled) {
    TellUser(kShellTitle, QStringLiteral("The sound stays as it was: %1").arg(why));
    RestoreLine();
    return;
  }
  if (!outcome.request.IsDefault()) {
    // The choice stays stored: its SoundFont or port may be back next time.
    TellUser(kShellTitle, QStringLiteral("The chosen sound cannot be used, the default plays instead: %1").arg(why));
    Start(SoundRequest{}, false);
    return;
  }
  // No output at all, as at a start without one: the program ends.
  TellUser(kShellTitle, QStringLiteral("The player cannot start: %1").arg(why));
  gNoSoundAtStart = true;
  gPlayPending = false;
  gEndRequested = true;
  if (gSession) gSession->Wake();
}

void Finish() {
  std::optional<Outcome> outcome;
  {
    std::lock_guard lock(gOutcomeLock);
    outcome.swap(gOutcome);
  }
  if (!outcome) return;  // taken at shutdown
  if (gLoader.joinable()) gLoader.join();
  gLoading = false;
  if (gEndRequested) {
    delete outcome->device;
    return;
  }
  if (outcome->device)
    Install(*outcome);
  else
    Refuse(*outcome);
  if (gWaiting && !gLoading) {
    const auto [request, remember] = *gWaiting;
    gWaiting.reset();
    Start(request, remember);
  }
  if (gChanged) gChanged();
}

void Start(const SoundRequest& request, bool remember) {
  gLoading = true;
  ShowLoading();
  auto work = [request, remember] {
    Outcome outcome;
    outcome.request = request;
    outcome.remember = remember;
    try {
      const OutputChoice output = OpenOutput(request);
      outcome.device = output.device;
      outcome.line = QString::fromLatin1(output.line);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
    {
      std::lock_guard lock(gOutcomeLock);
      gOutcome = std::move(outcome);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), Finish, Qt::QueuedConnection);
  };
  try {
    gLoader = std::thread(work);
  } catch (const std::system_error&) {
    work();  // no thread to be had: loaded here, installed all the same
  }
}

}  // namespace

void LoadSound(const SoundRequest& request, bool remember) {
  if (gLoading)
    gWaiting.emplace(request, remember);
  else
    Start(request, remember);
}

void ShowSoundIn(std::function<PathLine*()> line, std::function<void()> buttons) {
  gLine = std::move(line);
  gButtons = std::move(buttons);
}

void LoadStoredSound() { LoadSound(StoredSoundRequest(), false); }

bool SoundLoading() { return gLoading; }

bool SoundInstalled() { return gInstalled; }

const SoundRequest& InstalledSound() { return gInstalledRequest; }

bool SoundReadyToPlay() {
  // A lost output is replaced by the one loading, never by a second made here
  // at the same time.
  if (gLoading && (!gInstalled || (gSession && gSession->OutputLost()))) {
    gPlayPending = true;
    ShowLoading();
    return false;
  }
  return ReopenLostOutput(gInstalledRequest);
}

void WatchSoundChanges(std::function<void()> changed) { gChanged = std::move(changed); }

void EndSoundLoading() {
  gWaiting.reset();
  gChanged = nullptr;
  if (gLoader.joinable()) gLoader.join();
  std::lock_guard lock(gOutcomeLock);
  if (gOutcome) delete gOutcome->device;
  gOutcome.reset();
  gLoading = false;
  gInstalled = false;
  gPlayPending = false;
  gInstalledRequest = {};
  gNoSoundAtStart = false;
}

bool NoSoundAtStart() { return gNoSoundAtStart; }
