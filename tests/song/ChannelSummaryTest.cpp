/*
 * Checks the per-channel summary of a loaded song and the lookup of program names by number. The
 * first test writes a small MIDI file in memory, loads it and passes the song to ChannelsUsed,
 * whose entries come back in channel order. The second test calls GeneralMidiProgramName directly
 * and needs no song.
 */
#include <gtest/gtest.h>

#include "midi/GeneralMidi.h"
#include "song/ChannelSummary.h"
#include "support/SmfBytes.h"

TEST(ChannelSummary, ChannelsInOrderWithTheirTrackNameAndEarliestProgram) {
  // Track 0: a conductor (tempo and text only). Track 1, unnamed, plays
  // channel 3; track 2, "Melody", plays channels 3 and 0; track 3, "Drums",
  // plays channel 9 and sets a controller on 15.
  const auto loaded = smf::Load(smf::File(1, 96)
                                    .Add(smf::Track().Text(0, 0x03, "Song").Tempo(0, 500000).End())
                                    .Add(smf::Track().Program(50, 3, 33).NoteOn(0, 3, 40, 90).End())
                                    .Add(smf::Track()
                                             .Text(0, 0x03, "Melody")
                                             .Program(10, 3, 32)
                                             .NoteOn(0, 0, 60, 90)
                                             .Program(5, 0, 73)
                                             .Program(5, 0, 74)
                                             .End())
                                    .Add(smf::Track()
                                             .Text(0, 0x03, "Drums")
                                             .NoteOn(0, 9, 36, 90)
                                             .Controller(0, 15, 7, 100)
                                             .End())
                                    .ToBytes());
  const std::vector<ChannelUse> used = ChannelsUsed(*loaded.song);
  ASSERT_EQ(used.size(), 4u);
  EXPECT_EQ(used[0].channel, 0);
  EXPECT_EQ(used[0].trackName, "Melody");
  // The first argument of Program is a delta time, so on channel 0 program 73 falls at date 15 and
  // 74 at date 20; the earlier one counts.
  EXPECT_EQ(used[0].program, 73);
  EXPECT_EQ(used[1].channel, 3);
  EXPECT_EQ(used[1].trackName, "Melody") << "the unnamed track gives no name";
  // Track 1 sets program 33 at date 50, track 2 sets 32 at date 10.
  EXPECT_EQ(used[1].program, 32) << "the earliest program change, whatever its track";
  EXPECT_EQ(used[2].channel, 9);
  EXPECT_EQ(used[2].trackName, "Drums");
  EXPECT_EQ(used[2].program, -1);
  // A controller without any note is enough to list a channel.
  EXPECT_EQ(used[3].channel, 15);
  EXPECT_TRUE(ChannelsUsed(*smf::Load(smf::File(0, 96).Add(smf::Track().End()).ToBytes()).song).empty());
}

TEST(GeneralMidi, ProgramNamesByDataByte) {
  EXPECT_STREQ(GeneralMidiProgramName(0), "Acoustic Grand Piano");
  EXPECT_STREQ(GeneralMidiProgramName(40), "Violin");
  EXPECT_STREQ(GeneralMidiProgramName(73), "Flute");
  EXPECT_STREQ(GeneralMidiProgramName(127), "Gunshot");
  // Numbers outside 0 to 127 give an empty string, not a null pointer; EXPECT_STREQ tells the two
  // apart.
  EXPECT_STREQ(GeneralMidiProgramName(128), "");
  EXPECT_STREQ(GeneralMidiProgramName(-1), "");
}
