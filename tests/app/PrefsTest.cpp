/*
 * Checks how the preferences record becomes bytes, passes through the settings file and comes
 * back, and which stored values are fit to use. The record tests encode and decode in memory only.
 * The store tests go through the global gVYRPrefs, which LoadVYRPrefs fills and SaveVYRPrefs
 * writes, so they set it before each step that depends on it. The remaining tests judge single
 * values, namely placements, font heights and booleans, and need no settings file.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <cstring>
#include <utility>
#include <vector>

#include "app/settings/PrefsStore.h"
#include "app/settings/StoredValues.h"
#include "tests/support/PrivateDir.h"

namespace {

VYRPrefs SamplePrefs() {
  VYRPrefs p = ZeroVYRPrefs();
  p.version = 2;
  p.karFont.lfHeight = -24;
  p.karFont.lfWeight = 700;
  p.karFont.lfItalic = 1;
  p.karFont.lfPitchAndFamily = 0x22;
  // With its terminator the name takes 12 of the 32 bytes of lfFaceName.
  std::strcpy(p.karFont.lfFaceName, "DejaVu Sans");
  p.karPlac.length = 44;
  p.karPlac.showCmd = kShowNormal;
  p.karPlac.rcNormalPosition = {100, 120, 500, 420};
  return p;
}

// The settings folder is private to this test process and set before the
// first QSettings is made; each test clears the value itself.
class PrefsStoreTest : public ::testing::Test {
 protected:
  // Must run before the first call of Settings(), whose static object settles on its folder when
  // it is made.
  static void SetUpTestSuite() { UsePrivateConfigDir(); }
  void SetUp() override { Settings().remove("vyrmain"); }
  static QSettings& Settings() {
    static QSettings s(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer");
    // Each access syncs first, so that what the code under test wrote through its own QSettings is
    // seen here.
    s.sync();
    return s;
  }
  static void Store(const QByteArray& bytes) {
    Settings().setValue("vyrmain", bytes);
    Settings().sync();
  }
};

}  // namespace

TEST(VYRPrefs, FieldsLieAtTheirOffsets) {
  const VYRPrefsBytes b = EncodeVYRPrefs(SamplePrefs());
  EXPECT_EQ(b[0], 2);                              // version
  // -24 is 0xFFFFFFE8, so the lowest byte is 0xE8 and the highest, at offset 7, is 0xFF.
  EXPECT_EQ(b[4], 0xE8);                           // -24, little-endian
  EXPECT_EQ(b[7], 0xFF);
  // 700 is 2 * 256 + 188, so both bytes are needed.
  EXPECT_EQ(b[20] | (b[21] << 8), 700);            // weight
  EXPECT_EQ(b[24], 1);                             // italic
  EXPECT_EQ(b[31], 0x22);                          // pitch and family
  // The 12th byte compared is the terminator.
  EXPECT_EQ(std::memcmp(&b[32], "DejaVu Sans", 12), 0);
  EXPECT_EQ(b[64], 44);                            // placement length
  EXPECT_EQ(b[72], kShowNormal);
  EXPECT_EQ(b[92], 100);                           // normal position, left
  // The rectangle starts at 92 with four bytes to an edge, so bottom, the fourth, is at 92 + 12 =
  // 104.
  EXPECT_EQ(b[104] | (b[105] << 8), 420);          // bottom
}

TEST(VYRPrefs, RoundTripAndRejections) {
  const VYRPrefsBytes b = EncodeVYRPrefs(SamplePrefs());
  const auto back = DecodeVYRPrefs(b.data(), b.size());
  ASSERT_TRUE(back.has_value());
  // Comparing the encoded bytes covers the whole record without naming its fields.
  EXPECT_EQ(EncodeVYRPrefs(*back), b);

  EXPECT_FALSE(DecodeVYRPrefs(b.data(), 107));
  // One byte too many, with a good record in front: the size must be exact.
  uint8_t longer[109] = {};
  std::memcpy(longer, b.data(), b.size());
  EXPECT_FALSE(DecodeVYRPrefs(longer, sizeof longer));
  VYRPrefsBytes v3 = b;
  v3[0] = 3;
  EXPECT_FALSE(DecodeVYRPrefs(v3.data(), v3.size()));
}

TEST_F(PrefsStoreTest, FirstRunIsAllZeroAndSaveWritesVersion2) {
  // Filled beforehand, so that the load has to reset the record and cannot pass by leaving it
  // alone.
  gVYRPrefs = SamplePrefs();
  LoadVYRPrefs();
  EXPECT_EQ(EncodeVYRPrefs(gVYRPrefs), EncodeVYRPrefs(ZeroVYRPrefs()));

  // The record in memory is all zero here, version included, so the 2 found below is put in by the
  // save.
  SaveVYRPrefs();
  const QByteArray stored = Settings().value("vyrmain").toByteArray();
  ASSERT_EQ(stored.size(), 108);
  EXPECT_EQ(stored[0], 2);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(UsePrivateConfigDir()) + "/TovelsMidiPlayer.conf"));
}

TEST_F(PrefsStoreTest, BadValuesAreIgnoredThenOverwritten) {
  const VYRPrefsBytes good = EncodeVYRPrefs(SamplePrefs());
  QByteArray v3(reinterpret_cast<const char*>(good.data()), 108);
  v3[0] = 3;
  // The first two fail by their size, one byte short and one over; the third has the right size
  // and fails by its version.
  for (const QByteArray& bad : {QByteArray(107, '\0'), QByteArray(109, '\0'), v3}) {
    Store(bad);
    gVYRPrefs = SamplePrefs();
    LoadVYRPrefs();
    EXPECT_EQ(gVYRPrefs.version, 0) << "size " << bad.size();
  }
  // The version 3 value is still stored at this point, so this save has to replace it.
  gVYRPrefs = SamplePrefs();
  SaveVYRPrefs();
  gVYRPrefs = ZeroVYRPrefs();
  LoadVYRPrefs();
  EXPECT_EQ(EncodeVYRPrefs(gVYRPrefs), good);
}

TEST(StoredValues, OnlyAPlacementThatShowsAWindowIsUsable) {
  constexpr int32_t kMax = 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int.
  constexpr int32_t kMin = -kMax - 1;
  struct Case {
    RECT32 rect;
    bool usable;
  };
  // Sides of 32 and 32767 pass while 31 and 32768 fail. Position has a bound of its own: an edge
  // at 40000 passes, but one at 1 << 25 fails although the window is only 300 by 300.
  for (const Case& c : std::vector<Case>{
           {{100, 120, 500, 420}, true},
           {{-300, -200, 100, 100}, true},  // partly off screen: brought back when applied
           {{0, 0, 32, 32}, true},
           {{0, 0, 31, 400}, false},
           {{100, 100, 100, 400}, false},
           {{500, 400, 100, 100}, false},
           {{kMin, kMin, kMax, kMax}, false},
           {{kMax, 0, kMin, 300}, false},  // wraps to a width of 1 in 32 bits
           {{0, 0, 32768, 300}, false},
           {{-32767, 0, 0, 300}, true},
           {{40000, -30000, 40300, -29800}, true},  // a screen unplugged since: brought back
           {{1 << 25, 0, (1 << 25) + 300, 300}, false},
       }) {
    WINDOWPLACEMENT p{};
    p.length = kWindowPlacementLength;
    p.rcNormalPosition = c.rect;
    EXPECT_EQ(UsablePlacement(p), c.usable) << c.rect.left << " " << c.rect.top << " " << c.rect.right << " "
                                            << c.rect.bottom;
    // Without its length even a good rectangle is refused.
    p.length = 0;
    EXPECT_FALSE(UsablePlacement(p));
  }
}

TEST(StoredValues, FontHeightsAreBroughtToAReadableSizeAndBooleansReadStrictly) {
  // The size is limited and the sign kept, since it tells character height from cell height; 0
  // stays 0.
  for (const auto& [stored, readable] : std::vector<std::pair<int32_t, int32_t>>{
           {0, 0}, {-27, -27}, {27, 27}, {-1, -kMinFontPixels}, {-10000, -kMaxFontPixels},
           {10000, kMaxFontPixels}, {-2147483647 - 1, -kMaxFontPixels}}) {
    LOGFONTA f{};
    f.lfHeight = stored;
    f.lfWeight = 700;
    const LOGFONTA r = ReadableFont(f);
    EXPECT_EQ(r.lfHeight, readable) << stored;
    EXPECT_EQ(r.lfWeight, 700);
  }
  EXPECT_TRUE(StoredBool(QVariant(true), false));
  EXPECT_TRUE(StoredBool(QVariant(QStringLiteral("true")), false));
  // The default is true here, so a false result must come from the stored word.
  EXPECT_FALSE(StoredBool(QVariant(QStringLiteral("false")), true));
  // Each value is read with both defaults, and getting each default back shows that the value
  // itself was ignored.
  for (const QVariant& garbage : {QVariant(QStringLiteral("maybe")), QVariant(QStringLiteral("1")),
                                  QVariant(QStringLiteral("TRUE")), QVariant(2), QVariant()}) {
    EXPECT_FALSE(StoredBool(garbage, false)) << garbage.toString().toStdString();
    EXPECT_TRUE(StoredBool(garbage, true)) << garbage.toString().toStdString();
  }
}
