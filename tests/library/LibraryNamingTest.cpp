// The title and artist a song is listed under, from the texts of its file.
#include <gtest/gtest.h>

#include "library/SongLanguage.h"
#include "library/SongNaming.h"

namespace {

TEST(SongNaming, TitleAndArtistFromWhatTheFileSays) {
  struct Case {
    SongNameSources sources;
    const char* title;
    const char* artist;
  } cases[] = {
      // '.kar' titles: the first with a letter, then the artist; the sequencer's credit is none.
      {{{"", "-- 1 --", "Yesterday", "Sequenced by Joe", "The Beatles"}, "Track 1", {}, "y.kar"}, "Yesterday", "The Beatles"},
      {{{"Let It Be", "by The Beatles"}, "", {}, "x.kar"}, "Let It Be", "The Beatles"},
      // "X by Y" in one line.
      {{{"Imagine by John Lennon"}, "", {}, "x.kar"}, "Imagine", "John Lennon"},
      // A meaningful track-0 name, the copyright holder as the artist.
      {{{}, "Hotel California", {"(c) 1976 Eagles"}, "hc.mid"}, "Hotel California", "Eagles"},
      {{{}, "Copyright 1990 by", {"Copyright \xC2\xA9 1990"}, "a.mid"}, "a", ""},
      // Track names that say nothing fall back to the file name.
      {{{}, "Untitled", {}, "Queen - Bohemian_Rhapsody.mid"}, "Bohemian Rhapsody", "Queen"},
      {{{}, "Acoustic Grand Piano", {}, "my_song_www.midisite.com.kar"}, "my song", ""},
      {{{}, "Track 12", {}, "Sunny.mid"}, "Sunny", ""},
      {{{}, "Control track", {"Copyright 2006 von Bernd Kr\xC3\xBCger"}, "Suite.mid"}, "Suite", "Bernd Kr\xC3\xBCger"},
      {{{}, "Untitled Song", {}, "b.mid"}, "b", ""},
      // Site names out of a title.
      {{{"Hello (www.karaoke.ru)"}, "", {}, "h.kar"}, "Hello", ""},
      {{{}, "", {}, "noext"}, "noext", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sources.fileName);
    const SongName name = NameSong(c.sources);
    EXPECT_EQ(name.title, c.title);
    EXPECT_EQ(name.artist, c.artist);
  }
}

TEST(SongNaming, CleanedNameDropsUnderscoresSitesAndEdges) {
  EXPECT_EQ(CleanedName("__Blue_Moon__"), "Blue Moon");
  EXPECT_EQ(CleanedName("Song - www.midi.net"), "Song");
  EXPECT_EQ(CleanedName("http://x.org Song\x01"), "Song");
  EXPECT_EQ(CleanedName("Mr. Jones"), "Mr. Jones");
}

TEST(SongLanguage, FromTagThenScriptThenCommonWords) {
  struct Case {
    const char* tag;
    const char* words;
    const char* language;
  } cases[] = {
      {"ENGL", "\xD0\xBA\xD0\xB0", "en"},  // the tag holds over the script
      {"RUS", "", "ru"},
      {"", "\xD0\x9A\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0", "ru"},
      {"", "\xD1\x97\xD0\xB6\xD0\xB0\xD0\xBA", "uk"},                    // ї
      {"", "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89 \xE6\xA1\x9C", "ja"},  // kana and kanji
      {"", "the sun and the moon", "en"},
      {"", "ich liebe dich und du nicht", "de"},
      {"", "la la la", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SongLanguage(c.tag, c.words), c.language) << c.words;
}

}  // namespace
