#include "app/singing/VoiceScoring.h"

#include <memory>
#include <string>

#include <QAction>
#include <QTimer>
#include <QWidget>

#include "app/singing/MelodyGuide.h"
#include "app/ShellGlobals.h"
#include "app/settings/SettingKeys.h"
#include "app/UserMessage.h"
#include "scoring/live/JackVoiceInput.h"
#include "session/PlayerSession.h"

namespace {
constexpr const char* kClientName = "vyrplayer";

std::unique_ptr<JackVoiceInput> gVoice;
QAction* gEntry = nullptr;
QTimer* gWatch = nullptr;  // while a song waits to play: starts its scoring
bool gPending = false;     // a new song, its scoring not started yet
bool gScoring = false;

void Store(bool on) {
  SettingsStore store;
  store.Write(settings::kScoring, on);
  store.Save();
}

void Wait(bool pending) {
  gPending = pending;
  if (!gWatch) return;
  if (pending)
    gWatch->start();
  else
    gWatch->stop();
}

void Start() {
  Wait(false);
  gScoring = false;
  if (!gVoice || !gSession || SongMelodyNotes().empty() || SongSungWords().syllables.empty()) return;
  // Timed by the song's position, not by the clock: a pause or a seek leaves
  // the voice on the notes it is sung to.
  ScoreOptions options;
  options.key = gSession->Key();
  PlayerSession* session = gSession;
  gVoice->StartScoring(SongSungWords(), SongMelodyNotes(), options, [session] { return session->RunningSongNs(); });
  gScoring = true;
}

void TurnOn() {
  std::string error;
  gVoice = JackVoiceInput::Open(kClientName, &error);
  if (!gVoice) {
    gEntry->setChecked(false);  // stored off by the toggle
    TellUser(QStringLiteral("Score my singing"), QString::fromUtf8(kScoringNeedsJack).arg(QString::fromStdString(error)));
    return;
  }
  Wait(true);  // the song already open is scored once it plays from its start
}

void Toggled(bool on) {
  Store(on);
  if (on) {
    TurnOn();
    return;
  }
  CloseVoiceScoring();
}
}  // namespace

QAction* InstallVoiceScoring(QWidget* owner) {
  gEntry = new QAction(QStringLiteral("Score my singing"), owner);
  gEntry->setObjectName(QStringLiteral("scoringEntry"));
  gEntry->setCheckable(true);
  const bool on = SettingsStore().Read(settings::kScoring);
  gEntry->setChecked(on);
  QObject::connect(gEntry, &QAction::toggled, gEntry, Toggled);
  gWatch = new QTimer(gEntry);
  gWatch->setInterval(1000 / 100);
  QObject::connect(gWatch, &QTimer::timeout, gEntry, [] {
    // The song's position is 0 until it plays.
    if (const int64_t nowUs = gSession ? gSession->SongTimeNowUs() : 0; gPending && nowUs > 0) Start();
  });
  QObject::connect(gEntry, &QObject::destroyed, [] {
    gEntry = nullptr;
    gWatch = nullptr;
    CloseVoiceScoring();
  });
  if (on) TurnOn();
  return gEntry;
}

void ScoreNewSong() {
  gScoring = false;
  Wait(gVoice != nullptr);
}

bool ScoringSong() { return gScoring && gVoice && gVoice->Connected(); }

std::optional<VoiceFrame> VoiceSungNow() { return ScoringSong() ? gVoice->SungNow() : std::nullopt; }

std::optional<SongScore> VoiceScoreNow() { return ScoringSong() ? gVoice->Score() : std::nullopt; }

void CloseVoiceScoring() {
  gScoring = false;
  Wait(false);
  gVoice.reset();
}
