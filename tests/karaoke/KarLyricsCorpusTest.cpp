#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "karaoke/KarLyrics.h"
#include "platform/VyrError.h"
#include "song/KarTrackBuilder.h"
#include "song/SongLoader.h"

namespace fs = std::filesystem;

namespace {

// What the syllable of a karaoke event must read in the lyrics text: its text
// without a leading paragraph mark, line feeds as carriage returns.
std::string Expected(const MEvent& e, const KaraokePrmRec& rec) {
  std::string s(reinterpret_cast<const char*>(e.DataPtr()) + 10, size_t(rec.txtLen));
  if (!s.empty() && s[0] == '\\') s.erase(0, 1);
  for (char& c : s)
    if (c == '\n') c = '\r';
  return s;
}

}  // namespace

// Every karaoke record of every real file points at its own syllable in the
// lyrics text: the text and the karaoke track follow the same rules.
TEST(KarLyricsCorpus, RecordsPointAtTheirSyllables) {
  const fs::path corpus = VYR_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "corpus not found at " << corpus;
  int songsWithLyrics = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".mid" && ext != ".kar" && ext != ".MID" && ext != ".KAR"))
      continue;
    SongLoadResult r;
    try {
      r = LoadSongFromFile(entry.path().c_str());
    } catch (const VyrError&) {
      continue;  // the reader refuses the file: nothing to show
    }
    UHandle text;
    KarTitles titles;
    if (!LoadLyricsText(r.song.get(), &text, &titles)) continue;
    const IndTrack* kar = r.song->mKarVirtualTrack;
    if (!kar || kar->mNEvents == 0) continue;
    ++songsWithLyrics;
    const std::string lyrics(reinterpret_cast<const char*>(*text.mMacH), size_t(text.mLength));
    for (int32_t i = 0; i < kar->mNEvents; ++i) {
      const MEvent& e = *kar->GetEvent(i);
      const KaraokePrmRec rec = KaraokePrmRecFromBytes(e.DataPtr() + 2);
      const std::string syllable = Expected(e, rec);
      const int32_t at = rec.prgrNum + rec.relPosLeft;
      ASSERT_GE(at, 0) << entry.path();
      ASSERT_LE(at + int32_t(syllable.size()), text.mLength) << entry.path() << " event " << i;
      EXPECT_EQ(lyrics.substr(size_t(at), syllable.size()), syllable) << entry.path() << " event " << i;
      EXPECT_EQ(rec.relPosRight - rec.relPosLeft + 1, int32_t(syllable.size()));
    }
  }
  EXPECT_GT(songsWithLyrics, 0);
  std::printf("songs with lyrics checked: %d\n", songsWithLyrics);
}
