/*
 * Chooses the name shown for a song and tidies it for display. Titles from the song and names from
 * its path both pass through Cleaned, while QueuedSongTitle returns the stored texts as they are.
 */
#include "app/SongTitle.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "karaoke/DisplayText.h"

namespace {
/// Control characters out, runs of spaces as one, no space at either end.
QString Cleaned(QString s) {
  // A control character becomes a space, not nothing, so words stay apart: "Blue\r\nMoon" ends as
  // "Blue Moon".
  for (QChar& c : s)
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  return s.simplified();
}
}  // namespace

QString SongKaraokeTitle(const KarTitles& titles, const TextEncoding& encoding) {
  if (titles.numTitles > 0) {
    const LStr255& first = titles.titles[0];
    const QString title = Cleaned(DecodeSongText(first.Chars(), first.Length(), encoding));
    // A first title such as "---" counts as none, and SongDisplayTitle then takes the file name.
    if (std::any_of(title.begin(), title.end(), [](QChar c) { return c.isLetterOrNumber(); })) return title;
  }
  return {};
}

QString SongDisplayTitle(const KarTitles& titles, const QString& path, const TextEncoding& encoding) {
  const QString title = SongKaraokeTitle(titles, encoding);
  // Only the last extension goes: "song.v2.mid" gives "song.v2".
  return title.isEmpty() ? Cleaned(QFileInfo(path).completeBaseName()) : title;
}

QString KaraokeWindowTitle(const QString& title) {
  const QString name = QStringLiteral("VYR Karaoke");
  return title.isEmpty() ? name : title + QString::fromUtf8(" \u2014 ") + name;
}

QString QueuedSongTitle(const playlist::QueuedSong& song) {
  if (!song.songTitle.empty()) return QString::fromStdString(song.songTitle);
  if (!song.title.empty()) return QString::fromStdString(song.title);
  return QFileInfo(QFile::decodeName(song.path.c_str())).completeBaseName();
}
