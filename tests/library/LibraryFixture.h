#pragma once
// A tiny library of songs made with the project's writer in a folder of the
// test's own, and the database beside it: Cyrillic, Latin with accents, no
// titles, only a file name, words only in the file name, and files that are no
// songs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "library/LibraryDb.h"
#include "library/LibraryScanner.h"
#include "support/PrivateDir.h"
#include "support/SmfBytes.h"

namespace fixture {

inline void WriteFile(const std::string& path, const smf::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

/// A '.kar' song as Soft Karaoke writes it: the file's mark on track 1, the
/// information lines, titles and syllables on track 2, a piano on channel 1
/// and drums on channel 10; four seconds long at the default tempo.
inline smf::Bytes Karaoke(const std::vector<std::string>& infoLines, const std::vector<std::string>& syllables,
                          const std::string& trackName = "") {
  smf::Track conductor;
  if (!trackName.empty()) conductor.Text(0, 3, trackName);
  conductor.Tempo(0, 500000).End();
  smf::Track mark;
  mark.Text(0, 1, "@KMIDI KARAOKE FILE").End();
  smf::Track words;
  words.Text(0, 3, "Words");
  for (const std::string& line : infoLines) words.Text(0, 1, line);
  for (const std::string& s : syllables) words.Text(24, 1, s);
  words.End();
  smf::Track music;
  music.Program(0, 0, 0).NoteOn(0, 0, 60, 100).Program(0, 9, 0).NoteOn(0, 9, 36, 100);
  music.NoteOff(96 * 8, 0, 60).NoteOff(0, 9, 36).End();
  return smf::File(1, 96).Add(conductor).Add(mark).Add(words).Add(music).ToBytes();
}

/// A format-0 song with Lyric events (no '.kar' lines) and an optional track name.
inline smf::Bytes WithLyrics(const std::string& trackName, const std::vector<std::string>& lyrics) {
  smf::Track t;
  if (!trackName.empty()) t.Text(0, 3, trackName);
  t.Program(0, 0, 24).NoteOn(0, 0, 60, 100);
  for (const std::string& s : lyrics) t.Lyric(48, s);
  t.NoteOff(96, 0, 60).End();
  return smf::File(0, 96).Add(t).ToBytes();
}

/// Music only: no names, no words.
inline smf::Bytes Plain() {
  smf::Track t;
  t.Program(0, 0, 40).NoteOn(0, 0, 60, 100).NoteOff(96 * 4, 0, 60).End();
  return smf::File(0, 96).Add(t).ToBytes();
}

/// The songs of the fixture library, by the file name each is written under.
inline void WriteSongs(const std::string& dir) {
  mkdir((dir + "/russian").c_str(), 0700);
  // Cyrillic in UTF-8: "КАЛИНКА" by "Народная".
  WriteFile(dir + "/russian/kalinka_folk.kar",
            Karaoke({"@LRUS", "@T\xD0\x9A\xD0\x90\xD0\x9B\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90",
                     "@T\xD0\x9D\xD0\xB0\xD1\x80\xD0\xBE\xD0\xB4\xD0\xBD\xD0\xB0\xD1\x8F"},
                    {"/\xD0\x9A\xD0\xB0", "\xD0\xBB\xD0\xB8\xD0\xBD", "\xD0\xBA\xD0\xB0 ",
                     "\xD0\xBC\xD0\xBE\xD1\x8F"}));
  // Latin with accents, in Windows-1252: "Café de París" by "José González".
  WriteFile(dir + "/cafe.kar", Karaoke({"@TCaf\xE9 de Par\xEDs", "@TJos\xE9 Gonz\xE1lez"},
                                       {"/Bon", "jour ", "mon ", "a", "mi ", "sous ", "le ", "ciel"}));
  // No titles: a track name that says nothing, words in English.
  WriteFile(dir + "/sunny_afternoon.mid",
            WithLyrics("Untitled", {"The ", "moon ", "and ", "the ", "stars ", "are ", "my ", "love\r"}));
  // Only a file name: "Artist - Title".
  WriteFile(dir + "/Queen - Bohemian_Rhapsody.mid", Plain());
  // The title names the moon too, and so does another file's name only.
  WriteFile(dir + "/river.kar", Karaoke({"@TMoon River", "@THenry Mancini"}, {"/Wi", "der ", "than ", "a ", "mile"}));
  WriteFile(dir + "/moon_tape.mid", WithLyrics("Harbour Lights", {"Sail ", "away ", "tonight"}));
  // No songs.
  WriteFile(dir + "/notes.txt", std::string("a list of songs to learn\n"));
  mkfifo((dir + "/pipe.mid").c_str(), 0600);
  symlink("loop.mid", (dir + "/loop.mid").c_str());
}

/// A folder of the test's own with XDG_DATA_HOME pointing inside it.
struct Place {
  std::string root = NewPrivateSubdir();
  std::string songs = root + "/songs";
  std::string dbPath = root + "/data/vyrplayer/library.db";
  Place() {
    mkdir(songs.c_str(), 0700);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  }
};

inline std::unique_ptr<LibraryDb> OpenDb(const std::string& path) {
  LibraryDb::Opened opened = LibraryDb::Open(path);
  EXPECT_TRUE(opened.db) << opened.notice;
  return std::move(opened.db);
}

/// Scans folder (added first) on this thread.
inline ScanCounts Scan(LibraryDb& db, const std::string& folder) {
  db.AddFolder(folder);
  std::atomic<bool> cancel{false};
  ScanCounts counts;
  std::mutex lock;
  ScanFolders(db, {folder}, cancel, &counts, &lock);
  return counts;
}

}  // namespace fixture
