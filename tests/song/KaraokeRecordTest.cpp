// The karaoke event's layout: what the track builder writes, the readers get back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "song/KaraokeRecord.h"

// Builds karaoke events with EncodeKaraokeEvent and reads them back. The first test checks that
// fields and text survive the round trip; the second alters or shortens one good event and checks
// what the readers accept. IsKaraokeEvent needs the type byte, the declared size and a whole
// record, while DecodeKaraokeEvent also needs the text length to be non-negative and to fit in the
// data.
TEST(KaraokeRecord, EncodedEventsDecodeToTheirFieldsAndText) {
  struct Case {
    int16_t left, right, paragraph;
    std::string text;
  };
  for (const Case& c : {Case{0, 2, 0, "Hel"}, Case{3, 4, 0, "lo "}, Case{0, 4, 9, "\\World"},
                        Case{7, 6, 12, ""}, Case{-2, 32767, -32768, "x"}, Case{1, 1, 1, std::string(200, 'a')}}) {
    const auto n = static_cast<int16_t>(c.text.size());
    const auto text = reinterpret_cast<const unsigned char*>(c.text.data());
    // The record's own length of -1 and its 'z' disagree with the text, so the checks below hold
    // only if the encoder takes both from text and n.
    const std::vector<unsigned char> data = EncodeKaraokeEvent({c.left, c.right, c.paragraph, -1, {'z'}}, text, n);
    // "Hel" gives 10 + 3 + 2 = 15 bytes. The assert also guards the indexing from the end below.
    ASSERT_EQ(data.size(), 10u + c.text.size() + 2) << c.text;
    EXPECT_EQ(data[0], 0x70);
    EXPECT_EQ(data[1], 10);
    EXPECT_EQ(data[data.size() - 1], 0);
    EXPECT_EQ(data[data.size() - 2], 0);
    EXPECT_TRUE(IsKaraokeEvent(data.data(), int32_t(data.size())));

    KaraokeEventView view{};
    ASSERT_TRUE(DecodeKaraokeEvent(data.data(), int32_t(data.size()), &view)) << c.text;
    EXPECT_EQ(view.rec.relPosLeft, c.left);
    EXPECT_EQ(view.rec.relPosRight, c.right);
    EXPECT_EQ(view.rec.prgrNum, c.paragraph);
    EXPECT_EQ(view.rec.txtLen, n) << "the text's own length, whatever the record said";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.text), size_t(n)), c.text);
    // A karaoke message carries the same ten record bytes.
    const KaraokePrmRec fromBytes = KaraokePrmRecFromBytes(data.data() + kKaraokeRecordOffset);
    // Stops at txt, because only the fields before it are carried by both forms.
    EXPECT_EQ(std::memcmp(&fromBytes, &view.rec, offsetof(KaraokePrmRec, txt)), 0);
  }
}

TEST(KaraokeRecord, OtherDataAreNotKaraokeEvents) {
  const unsigned char hello[] = "hello";
  const std::vector<unsigned char> good = EncodeKaraokeEvent({0, 4, 0, 5, {0}}, hello, 5);
  struct Case {
    const char* what;
    std::vector<unsigned char> data;
    bool isEvent, decodes;
  };
  auto with = [&good](size_t at, unsigned char v) {
    auto d = good;
    d[at] = v;
    return d;
  };
  auto withTextLength = [&good](int16_t n) {
    auto d = good;
    // memcpy because the field may be unaligned inside the byte vector.
    std::memcpy(d.data() + kKaraokeRecordOffset + offsetof(KaraokePrmRec, txtLen), &n, sizeof n);
    return d;
  };
  auto shortened = [&good](size_t by) { return std::vector<unsigned char>(good.begin(), good.end() - long(by)); };
  // The good event is 10 + 5 + 2 = 17 bytes. Cutting 2 leaves all the text, cutting 3 leaves 14
  // and loses a letter, and cutting 8 leaves 9, one short of the record. A text length of 8 would
  // need 18.
  for (const Case& c : {Case{"the event", good, true, true}, Case{"another type", with(0, 0x7F), false, false},
                        Case{"another declared size", with(1, 9), false, false},
                        Case{"no filler", shortened(2), true, true}, Case{"text cut short", shortened(3), true, false},
                        Case{"record cut short", shortened(8), false, false},
                        Case{"text length too long", withTextLength(8), true, false},
                        Case{"negative text length", withTextLength(-1), true, false}}) {
    EXPECT_EQ(IsKaraokeEvent(c.data.data(), int32_t(c.data.size())), c.isEvent) << c.what;
    KaraokeEventView view{};
    EXPECT_EQ(DecodeKaraokeEvent(c.data.data(), int32_t(c.data.size()), &view), c.decodes) << c.what;
  }
}
