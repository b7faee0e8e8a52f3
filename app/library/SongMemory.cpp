/*
 * Keeps the path of the song opened last and files key and tempo under it in the library's
 * database. RememberSongsIn supplies that database; until then nothing is read or stored.
 * OfferKeyAndTempoOf sets the path, and RememberKeyAndTempo later writes the session's values
 * under it.
 */
#include "app/library/SongMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "app/ShellGlobals.h"
#include "session/PlayerSession.h"
#include "app/ShellStrings.h"
#include "app/library/SongLibrary.h"
#include "engine/MIDIPlayerEngine.h"

namespace {

std::string gSongPath;  // the song opened last, as the library keeps paths
// The box deletes itself when closed; the QPointer then reads as nil instead of dangling.
QPointer<QMessageBox> gOffer;
SongLibrary* gLibrary = nullptr;
QPointer<QWidget> gOffersOver;

QString KeyText(int key) { return key > 0 ? QStringLiteral("+%1").arg(key) : QString::number(key); }

}  // namespace

void RememberSongsIn(SongLibrary* library, QWidget* offersOver) {
  gLibrary = library;
  gOffersOver = offersOver;
}

LibraryDb* SongMemoryDb() { return gLibrary ? gLibrary->Db() : nullptr; }

std::string LibraryPathOf(const QString& path) {
  return path.isEmpty() ? std::string() : QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

void OfferKeyAndTempoOf(const QString& path) {
  // Set before the early returns, so that RememberKeyAndTempo writes under this song even when
  // nothing is offered.
  gSongPath = LibraryPathOf(path);
  if (gOffer) gOffer->close();  // it was about the song before
  LibraryDb* db = SongMemoryDb();
  if (!db || gSongPath.empty()) return;
  SongMemory memory;
  try {
    memory = db->Memory(gSongPath);
  } catch (const LibraryError&) {
    return;  // nothing remembered can be read: nothing is offered
  }
  // A value not remembered counts as the normal one: with only key 2 stored, the offer names +2
  // and kTempoScaleNormal, and accepting it sets both.
  const int key = memory.key.value_or(0);
  const int tempo = memory.tempo.value_or(kTempoScaleNormal);
  if (key == 0 && tempo == kTempoScaleNormal) return;
  gOffer = new QMessageBox(QMessageBox::Question, kShellTitle,
                           QStringLiteral("Last time \"%1\" played with the key at %2 and the tempo at %3 %.")
                               .arg(QFileInfo(path).fileName(), KeyText(key))
                               .arg(tempo),
                           QMessageBox::NoButton, gOffersOver);
  QPushButton* use = gOffer->addButton(QStringLiteral("Use them"), QMessageBox::AcceptRole);
  gOffer->addButton(QStringLiteral("Not now"), QMessageBox::RejectRole);
  gOffer->setWindowModality(Qt::NonModal);
  gOffer->setAttribute(Qt::WA_DeleteOnClose);
  // The box does not block, so the session is looked up at the click: it may have gone since the
  // offer came up.
  QObject::connect(use, &QPushButton::clicked, [key, tempo] {
    if (!gSession) return;
    gSession->SetKey(static_cast<int16_t>(key));
    gSession->SetTempoScale(static_cast<int16_t>(tempo));
  });
  gOffer->show();
}

void RememberKeyAndTempo() {
  LibraryDb* db = SongMemoryDb();
  if (!db || !gSession || gSongPath.empty()) return;
  try {
    db->RememberKeyAndTempo(gSongPath, gSession->Key(), gSession->TempoScale());
  } catch (const LibraryError&) {
    // Not remembered: the song plays on as chosen.
  }
}

QMessageBox* KeyAndTempoOffer() { return gOffer; }
