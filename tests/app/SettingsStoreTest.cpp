/*
 * Checks that the settings store reads and writes the player's configuration file exactly, byte
 * for byte where the format matters. Each test runs on a folder of its own: Use points Qt at it,
 * Plant puts a file there as text, and a store made afterwards reads it through the typed keys of
 * SettingKeys.h. In the other direction, tests write through a store, call Save, and look at the
 * file or at a second store. QSettings::setPath is process-wide state, which is why the fixture
 * sets it before each test and again after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <QSettings>

#include "app/settings/SettingKeys.h"
#include "tests/support/PrivateDir.h"

namespace {

// A settings file as the player wrote it before the store (every key it
// kept, in the formats it used): the store must read it unchanged, and write
// the same values back the same way.
constexpr const char* kEarlierFile = R"conf([General]
channelsWindow=@Rect(40 60 300 200)
karaokeColours=High contrast
karaokeFullScreen=true
karaokeNoteBars=false
karaokeScoring=true
midiPort=recorder:in
queue=/songs/a.mid, /songs/é.kar
queuePause=5000
queuePosition=1
queueRepeat=song
queueShuffle=true
queueTitles=, Title
recentFiles="/songs/b, with comma.kar", /songs/a.mid
volume=70
vyrmain="@ByteArray(\x2\0\0\0\xe8\xff\xff\xff\0\0\0\0\0\0\0\0\0\0\0\0\xbc\x2\0\0\0\0\0\0\0\0\0\0\x44\x65jaVu Sans\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0,\0\0\0\0\0\0\0\x1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x64\0\0\0x\0\0\0\xf4\x1\0\0\xa4\x1\0\0)"
)conf";

// The values expected from the vyrmain entry of kEarlierFile. Starting from a zeroed record leaves
// no field undetermined, which matters because the tests compare encodings. The rectangle is left,
// top, right, bottom: {100, 120, 500, 420} is 400 wide and 300 high.
VYRPrefs EarlierPrefs() {
  VYRPrefs p = ZeroVYRPrefs();
  p.version = kVYRPrefsVersion;
  p.karFont.lfHeight = -24;
  p.karFont.lfWeight = 700;
  std::strcpy(p.karFont.lfFaceName, "DejaVu Sans");
  p.karPlac.length = kWindowPlacementLength;
  p.karPlac.showCmd = kShowNormal;
  p.karPlac.rcNormalPosition = {100, 120, 500, 420};
  return p;
}

// Reads in binary, so line ends and zero bytes arrive unaltered; a file that cannot be opened
// gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test has a settings folder of its own; the process's private one is
// given back at the end for the other suites of this program.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(NewPrivateSubdir()); }
  void TearDown() override { Use(UsePrivateConfigDir()); }
  void Use(const std::string& folder) {
    mFolder = folder;
    // Affects only QSettings objects made after this call, so a test must call Use before it
    // builds its store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
  }
  std::string File() const { return mFolder + "/TovelsMidiPlayer.conf"; }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is written out before the next line makes a store.
  void Plant(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
  std::string mFolder;
};

}  // namespace

TEST_F(SettingsStoreTest, AFileOfAnEarlierVersionReadsAsItWasWritten) {
  Plant(kEarlierFile);
  const SettingsStore store;
  EXPECT_TRUE(store.Readable());
  EXPECT_EQ(store.FileName(), QString::fromStdString(File()));

  const std::optional<VYRPrefs> prefs = store.Read(settings::kPrefs);
  // An assertion that ends the test here, since the next line dereferences the optional.
  ASSERT_TRUE(prefs.has_value());
  EXPECT_EQ(EncodeVYRPrefs(*prefs), EncodeVYRPrefs(EarlierPrefs()));
  EXPECT_EQ(store.Read(settings::kChannelsWindow), QRect(40, 60, 300, 200));
  EXPECT_EQ(store.Read(settings::kKaraokeColours), QStringLiteral("High contrast"));
  EXPECT_TRUE(store.Read(settings::kKaraokeFullScreen));
  EXPECT_FALSE(store.Read(settings::kNoteBars));
  EXPECT_TRUE(store.Read(settings::kScoring));
  EXPECT_EQ(store.Read(settings::kVolume), 70);
  EXPECT_EQ(store.Read(settings::kRecentSongs),
            QStringList({QStringLiteral("/songs/b, with comma.kar"), QStringLiteral("/songs/a.mid")}));
  EXPECT_EQ(store.Read(settings::kMidiPort), QStringLiteral("recorder:in"));
  // kEarlierFile has no line for this key, so this reads the default.
  EXPECT_EQ(store.Read(settings::kSoundFont), QString());
  EXPECT_EQ(store.Read(settings::kQueue), QStringList({QStringLiteral("/songs/a.mid"), QStringLiteral("/songs/é.kar")}));
  // The empty first title must survive: the list runs parallel to the two queued songs, and
  // dropping it would give "Title" to the first one.
  EXPECT_EQ(store.Read(settings::kQueueTitles), QStringList({QString(), QStringLiteral("Title")}));
  EXPECT_EQ(store.Read(settings::kQueuePosition), 1);
  EXPECT_EQ(store.Read(settings::kQueueRepeat), QStringLiteral("song"));
  EXPECT_TRUE(store.Read(settings::kQueueShuffle));
  EXPECT_EQ(store.Read(settings::kQueuePause), 5000);
}

TEST_F(SettingsStoreTest, TheSameValuesAreWrittenInTheSameFormat) {
  SettingsStore store;
  store.Write(settings::kPrefs, EarlierPrefs());
  store.Write(settings::kChannelsWindow, QRect(40, 60, 300, 200));
  store.Write(settings::kKaraokeColours, QStringLiteral("High contrast"));
  store.Write(settings::kKaraokeFullScreen, true);
  store.Write(settings::kNoteBars, false);
  store.Write(settings::kScoring, true);
  store.Write(settings::kVolume, 70);
  store.Write(settings::kRecentSongs, {QStringLiteral("/songs/b, with comma.kar"), QStringLiteral("/songs/a.mid")});
  store.Write(settings::kMidiPort, QStringLiteral("recorder:in"));
  store.Write(settings::kQueue, {QStringLiteral("/songs/a.mid"), QStringLiteral("/songs/é.kar")});
  store.Write(settings::kQueueTitles, {QString(), QStringLiteral("Title")});
  store.Write(settings::kQueuePosition, 1);
  store.Write(settings::kQueueRepeat, QStringLiteral("song"));
  store.Write(settings::kQueueShuffle, true);
  store.Write(settings::kQueuePause, 5000);
  // Nothing may be compared before Save. The writes above come in another order than the lines of
  // kEarlierFile, and the comparison covers key order, quoting and escapes as well as values.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadAll(File()), kEarlierFile);
}

TEST_F(SettingsStoreTest, AValueOfTheWrongTypeOrOutOfRangeReadsAsTheDefault) {
  struct Case {
    const char* line;
    int volume, pause, position;
    bool noteBars;
  };
  // Each row plants one line, and the three settings it does not name must keep their defaults:
  // 100, 2000, -1 and true. Text of the wrong type gives the default, while a number out of range
  // goes to the nearest bound: volume -3 reads 0, not 100, and a pause of 999999999 reads 60000. A
  // position too large for an int becomes INT_MAX instead of wrapping.
  const Case cases[] = {
      {"volume=loud", 100, 2000, -1, true},
      {"volume=250", 100, 2000, -1, true},
      {"volume=-3", 0, 2000, -1, true},
      {"queuePause=999999999", 100, 60000, -1, true},
      {"queuePause=-1", 100, 0, -1, true},
      {"queuePosition=-7", 100, 2000, -1, true},
      {"queuePosition=99999999999", 100, 2000, INT_MAX, true},
      {"volume=4294967366", 100, 2000, -1, true},  // 2^32 + 70: not 70
      {"volume=2.5", 100, 2000, -1, true},
      {"karaokeNoteBars=maybe", 100, 2000, -1, true},
      {"karaokeNoteBars=1", 100, 2000, -1, true},
      {"karaokeNoteBars=false", 100, 2000, -1, false},
  };
  for (const Case& c : cases) {
    Plant(std::string("[General]\n") + c.line + "\n");
    const SettingsStore store;
    EXPECT_EQ(store.Read(settings::kVolume), c.volume) << c.line;
    EXPECT_EQ(store.Read(settings::kQueuePause), c.pause) << c.line;
    EXPECT_EQ(store.Read(settings::kQueuePosition), c.position) << c.line;
    EXPECT_EQ(store.Read(settings::kNoteBars), c.noteBars) << c.line;
  }

  // Empty size, negative width, plain text and a malformed rectangle must all come out as an
  // invalid QRect, the sign of no stored place. The five-byte vyrmain is too short to decode and
  // must give no prefs at all.
  for (const char* rect : {"@Rect(0 0 0 0)", "@Rect(10 10 -5 20)", "somewhere", "@Rect(garbage)"}) {
    Plant(std::string("[General]\nchannelsWindow=") + rect + "\nvyrmain=@ByteArray(short)\n");
    const SettingsStore store;
    EXPECT_FALSE(store.Read(settings::kChannelsWindow).isValid()) << rect;
    EXPECT_FALSE(store.Read(settings::kPrefs).has_value());
  }
}

TEST_F(SettingsStoreTest, WritesStayWithinTheSettingsBounds) {
  SettingsStore store;
  store.Write(settings::kVolume, 180);
  store.Write(settings::kQueuePause, -20);
  QStringList ten;
  // Ten entries must be no fewer than maxCount, or the size expectation at the end fails.
  for (int i = 0; i < 10; ++i) ten.push_back(QStringLiteral("/songs/%1.mid").arg(i));
  store.Write(settings::kRecentSongs, ten);
  ASSERT_TRUE(store.Save());

  const SettingsStore back;
  EXPECT_EQ(back.Read(settings::kVolume), kVolumeMax);
  EXPECT_EQ(back.Read(settings::kQueuePause), 0);
  // The front of the list is kept and the tail dropped.
  EXPECT_EQ(back.Read(settings::kRecentSongs), ten.mid(0, settings::kRecentSongs.maxCount));
  Plant("[General]\nrecentFiles=" + ten.join(QStringLiteral(", ")).toStdString() + "\n");
  EXPECT_EQ(SettingsStore().Read(settings::kRecentSongs).size(), settings::kRecentSongs.maxCount)
      << "a longer stored list, by a hand edit";
}

TEST_F(SettingsStoreTest, AForgottenSettingReadsAsItsDefault) {
  Plant(kEarlierFile);
  SettingsStore store;
  // Makes sure the key was there first, so that its absence later is the work of Forget.
  ASSERT_TRUE(store.Holds(settings::kMidiPort.key));
  store.Forget(settings::kMidiPort.key);
  store.Forget(settings::kVolume.key);
  ASSERT_TRUE(store.Save());
  const SettingsStore back;
  EXPECT_FALSE(back.Holds(settings::kMidiPort.key));
  EXPECT_EQ(back.Read(settings::kMidiPort), QString());
  // The planted volume is 70, which differs from the default, so a Forget that was not saved would
  // show here.
  EXPECT_EQ(back.Read(settings::kVolume), settings::kVolume.fallback);
  EXPECT_EQ(back.Read(settings::kQueuePause), 5000) << "the others stay";
}

TEST_F(SettingsStoreTest, ADamagedFileIsNotReadableAndAnAbsentOneIs) {
  EXPECT_TRUE(SettingsStore().Readable()) << "no file yet: a first run";
  Plant(kEarlierFile);
  EXPECT_TRUE(SettingsStore().Readable());
  // The explicit length carries the text past its zero bytes, where a plain C string would end.
  // The 24 bytes stop inside the section name, leaving its bracket open.
  Plant(std::string("\x7f" "ELF\0\0\xff\xfe garbage [General\n=\x01", 24));
  EXPECT_FALSE(SettingsStore().Readable());
}

TEST_F(SettingsStoreTest, ASaveThatCannotBeWrittenSaysSo) {
  // A settings folder whose place is taken by a file cannot be made.
  const std::string blocked = mFolder + "/blocked";
  // A path below a regular file fails for every user, root included, which a folder without write
  // permission would not.
  std::ofstream(blocked) << "a file where the settings folder would be";
  Use(blocked);
  SettingsStore store;
  store.Write(settings::kVolume, 40);
  EXPECT_FALSE(store.Save());
  // The store still names the blocked place, so the failed save was not redirected to another
  // folder.
  EXPECT_TRUE(store.FileName().startsWith(QString::fromStdString(blocked)));
}
