#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/VyrError.h"
#include "tests/karaoke/KarEngineFixture.h"

using Calls = std::vector<std::string>;

namespace {

class KarEngineTest : public KarEngineFixture {};

const smf::Bytes kWorkedSong = kartest::Format1({"@KMIDI KARAOKE FILE", "@TTitle"}, kartest::kWorkedSyllables);

}  // namespace

TEST_F(KarEngineTest, PreloadShowsTheTitlesOfAFormat1Song) {
  int16_t preloaded;
  Open(kWorkedSong, &preloaded);
  EXPECT_EQ(preloaded, 1);
  EXPECT_EQ(display.Take().back(), "set \r\nTitle\r\n");
  // The first sung syllable opens a paragraph: a '\\' before it.
  EXPECT_EQ(kartest::TextOf(kar->GetText()), "\\Hello/world\\Next line");
}

TEST_F(KarEngineTest, WorkedCaseThroughTheBoxAndTheKaraokeSignal) {
  IndSong* song = Open(kWorkedSong);
  display.Take();
  // The first syllable opens its paragraph: the titles give way to the words.
  Queue(song, 0);
  MIDIPlayer_Task();
  EXPECT_EQ(display.Take(), (Calls{"set \r\nHello\r\nworld\r\n\r\n(Next line)", "hilite 2 5"}));
  Queue(song, 3);
  Queue(song, 4);
  MIDIPlayer_Task();
  EXPECT_EQ(display.Take(), (Calls{"set \r\nNext line\r\n", "hilite 2 6", "hilite 7 11"}));
  EXPECT_FALSE(MIDIPlayer_GetKaraokeMsgBuffer()->HasMessage());
}

TEST_F(KarEngineTest, WorkedCaseWithParagraphZeroOnDisplay) {
  IndSong* song = Open(kWorkedSong);
  Queue(song, 3);  // away from paragraph 0 first
  MIDIPlayer_Task();
  display.Take();
  for (int i = 0; i < 3; ++i) Queue(song, i);
  MIDIPlayer_Task();
  EXPECT_EQ(display.Take(), (Calls{"set \r\nHello\r\nworld\r\n\r\n(Next line)", "hilite 2 5",
                                   "hilite 5 7", "hilite 9 14"}));
}

TEST_F(KarEngineTest, EveryHighlightIsFollowedByShow) {
  IndSong* song = Open(kWorkedSong);
  display.Take(true);
  Queue(song, 1);
  kar->Flush();
  EXPECT_EQ(display.Take(true), (Calls{"set \r\nHello\r\nworld\r\n\r\n(Next line)", "hilite 5 7", "show"}));
}

// A '\' that opens a paragraph with nothing to sing is no paragraph: played
// to its end, the song keeps its last paragraph on screen with the last
// syllable lit, and no preview of nothing ("()") is ever shown.
TEST_F(KarEngineTest, ALoneMarkAfterTheLastSyllableOpensNoParagraph) {
  struct Case {
    const char* name;
    std::vector<std::string> syllables;
    std::string lastScreen;
    std::string lastHilite;
  };
  const Case cases[] = {
      {"a lone mark at the end",
       {"Hel", "lo/", "world", "\\Next", " line", "\\"},
       "set \r\nNext line\r\n",
       "hilite 7 11"},
      {"a mark and a blank",
       {"Hel", "lo/", "world", "\\Next", " line", "\\", " "},
       "set \r\nNext line \r\n",
       "hilite 7 11"},
      {"two marks in a row", {"Hel", "lo/", "world", "\\", "\\Next", " line"}, "set \r\nNext line\r\n", "hilite 7 11"},
  };
  for (const Case& c : cases) {
    IndSong* song = Open(kartest::Format1({"@KMIDI KARAOKE FILE", "@TTitle"}, c.syllables));
    display.Take();
    for (int32_t i = 0; i < song->mKarVirtualTrack->mNEvents; ++i) Queue(song, i);
    MIDIPlayer_Task();
    const Calls calls = display.Take();
    std::string lastSet;
    for (const std::string& call : calls) {
      EXPECT_EQ(call.find("()"), std::string::npos) << c.name << ": " << call;
      if (call.starts_with("set ")) lastSet = call;
    }
    EXPECT_EQ(lastSet, c.lastScreen) << c.name;
    // A blank after the last syllable lights nothing (its positions cross).
    std::string lastHilite;
    for (const std::string& call : calls) {
      int start = 0, end = 0;
      if (std::sscanf(call.c_str(), "hilite %d %d", &start, &end) == 2 && start < end) lastHilite = call;
    }
    EXPECT_EQ(lastHilite, c.lastHilite) << c.name;
    EXPECT_EQ(calls.back().starts_with("hilite"), true) << c.name;
  }
}

TEST_F(KarEngineTest, Format0ShowsTheWholeTextAndNeverChangesParagraph) {
  // Unmarked: not in the karaoke convention, so one text.
  IndSong* song = Open(kartest::Format0({"Hel", "lo\n", "Next", " line"}));
  EXPECT_EQ(display.Take().back(), "set \r\nHello\r\nNext line");
  for (int i = 0; i < 4; ++i) Queue(song, i);
  MIDIPlayer_Task();
  EXPECT_EQ(display.Take(), (Calls{"hilite 2 5", "hilite 5 7", "hilite 9 13", "hilite 14 18"}));
}

// Lyric events found by the fallback in a format-0 file: the titles first,
// then a paragraph at a time, as for a '.kar' file.
TEST_F(KarEngineTest, FallbackWordsShowTheTitlesThenAParagraphAtATime) {
  smf::Track t;
  t.Text(0, 0x03, "Song").Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@TCaf\xE9");
  for (const char* s : {"\\Hel", "lo/", "world ", "\\Next ", "line ", "and ", "the ", "end"}) t.Text(48, 0x01, s);
  IndSong* song = Open(smf::File(0, 96).Add(t.End()).ToBytes());
  EXPECT_EQ(display.Take().back(), "set \r\nCaf\xE9\r\n");
  EXPECT_NE(display.Encoding(), TextEncoding::kUtf8);
  Queue(song, 0);
  Queue(song, 1);
  Queue(song, 3);
  MIDIPlayer_Task();
  EXPECT_EQ(display.Take(), (Calls{"set \r\nHello\r\nworld \r\n\r\n(Next line and the end)", "hilite 2 5",
                                   "hilite 5 7", "set \r\nNext line and the end\r\n", "hilite 2 6"}));
  // The next song decides its own encoding.
  Open(kartest::Format0({"Caf\xC3\xA9"}));
  EXPECT_EQ(display.Encoding(), TextEncoding::kUtf8);
}

TEST_F(KarEngineTest, SyllableOfSpacesOnlyGivesCrossingPositions) {
  IndSong* song = Open(kartest::Format1({"@K"}, {"\\a", "   ", "b"}));
  display.Take();
  Queue(song, 0);
  Queue(song, 1);
  MIDIPlayer_Task();
  // Start moves forward past the spaces, end back before them.
  EXPECT_EQ(display.Take(), (Calls{"set \r\na   b\r\n", "hilite 2 3", "hilite 6 3"}));
}

TEST_F(KarEngineTest, RecordsOutsideTheTextShowAnEmptyParagraph) {
  Open(kartest::Format1({"@K"}, {"ab"}));
  display.Take();
  QueueRecord(0, -1, 3);     // paragraph start 3: the end of the text
  QueueRecord(40, 50, 200);  // records from a damaged file
  QueueRecord(-5, -2, -300);
  MIDIPlayer_Task();
  // An empty paragraph each time; the crossing positions cover only its line breaks.
  const Calls empty{"set \r\n\r\n", "hilite 4 0"};
  EXPECT_EQ(display.Take(), (Calls{empty[0], empty[1], empty[0], empty[1], empty[0], empty[1]}));
}

TEST_F(KarEngineTest, MessagesForAnotherSongStayInTheBox) {
  Open(kWorkedSong);
  songs.push_back(smf::Load(kWorkedSong).song);
  MIDIPlayer_SetSong(songs.back().get());  // bound without a preload
  QueueRecord(0, 2, 0);
  display.Take();
  MIDIPlayer_Task();
  EXPECT_TRUE(display.Take().empty());
  EXPECT_TRUE(MIDIPlayer_GetKaraokeMsgBuffer()->HasMessage());
}

TEST_F(KarEngineTest, Format1WithTwoTracksIsNotLoadedAndItsMessagesAreIgnored) {
  const smf::Bytes twoTracks = smf::File(1, 96)
                                   .Add(smf::Track().Text(0, 1, "@TTitle").Text(10, 1, "la").End())
                                   .Add(smf::Track().End())
                                   .ToBytes();
  songs.push_back(smf::Load(twoTracks).song);
  IndSong* song = songs.back().get();
  ASSERT_EQ(song->mKarVirtualTrack->mNEvents, 1);  // the track builder read track 0
  KarTitles titles;
  titles.numTitles = 3;
  EXPECT_EQ(kar->Preload(song, titles), 0);
  EXPECT_EQ(titles.numTitles, 3);
  EXPECT_EQ(display.Take().back(), "clear");
  MIDIPlayer_SetSong(song);
  Queue(song, 0);
  MIDIPlayer_Task();
  EXPECT_TRUE(display.Take().empty());
}

TEST_F(KarEngineTest, StoppingAFormat1SongReturnsToTheTitles) {
  IndSong* song = Open(kWorkedSong);
  MIDIPlayer_StartPlay();
  Queue(song, 3);
  MIDIPlayer_Task();
  display.Take();
  QueueRecord(4, 8, 12);  // still queued when the player stops
  MIDIPlayer_StopPlay();
  EXPECT_EQ(display.Take(), (Calls{"clear", "set \r\nTitle\r\n"}));
  EXPECT_FALSE(MIDIPlayer_GetKaraokeMsgBuffer()->HasMessage());
}

TEST_F(KarEngineTest, StoppingAFormat0SongDropsItsHighlightOnce) {
  IndSong* song = Open(kartest::Format0({"one ", "two"}));
  MIDIPlayer_StartPlay();
  Queue(song, 0);
  MIDIPlayer_Task();
  display.Take();
  MIDIPlayer_StopPlay();
  EXPECT_EQ(display.Take(), (Calls{"clear", "set \r\none two"}));
  // Already at the start: another stop redraws nothing.
  MIDIPlayer_StartPlay();
  MIDIPlayer_StopPlay();
  EXPECT_TRUE(display.Take().empty());
}

TEST_F(KarEngineTest, BeatWithinTheMeasure) {
  // Division 480 in 4/4: 1920 ticks a measure.
  smf::Track t;
  t.NoteOn(0, 0, 60, 90).NoteOff(480 * 16, 0, 60).End();
  Open(smf::File(0, 480).Add(t).ToBytes());
  MIDIPlayer_StartPlayPaused();
  display.Take(true);
  ASSERT_TRUE(MIDIPlayer_SetTime(2880));  // announces the position at once
  EXPECT_EQ(display.Take(true), (Calls{"beat 50"}));
  MIDIPlayer_StopPlay();
  MIDIPlayer_SetSong(nullptr);
  display.Take(true);
  kar->ListenToMessage(msg_PositionChanged, nullptr);
  EXPECT_EQ(display.Take(true), (Calls{"beat 0"}));
}

TEST_F(KarEngineTest, MessageOfAnotherLengthRaisesAssert) {
  Open(kWorkedSong);
  const unsigned char twelve[12] = {kKaraokeMsgKind};
  MIDIPlayer_GetKaraokeMsgBuffer()->PutMessage(12, twelve);
  try {
    kar->Flush();
    FAIL() << "no error raised";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), kErrAssert);
  }
}

TEST_F(KarEngineTest, PreloadOfNilRaisesAssert) {
  KarTitles titles;
  try {
    kar->Preload(nullptr, titles);
    FAIL() << "no error raised";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), kErrAssert);
  }
}

TEST_F(KarEngineTest, WithoutDisplayNothingIsDrawn) {
  kar->SetDisplay(nullptr);
  IndSong* song = Open(kWorkedSong);
  Queue(song, 3);
  MIDIPlayer_Task();
  EXPECT_TRUE(display.Take(true).empty());
  EXPECT_EQ(kar->GetTextPos(), 13);
}

TEST_F(KarEngineTest, ResetOnTheTransportThreadWhileTheBackgroundThreadFlushes) {
  // Run under ThreadSanitizer too: the two threads share the karaoke engine.
  IndSong* song = Open(kWorkedSong);
  std::atomic<bool> stop{false};
  std::thread background([&] {
    while (!stop) {
      for (int i = 0; i < 5; ++i) Queue(song, i);
      MIDIPlayer_Task();
    }
  });
  for (int i = 0; i < 2000; ++i) kar->Reset();
  stop = true;
  background.join();
  // Once the threads are apart again, the display follows the messages.
  kar->Reset();
  display.Take();
  Queue(song, 3);
  Queue(song, 4);
  MIDIPlayer_Task();
  EXPECT_EQ(display.Take(), (Calls{"set \r\nNext line\r\n", "hilite 2 6", "hilite 7 11"}));
}

// Detected, the '.kar' language tag a hint; the user's choice above it, for
// the songs loaded after it or at once for the song loaded.
TEST_F(KarEngineTest, TheEncodingIsDetectedOrChosen) {
  // "Пусть бегут" in Windows-1251.
  const smf::Bytes song = kartest::Format1({"@KMIDI KARAOKE FILE", "@LRUS", "@T\xCF\xE5\xF1\xED\xFF"},
                                           {"\\\xCF\xF3\xF1\xF2\xFC", " \xE1\xE5\xE3\xF3\xF2"});
  Open(song);
  EXPECT_EQ(display.Encoding().Name(), "WINDOWS-1251");
  kar->SetEncodingChoice(TextEncoding("KOI8-R"));
  Open(song);
  EXPECT_EQ(display.Encoding().Name(), "KOI8-R");
  EXPECT_EQ(kar->GetDetectedEncoding().Name(), "WINDOWS-1251");
  const std::string titles = display.Take().back();
  kar->ChangeEncoding(TextEncoding("WINDOWS-1251"));
  EXPECT_EQ(display.Encoding().Name(), "WINDOWS-1251");
  EXPECT_EQ(kar->GetEncoding().Name(), "WINDOWS-1251");
  EXPECT_EQ(display.Take(), (Calls{titles}));
  kar->SetEncodingChoice(std::nullopt);
  Open(kartest::Format1({"@KMIDI KARAOKE FILE"}, {"\\Caf\xC3\xA9"}));
  EXPECT_EQ(display.Encoding(), TextEncoding::kUtf8);
}
