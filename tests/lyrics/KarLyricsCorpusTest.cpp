#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lyrics/KarLyrics.h"
#include "lyrics/KarTextEvent.h"
#include "platform/VyrError.h"
#include "song/KaraokeRecord.h"
#include "songload/SongLoader.h"
#include "song/TrackCursor.h"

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

// A song that carries sung words: at least 20 Lyric events, or at least 8
// text events that begin with a karaoke mark, over all its tracks.
bool HasSungWords(const IndSong& song) {
  int32_t lyrics = 0, marked = 0;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (track == song.mKarVirtualTrack) continue;
    for (int32_t i = 0; i < track->mNEvents; ++i) {
      unsigned char type;
      const unsigned char* text;
      int16_t n;
      if (!GetKarTextEvent(track->GetEvent(i), &type, &text, &n)) continue;
      if (type == 0x05) ++lyrics;
      if (type == 0x01 && n >= 1 && (text[0] == '\\' || text[0] == '/')) ++marked;
    }
  }
  return lyrics >= 20 || marked >= 8;
}

}  // namespace

// Every karaoke record of every real file points at its own syllable in the
// lyrics text: the text and the karaoke track follow the same rules. Every
// file that carries sung words has records.
TEST(KarLyricsCorpus, RecordsPointAtTheirSyllables) {
  const fs::path corpus = VYR_CORPUS_DIR;
  ASSERT_TRUE(fs::is_directory(corpus)) << "no corpus at " << corpus << " (set VYR_CORPUS_DIR)";
  int songsWithLyrics = 0;
  int songsWithSungWords = 0;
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
    const bool loaded = LoadLyricsText(r.song.get(), &text, &titles);
    const IndTrack* kar = r.song->mKarVirtualTrack;
    const bool sung = HasSungWords(*r.song);
    songsWithSungWords += sung;
    EXPECT_TRUE(!sung || (loaded && kar && kar->mNEvents > 0)) << entry.path() << ": sung words, no records";
    if (!loaded || !kar || kar->mNEvents == 0) continue;
    ++songsWithLyrics;
    const std::string lyrics(reinterpret_cast<const char*>(*text.mMacH), size_t(text.mLength));
    for (TrackCursor c(*kar); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      const KaraokePrmRec rec = KaraokePrmRecFromBytes(e.DataPtr() + 2);
      const std::string syllable = Expected(e, rec);
      const int32_t at = rec.prgrNum + rec.relPosLeft;
      ASSERT_GE(at, 0) << entry.path();
      ASSERT_LE(at + int32_t(syllable.size()), text.mLength) << entry.path() << " event " << c.Index();
      EXPECT_EQ(lyrics.substr(size_t(at), syllable.size()), syllable) << entry.path() << " event " << c.Index();
      EXPECT_EQ(rec.relPosRight - rec.relPosLeft + 1, int32_t(syllable.size()));
    }
  }
  EXPECT_GT(songsWithSungWords, 0);
  EXPECT_GE(songsWithLyrics, songsWithSungWords);
  std::printf("songs with lyrics checked: %d, with sung words: %d\n", songsWithLyrics, songsWithSungWords);
}
