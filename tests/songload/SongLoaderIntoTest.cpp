// LoadSongFromFileInto keeps what the load did before a raised error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/VyrError.h"
#include "songload/SongLoader.h"
#include "support/TempFile.h"


// These tests feed small hand-made MIDI files, or a path that does not exist, to
// LoadSongFromFileInto and inspect the result object the caller passed in. Because the caller owns
// that object, it can still be read after an exception has cut the load short. The other cases
// check that a failed open still yields a song, and that a normal load agrees with
// LoadSongFromFile.
TEST(LoadSongFromFileInto, KeepsTheTracksBuiltBeforeARaisedError) {
  // Format 1, division 96: a good first track, then one whose first event uses
  // running status with no status known.
  const TempFile file(std::vector<unsigned char>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
                                          'M', 'T', 'r', 'k', 0, 0, 0, 8,
                                          0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00,
                                          'M', 'T', 'r', 'k', 0, 0, 0, 3,
                                          0x00, 0x3C, 0x40});
  // Declared outside the try block so that it outlives the exception and can be checked
  // afterwards.
  SongLoadResult out;
  try {
    LoadSongFromFileInto(file.Path().c_str(), &out);
    ADD_FAILURE() << "no error raised";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), kErrAssert);
  }
  EXPECT_TRUE(out.opened);
  EXPECT_EQ(out.readResult, 0);
  EXPECT_FALSE(out.built);
  ASSERT_NE(out.song, nullptr);
  EXPECT_EQ(out.song->GetFormat(), 1);
  EXPECT_EQ(out.song->GetDivision(), 96);
  ASSERT_EQ(out.song->GetNumTracks(), 1);
  // The note-on and the end-of-track event make two.
  EXPECT_EQ(out.song->GetTrack(0)->mNEvents, 2);
}

TEST(LoadSongFromFileInto, SaysWhenTheFileCannotBeOpened) {
  SongLoadResult out;
  LoadSongFromFileInto("/nonexistent/vyr/song.mid", &out);
  EXPECT_FALSE(out.opened);
  EXPECT_EQ(out.openErrno, ENOENT);
  ASSERT_NE(out.song, nullptr);
  EXPECT_EQ(out.song->GetNumTracks(), 1);  // the empty karaoke track
}

TEST(LoadSongFromFileInto, GivesTheSameSongAsLoadSongFromFile) {
  // The division bytes 0x01 0xE0 give 256 + 224 = 480. In the track, 0x60 is a delta of 96 ticks,
  // and 0x3C 0x00 reuses status 0x90, so velocity 0 releases the note. The declared length of 12
  // includes one spare zero after the end-of-track event.
  const TempFile file(std::vector<unsigned char>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                          'M', 'T', 'r', 'k', 0, 0, 0, 12,
                                          0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00,
                                          0x00, 0xFF, 0x2F, 0x00, 0x00});
  SongLoadResult into;
  LoadSongFromFileInto(file.Path().c_str(), &into);
  const SongLoadResult plain = LoadSongFromFile(file.Path().c_str());
  EXPECT_EQ(into.readResult, plain.readResult);
  EXPECT_EQ(into.built, plain.built);
  EXPECT_TRUE(into.opened);
  ASSERT_NE(into.song, nullptr);
  ASSERT_NE(plain.song, nullptr);
  EXPECT_EQ(into.song->GetDivision(), 480);
  // Equal track counts keep the loop's index valid for both songs.
  ASSERT_EQ(into.song->GetNumTracks(), plain.song->GetNumTracks());
  for (int16_t i = 0; i < into.song->GetNumTracks(); ++i)
    EXPECT_EQ(into.song->GetTrack(i)->mNEvents, plain.song->GetTrack(i)->mNEvents);
}
