// Every corpus song with words, printed as timed lines the way vyrplay --lyrics
// prints them: most of its sung letters are on the lines, no line begins with a
// raw karaoke mark and no control character is printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/VyrError.h"
#include "song/KaraokeRecord.h"
#include "songload/SongLoader.h"
#include "support/MemoryFile.h"
#include "tools/vyrplay/TimedLyrics.h"

namespace fs = std::filesystem;

namespace {

// ASCII letters and the first byte of every character above ASCII (UTF-8 on
// the lines; in the records, a letter of a one-byte code page or the lead
// byte of a UTF-8 one).
int64_t Letters(std::string_view s) {
  int64_t n = 0;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x80 && std::isalpha(b)) || b >= 0xC0) ++n;
  }
  return n;
}

int64_t SungLetters(const IndSong& song) {
  int64_t n = 0;
  const IndTrack* kar = song.mKarVirtualTrack;
  for (int32_t i = 0; kar && i < kar->mNEvents; ++i) {
    const MEvent& e = kar->GetEvent(i);
    KaraokeEventView view;
    if (DecodeKaraokeEvent(e.DataPtr(), e.mDataLen, &view))
      n += Letters(std::string_view(reinterpret_cast<const char*>(view.text), size_t(view.rec.txtLen)));
  }
  return n;
}

}  // namespace

TEST(TimedLyricsCorpus, WordsAreShownAsTimedLinesWithoutMarksOrControls) {
  const fs::path corpus = VYR_CORPUS_DIR;
  ASSERT_TRUE(fs::is_directory(corpus)) << "no corpus at " << corpus << " (set VYR_CORPUS_DIR)";
  int songs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SongLoadResult loaded;
    try {
      loaded = LoadSongFromFile(entry.path().c_str());
    } catch (const VyrError&) {
      continue;
    }
    if (!loaded.song || !loaded.song->mKarVirtualTrack || loaded.song->mKarVirtualTrack->mNEvents == 0) continue;
    const int64_t sung = SungLetters(*loaded.song);
    if (sung == 0) continue;
    SCOPED_TRACE(entry.path().string());
    ++songs;
    MemoryFile out;
    try {
      if (const std::string refused = PrintTimedLyrics(entry.path().c_str(), out.File()); !refused.empty()) {
        ADD_FAILURE() << refused;
        continue;
      }
    } catch (const VyrError& e) {
      ADD_FAILURE() << "error " << e.what();
      continue;
    }
    const std::string text = out.Text();
    int64_t shown = 0;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
      const std::string line = text.substr(begin, end - begin);
      for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        const bool c1 = b == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0;
        EXPECT_FALSE(b < 0x20 || b == 0x7F || c1) << "a control character in: " << line;
      }
      const size_t stamp = line.find("] ");
      if (line.empty() || line[0] != '[' || stamp == std::string::npos) continue;  // a title
      const std::string words = line.substr(stamp + 2);
      EXPECT_TRUE(words.empty() || (words[0] != '\\' && words[0] != '/')) << line;
      shown += Letters(words);
    }
    EXPECT_GE(shown * 2, sung) << shown << " of " << sung << " sung letters shown";
  }
  EXPECT_GT(songs, 100);
}
