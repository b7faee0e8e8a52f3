/*
 * Checks the builder of MIDI files byte by byte against expected output. Events are chained onto a
 * Track, File wraps tracks into chunks behind a header, and ToBytes yields the whole file. A track
 * carries its last status from one call to the next, so with running status on, the order of calls
 * decides which bytes are written. Header counts and chunk lengths can be overridden to build
 * malformed files.
 */
#include <gtest/gtest.h>

#include <functional>

#include "midi/smfwrite/SmfWriter.h"

using smf::Bytes;

TEST(SmfWriter, VariableLengthQuantities) {
  // Seven bits go in each byte, highest group first, with the high bit set on all but the last. So
  // 0x80 becomes 0x81 0x00, and 0x0FFFFFFF is the largest value that fits in four bytes.
  const struct {
    uint32_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) EXPECT_EQ(smf::Vlq(c.value), c.bytes) << c.value;
}

TEST(SmfWriter, WholeFileWithCountsAndDeclaredLengths) {
  const smf::Track t = smf::Track().NoteOn(0x80, 1, 60, 100).End();
  // The chunk length 9 is two bytes of delta time (0x80 as 0x81 0x00), three of note on and four
  // of end of track. The division 480 is 0x01E0.
  EXPECT_EQ(smf::File(0, 480).Add(t).ToBytes(),
            (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                   'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x81, 0x00, 0x91, 60, 100, 0x00, 0xFF, 0x2F, 0x00}));
  // A header that claims three tracks, a chunk that claims 300 bytes, stray bytes after it.
  EXPECT_EQ(smf::File(1, 96).Add(smf::Track().End(), 300).Raw({0xAB}).CountTracks(3).ToBytes(),
            (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96,
                   'M', 'T', 'r', 'k', 0, 0, 0x01, 0x2C, 0x00, 0xFF, 0x2F, 0x00, 0xAB}));
}

TEST(SmfWriter, RunningStatusWhenAsked) {
  const struct {
    const char* name;
    std::function<void(smf::Track&)> write;
    Bytes data;
  } cases[] = {
      {"every status written by default",
       [](smf::Track& t) { t.NoteOn(0, 0, 60, 1).NoteOn(0, 0, 62, 1); },
       {0x00, 0x90, 60, 1, 0x00, 0x90, 62, 1}},
      {"a repeated status left out",
       [](smf::Track& t) { t.UseRunningStatus().NoteOn(0, 0, 60, 1).NoteOn(5, 0, 62, 1).NoteOff(0, 0, 60); },
       {0x00, 0x90, 60, 1, 0x05, 62, 1, 0x00, 0x80, 60, 0}},
      {"written again after a meta event",
       [](smf::Track& t) { t.UseRunningStatus().Controller(0, 2, 7, 9).Text(0, 1, "x").Controller(0, 2, 7, 8); },
       {0x00, 0xB2, 7, 9, 0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0xB2, 7, 8}},
      {"written again after system exclusive and raw bytes",
       [](smf::Track& t) {
         t.UseRunningStatus().Program(0, 3, 1).Sysex(0, {0xF7}).Program(0, 3, 2).Raw({0x00}).Program(0, 3, 4);
       },
       {0x00, 0xC3, 1, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0xC3, 2, 0x00, 0x00, 0xC3, 4}},
      {"an explicit running event continues the run",
       [](smf::Track& t) { t.UseRunningStatus().NoteOn(0, 0, 60, 1).Running(0, {61, 1}).NoteOn(0, 0, 62, 1); },
       {0x00, 0x90, 60, 1, 0x00, 61, 1, 0x00, 62, 1}},
      {"system common statuses never run",
       [](smf::Track& t) { t.UseRunningStatus().Channel(0, 0xF2, {1, 2}).Channel(0, 0xF2, {3, 4}); },
       {0x00, 0xF2, 1, 2, 0x00, 0xF2, 3, 4}},
  };
  for (const auto& c : cases) {
    // A new track for each case, because running status is remembered in the track.
    smf::Track t;
    c.write(t);
    EXPECT_EQ(t.Data(), c.data) << c.name;
  }
}

TEST(SmfWriter, CountsEventsButNotRawBytes) {
  smf::Track t;
  t.UseRunningStatus().Tempo(0, 500000).TimeSig(0, 3, 3).NoteOn(0, 0, 60, 1).NoteOn(1, 0, 60, 0);
  t.Raw({0x00, 0x90}).Lyric(0, "la").Sysex(0, {1, 0xF7}).End();
  // Tempo, time signature, two notes, lyric, system exclusive and end make seven; the raw 0x00
  // 0x90 looks like the start of a note but adds nothing.
  EXPECT_EQ(t.Events(), 7);
}
