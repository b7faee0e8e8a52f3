#include "tests/e2e/KaraokeReference.h"

#include <QApplication>
#include <QTextEdit>

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/mainwindow/PrefsApply.h"
#include "karaoke/CWinKar.h"
#include "karaoke/KarParagraph.h"
#include "lyrics/KarLyrics.h"
#include "platform/UHandle.h"
#include "songload/SongLoader.h"

namespace {

void EnsureApplication() {
  if (QApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "e2e_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the test program
}

}  // namespace

QImage RenderFirstParagraph(const std::string& songPath, QSize size) {
  EnsureApplication();
  const SongLoadResult loaded = LoadSongFromFile(songPath.c_str());
  UHandle lyrics;
  KarTitles titles;
  if (!LoadLyricsText(loaded.song.get(), &lyrics, &titles) || lyrics.mLength == 0) return {};
  // The first paragraph starts after the first paragraph mark.
  const auto* text = reinterpret_cast<const unsigned char*>(*lyrics.mMacH);
  int32_t start = 0;
  while (start < lyrics.mLength && text[start] != '\\') ++start;
  UHandle shown;
  AppendParagraph1(text, lyrics.mLength, start + 1, &shown);

  KaraokeDialog window({});  // nothing to open drops with
  window.resize(size);
  CWinKar display(window.LyricsControl());
  display.SetFont(FirstRunFont(window.LyricsControl()));
  display.SetText(reinterpret_cast<const char*>(*shown.mMacH), shown.mLength);
  // Shown, as the player's window is: the lyrics' size is fitted to the width.
  window.show();
  QCoreApplication::processEvents();
  return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
