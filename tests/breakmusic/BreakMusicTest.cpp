// Break music that has nothing to play says so and opens nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "breakmusic/BreakMusic.h"
#include "tests/support/PrivateDir.h"

namespace {

TEST(BreakMusicTest, WithoutSongsToPlayItSaysWhyAndStartsNothing) {
  const std::string dir = NewPrivateSubdir();
  // The temporary stream closes at the end of the statement, so the text is on disk before Play()
  // is called.
  std::ofstream(dir + "/empty.m3u8") << "#EXTM3U\n# nothing but comments\n";
  // This list has an entry, but no such song is in the directory; none.m3u8 below is never written
  // at all.
  std::ofstream(dir + "/gone.m3u8") << "missing.mid\n";
  const struct {
    std::string playlist;
    std::string reason;
  } cases[] = {
      {"", "no playlist is chosen"},
      {dir + "/empty.m3u8", "holds no song"},
      {dir + "/gone.m3u8", "holds no song"},
      {dir + "/none.m3u8", "holds no song"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playlist);
    // A new object for each case, so no state carries over from the one before.
    BreakMusic music("break-test");
    music.SetPlaylist(c.playlist);
    std::string whyNot;
    EXPECT_FALSE(music.Play(&whyNot));
    // Only a part of the message is compared; one left empty fails too.
    EXPECT_NE(whyNot.find(c.reason), std::string::npos) << whyNot;
    EXPECT_FALSE(music.Started());
    EXPECT_FALSE(music.Sounding());
    music.FadeOut();  // nothing to fade: no harm
    EXPECT_EQ(music.Level(), 0.0f);
  }
}

}  // namespace
