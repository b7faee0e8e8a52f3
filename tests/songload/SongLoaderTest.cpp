// SongLoader: from a file to a song, as the player opens one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "support/SmfBytes.h"
#include "support/TempFile.h"
#include "platform/VyrError.h"

using smf::Bytes;

namespace {
class Counter : public LListener {
 public:
  void ListenToMessage(int32_t message, void*) override { count += message == 50900; }
  int count = 0;
};
}  // namespace

TEST(SongLoader, FromAFile) {
  const TempFile file(
      smf::File(1, 192).Add(smf::Track().Tempo(0, 600000).End()).Add(smf::Track().NoteOn(0, 0, 60, 9).End(50)).ToBytes());
  Counter progress;
  SongLoadResult r = LoadSongFromFile(file.Path().c_str(), &progress);
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(r.openErrno, 0);
  EXPECT_EQ(r.readResult, 0);
  EXPECT_TRUE(r.built);
  ASSERT_NE(r.song, nullptr);
  EXPECT_EQ(r.song->GetNumTracks(), 3);
  EXPECT_EQ(r.song->GetDivision(), 192);
  EXPECT_EQ(r.song->GetTempo(), 600000);
  EXPECT_EQ(r.song->GetLastDate(), 50);
  EXPECT_EQ(progress.count, 4);  // start and end of each track
}

TEST(SongLoader, UnopenableAndNonMidiFiles) {
  const TempFile text(Bytes{'h', 'e', 'l', 'l', 'o'});
  struct Case {
    std::string path;
    bool opened;
    int err;
  };
  const Case cases[] = {
      {"/nonexistent/vyr/song.kar", false, ENOENT},
      {"\"/tmp/quoted.mid\"", false, ENOENT},  // used as given, quotes and all
      {"/tmp", false, EISDIR},
      {"/tmp/" + std::string(256, 'a'), false, ENAMETOOLONG},  // the system's limit on a name, not ours
      {text.Path(), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SongLoadResult r = LoadSongFromFile(c.path.c_str());
    EXPECT_EQ(r.opened, c.opened);
    EXPECT_EQ(r.openErrno, c.err);
    EXPECT_EQ(r.readResult, kSmfErrNotMidi);
    EXPECT_TRUE(r.built);
    // The song still replaces the old one: only an empty karaoke track.
    ASSERT_NE(r.song, nullptr);
    EXPECT_EQ(r.song->GetNumTracks(), 1);
    EXPECT_EQ(r.song->GetFormat(), -1);
    EXPECT_EQ(r.song->GetDivision(), 0);
  }
}

TEST(SongLoader, RaisedErrorsPassThrough) {
  smf::File file(1, 96);
  for (int i = 0; i < 97; ++i) file.Add(smf::Track().End());
  const Bytes bytes = file.ToBytes();
  try {
    smf::Load(bytes);
    FAIL() << "no error raised";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), kErrAssert);
  }
}

TEST(SongLoader, PartlyReadSongIsBuilt) {
  // Loading carries on whatever Read says: the tracks read before the failure count.
  const Bytes bytes = smf::File(1, 96).Add(smf::Track().NoteOn(7, 0, 60, 1)).CountTracks(3).ToBytes();
  SongLoadResult r = smf::Load(bytes);
  EXPECT_EQ(r.readResult, kSmfErrTracksMissing);
  EXPECT_TRUE(r.built);
  EXPECT_EQ(r.song->GetNumTracks(), 2);
  EXPECT_EQ(r.song->GetLastDate(), 7);
}
