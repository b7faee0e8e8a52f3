// Renders the karaoke window as a user sees it in the middle of a paragraph,
// saves it for the documentation and checks its three colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <QImage>
#include <QPixmap>
#include <QTextEdit>

#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "karaoke/CWinKar.h"
#include "karaoke/KarEngine.h"
#include "lyrics/KarTrackBuilder.h"
#include "tests/karaoke/KarTestSongs.h"
#include "tests/karaoke/QtTestApp.h"

TEST(KaraokeWindowShot, ParagraphPartlyHighlighted) {
  QtTestApp();
  QTextEdit edit;
  edit.resize(480, 300);
  CWinKar display(&edit);
  LOGFONTA font{};
  font.lfHeight = -28;
  font.lfWeight = 700;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  display.SetFont(font);

  XClock* clock = new CWinClock;
  MIDIPlayer_Initialize(&clock);
  {
    KarEngine kar;
    kar.SetDisplay(&display);
    SongLoadResult loaded = smf::Load(kartest::Format1(
        {"@KMIDI KARAOKE FILE", "@TSunny Day"},
        {"\\Oh ", "the ", "sun ", "is ", "shin", "ing/", "and ", "the ", "sky ", "is ", "blue", "\\Sing ", "a", "long"}));
    KarTitles titles;
    ASSERT_EQ(kar.Preload(loaded.song.get(), titles), 1);
    MIDIPlayer_SetSong(loaded.song.get());
    // The first five syllables have been sung: their messages, as the engine sends them.
    const IndTrack* words = loaded.song->mKarVirtualTrack;
    for (int32_t i = 0; i < 5; ++i) {
      unsigned char msg[kKaraokeMsgLen] = {kKaraokeMsgKind};
      std::memcpy(msg + 1, words->GetEvent(i).DataPtr() + 2, kKaraokePrmRecSize);
      ASSERT_TRUE(MIDIPlayer_GetKaraokeMsgBuffer()->PutMessage(kKaraokeMsgLen, msg));
    }
    kar.Flush();
    EXPECT_EQ(edit.toPlainText(), QString("\nOh the sun is shining\nand the sky is blue\n\n(Sing along)"));
    // Removing the song would take the window back to the titles.
    kar.SetDisplay(nullptr);
    MIDIPlayer_SetSong(nullptr);
  }
  MIDIPlayer_CleanUp();

  edit.show();
  QCoreApplication::processEvents();
  const QImage shot = edit.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString path = QString(VYR_SCREENSHOT_DIR) + "/karaoke_window.png";
  EXPECT_TRUE(shot.save(path)) << path.toStdString();

  int yellow = 0, green = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c == CWinKar::kHiliteColor) ++yellow;
      if (c == CWinKar::kTextColor) ++green;
    }
  EXPECT_GT(yellow, 0);
  EXPECT_GT(green, yellow);  // more of the paragraph is still to be sung
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 8), CWinKar::kBackColor);
}
