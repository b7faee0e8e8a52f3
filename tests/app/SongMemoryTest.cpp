// What the player remembers per song in the library's database: the lyrics
// encoding chosen (taken over once from the old settings key), and the last
// key and tempo, offered when the song is opened again.
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/library/SongLibrary.h"
#include "app/library/SongMemory.h"
#include "tests/app/KeyPress.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

// Starts each test with two songs on disk and an encoding for the first one under the old settings
// key, so that the shell finds that key when it starts.
class SongMemoryTest : public ShellTest {
 protected:
  // The order matters: the old key must be written before ShellTest::SetUp starts the shell, or
  // there would be nothing to take over.
  void SetUp() override {
    ConfigDir();
    QtTestApp();
    mSong = WriteFile("remembered.mid", LongSong(60));
    mOther = WriteFile("other.mid", LongSong(62));
    // A choice made by an earlier version, under the old settings key.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer");
    store.setValue(QStringLiteral("lyricsEncodings"),
                   QVariantMap{{QString::fromStdString(mSong), QStringLiteral("WINDOWS-1251")}});
    // Writes the value out now instead of leaving it to a later event or the destructor.
    store.sync();
    ShellTest::SetUp();
  }
  std::string mSong, mOther;
};

TEST_F(SongMemoryTest, TheOldEncodingKeyMovesIntoTheLibraryOnce) {
  ASSERT_TRUE(TheShell().library->Db());
  EXPECT_EQ(EncodingChosenFor(QString::fromStdString(mSong)), TextEncoding("WINDOWS-1251"));
  EXPECT_EQ(TheShell().library->Db()->Memory(mSong).encoding, "WINDOWS-1251");
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer");
  EXPECT_FALSE(store.contains(QStringLiteral("lyricsEncodings")));
  // A song with no choice of its own yields no encoding.
  EXPECT_FALSE(EncodingChosenFor(QString::fromStdString(mOther)));
}

TEST_F(SongMemoryTest, TheLastKeyAndTempoAreOfferedWhenTheSongIsOpenedAgain) {
  OpenSong(mSong);
  EXPECT_FALSE(KeyAndTempoOffer());
  Press(gMainDialog, Qt::Key_Plus);
  Press(gMainDialog, Qt::Key_Plus);
  Press(gMainDialog, Qt::Key_BracketLeft);
  // Read while the song is still open: two steps up give key 2 and one step down gives tempo 95,
  // already stored without closing the song.
  const SongMemory memory = TheShell().library->Db()->Memory(mSong);
  EXPECT_EQ(memory.key, 2);
  EXPECT_EQ(memory.tempo, 95);

  OpenSong(mOther);
  EXPECT_FALSE(KeyAndTempoOffer()) << "nothing remembered for the other song";
  EXPECT_EQ(MIDIPlayer_GetKey(), 0);

  OpenSong(mSong);
  QMessageBox* offer = KeyAndTempoOffer();
  ASSERT_TRUE(offer);
  EXPECT_NE(offer->text().indexOf(QStringLiteral("+2")), -1) << offer->text().toStdString();
  EXPECT_NE(offer->text().indexOf(QStringLiteral("95 %")), -1);
  // The offer is on screen, but the engine stays at key 0 until the button is clicked.
  EXPECT_EQ(MIDIPlayer_GetKey(), 0) << "offered, not forced";
  // The button is found by its text, so a changed caption would leave the offer unanswered and
  // fail the checks below.
  for (QAbstractButton* b : offer->buttons())
    if (b->text() == QStringLiteral("Use them")) b->click();
  EXPECT_EQ(MIDIPlayer_GetKey(), 2);
  EXPECT_EQ(MIDIPlayer_GetTempoScale(), 95);
  OpenSong(mOther);
  EXPECT_TRUE(ServeUntil([] { return !KeyAndTempoOffer(); })) << "the offer leaves with its song";
}

}  // namespace
