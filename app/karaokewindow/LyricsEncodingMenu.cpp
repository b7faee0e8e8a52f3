/*
 * Builds the right-click menu of the lyrics and carries a choice of encoding to the karaoke engine
 * and the song database. UseEncodingChosenFor sets gSongPath, the song that later choices are
 * stored under, so it has to run for each song before the menu is used on it. An absent choice
 * stands for automatic detection throughout, and database errors are caught here, so that lyrics
 * are still shown when nothing can be read or stored.
 */
#include "app/karaokewindow/LyricsEncodingMenu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "app/ShellGlobals.h"
#include "app/library/SongLibrary.h"
#include "app/library/SongMemory.h"
#include "app/settings/SettingKeys.h"
#include "karaoke/KarEngine.h"
#include "lyrics/LyricsEncoding.h"
#include "session/PlayerSession.h"

namespace {

// The label is for the menu, the name is what TextEncoding is built from. The two can differ: the
// entry labelled EUC-KR is built as UHC.
struct Offered {
  const char* label;
  const char* name;
};
const Offered kOffered[] = {
    {"Unicode (UTF-8)", "UTF-8"},
    {"Western (Windows-1252)", "WINDOWS-1252"},
    {"Central European (Windows-1250)", "WINDOWS-1250"},
    {"Cyrillic (Windows-1251)", "WINDOWS-1251"},
    {"Cyrillic (KOI8-R)", "KOI8-R"},
    {"Cyrillic (KOI8-U)", "KOI8-U"},
    {"Cyrillic (DOS 866)", "IBM866"},
    {"Greek (Windows-1253)", "WINDOWS-1253"},
    {"Turkish (Windows-1254)", "WINDOWS-1254"},
    {"Hebrew (Windows-1255)", "WINDOWS-1255"},
    {"Arabic (Windows-1256)", "WINDOWS-1256"},
    {"Baltic (Windows-1257)", "WINDOWS-1257"},
    {"Vietnamese (Windows-1258)", "WINDOWS-1258"},
    {"Thai (Windows-874)", "WINDOWS-874"},
    {"Western (ISO-8859-15)", "ISO-8859-15"},
    {"Central European (ISO-8859-2)", "ISO-8859-2"},
    {"Cyrillic (ISO-8859-5)", "ISO-8859-5"},
    {"Japanese (Shift_JIS)", "SHIFT_JIS"},
    {"Japanese (EUC-JP)", "EUC-JP"},
    {"Chinese Simplified (GB18030)", "GB18030"},
    {"Chinese Traditional (Big5)", "BIG5"},
    {"Korean (EUC-KR)", "UHC"},
};

// The song whose lyrics are on display, by its absolute path.
QString gSongPath;
std::function<void()> gShownAnew;

// An empty path stays empty, which Choose and EncodingChosenFor take as no song.
QString Absolute(const QString& path) { return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(); }

// Automatic is stored as an empty name, which EncodingChosenFor reads back as no choice; this is
// how an earlier choice is cancelled.
void Remember(const QString& path, const std::optional<TextEncoding>& choice) {
  LibraryDb* db = SongMemoryDb();
  if (!db) return;
  try {
    db->RememberEncoding(LibraryPathOf(path), choice ? choice->Name() : std::string());
  } catch (const LibraryError&) {
    // Not remembered: the lyrics are shown in the encoding chosen all the same.
  }
}

// The session's karaoke engine; nil before start-up and after shutdown.
KarEngine* Karaoke() { return gSession ? gSession->Karaoke() : nullptr; }

// Without an engine nothing is stored either. The callback comes last, once the engine has been
// given the new encoding, because it redraws texts that depend on it.
void Choose(const std::optional<TextEncoding>& choice) {
  KarEngine* kar = Karaoke();
  if (!kar) return;
  if (!gSongPath.isEmpty()) Remember(gSongPath, choice);
  kar->SetEncodingChoice(choice);
  kar->ChangeEncoding(SongTextEncoding(choice, kar->GetDetectedEncoding()));
  if (gShownAnew) gShownAnew();
}

void ShowMenu(QWidget* lyrics, const QPoint& at) {
  auto* menu = new QMenu(lyrics);
  // popup() returns at once, so the menu lives on the heap and deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The lyrics fill their window: its own entries (the colour schemes) come
  // first in the one menu a right click on them gives.
  menu->addActions(lyrics->window()->actions());
  if (KarEngine* kar = Karaoke()) {
    QMenu* encodings = menu->addMenu(QStringLiteral("Encoding"));
    // Read from the database at each opening, so the tick follows the song now loaded. With no
    // choice only Automatic is ticked; a remembered encoding that kOffered lacks ticks no entry.
    const std::optional<TextEncoding> chosen = EncodingChosenFor(gSongPath);
    QAction* automatic = encodings->addAction(
        QStringLiteral("Automatic (%1)").arg(QString::fromStdString(kar->GetDetectedEncoding().Name())));
    automatic->setCheckable(true);
    automatic->setChecked(!chosen);
    QObject::connect(automatic, &QAction::triggered, [] { Choose(std::nullopt); });
    encodings->addSeparator();
    for (const Offered& o : kOffered) {
      const TextEncoding encoding(o.name);
      QAction* action = encodings->addAction(QString::fromLatin1(o.label));
      action->setCheckable(true);
      action->setChecked(chosen == encoding);
      QObject::connect(action, &QAction::triggered, [encoding] { Choose(encoding); });
    }
  }
  if (menu->isEmpty()) {
    // A menu that was never shown is never closed, so WA_DeleteOnClose would not free it.
    delete menu;
    return;
  }
  menu->popup(lyrics->mapToGlobal(at));
}

}  // namespace

void InstallEncodingMenu(QWidget* lyrics) {
  lyrics->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(lyrics, &QWidget::customContextMenuRequested,
                   [lyrics](const QPoint& at) { ShowMenu(lyrics, at); });
}

// The path is kept even without an engine. Passing on an absent choice matters too: it clears the
// one made for the song before.
void UseEncodingChosenFor(const QString& path) {
  gSongPath = Absolute(path);
  if (KarEngine* kar = Karaoke()) kar->SetEncodingChoice(EncodingChosenFor(gSongPath));
}

// Gives nothing for an empty path, no database, a failed read, an empty name or a name
// TextEncoding does not know, so callers need only handle a choice or none.
std::optional<TextEncoding> EncodingChosenFor(const QString& path) {
  LibraryDb* db = SongMemoryDb();
  if (path.isEmpty() || !db) return std::nullopt;
  std::string name;
  try {
    name = db->Memory(LibraryPathOf(path)).encoding;
  } catch (const LibraryError&) {
    return std::nullopt;
  }
  if (name.empty()) return std::nullopt;
  const TextEncoding encoding(name);
  return encoding.Known() ? std::optional(encoding) : std::nullopt;
}

TextEncoding SongEncodingInUse() {
  KarEngine* kar = Karaoke();
  return kar ? kar->GetEncoding() : TextEncoding::kUtf8;
}

void OnEncodingChosen(std::function<void()> shownAnew) { gShownAnew = std::move(shownAnew); }

void MoveEncodingChoicesToLibrary() {
  LibraryDb* db = SongMemoryDb();
  if (!db || db->ReadOnly()) return;
  SettingsStore store;
  if (!store.Holds(settings::kOldLyricsEncodings.key)) return;
  const QVariantMap chosen = store.Read(settings::kOldLyricsEncodings);
  try {
    // A choice already in the database wins over the old one. That also lets a run broken off by
    // an error be repeated: the songs it stored are skipped next time.
    for (auto it = chosen.begin(); it != chosen.end(); ++it)
      if (db->Memory(LibraryPathOf(it.key())).encoding.empty())
        db->RememberEncoding(LibraryPathOf(it.key()), it.value().toString().toStdString());
  } catch (const LibraryError&) {
    return;  // the key stays, to be read at the next start
  }
  // Reached only when every entry has been dealt with, so a failure loses no choice.
  store.Forget(settings::kOldLyricsEncodings.key);
  store.Save();
}
