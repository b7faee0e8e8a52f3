// The library's database over the fixture songs: what a scan stores, search
// by each field with case and accents folded, ranking, filters, rescans, and
// a database that is damaged, newer or locked.
#include <fcntl.h>
#include <sys/wait.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "library/LibraryPaths.h"
#include "tests/library/LibraryFixture.h"

namespace {

using fixture::OpenDb;
using fixture::Place;
using fixture::Scan;

// Keeps the songs in the order given, so a comparison with a list of titles checks ranking and
// count as well as the names.
std::vector<std::string> Titles(const std::vector<LibrarySong>& songs) {
  std::vector<std::string> titles;
  for (const LibrarySong& s : songs) titles.push_back(s.title);
  return titles;
}

SearchFilter WordsOnly() {
  SearchFilter f;
  f.wordsOnly = true;
  return f;
}

// Sets the language alone and leaves wordsOnly at its default, so a test narrows by one condition
// at a time.
SearchFilter InLanguage(const std::string& language) {
  SearchFilter f;
  f.language = language;
  return f;
}

// Every test starts from its own place with the fixture songs written and scanned once. If the
// database does not open, the fatal assertion ends SetUp before the pointer is used, and the test
// body is not run.
class LibraryScan : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::WriteSongs(place.songs);
    db = OpenDb(place.dbPath);
    ASSERT_TRUE(db);
    first = Scan(*db, place.songs);
  }
  // Declared before db so that it is destroyed after it: members go in reverse order, and the
  // database is closed while its place still exists.
  Place place;
  std::unique_ptr<LibraryDb> db;
  ScanCounts first;
};

// The three reasons add up to the skipped total, 1 + 1 + 1 = 3, so nothing was left out for a
// fourth reason. A reason that never occurred would read as 0 here, not fail the lookup.
TEST_F(LibraryScan, CountsSongsAndSkipsWhatIsNoSong) {
  EXPECT_EQ(first.read, 6);
  EXPECT_EQ(first.withWords, 5);
  EXPECT_EQ(first.skipped, 3);
  EXPECT_EQ(first.skippedFor["not a MIDI file"], 1);
  EXPECT_EQ(first.skippedFor["named pipe"], 1);
  EXPECT_EQ(first.skippedFor["symbolic-link loop"], 1);
  EXPECT_EQ(db->SongCount(), 6);
  EXPECT_EQ(db->SongsWithWords(), 5);
}

TEST_F(LibraryScan, StoresTitleArtistLengthLanguageAndWords) {
  struct Case {
    const char* query;
    const char* title;
    const char* artist;
    const char* language;
    bool words;
  } cases[] = {
      {"kalinka", "\xD0\x9A\xD0\x90\xD0\x9B\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90",
       "\xD0\x9D\xD0\xB0\xD1\x80\xD0\xBE\xD0\xB4\xD0\xBD\xD0\xB0\xD1\x8F", "ru", true},
      {"bonjour", "Caf\xC3\xA9 de Par\xC3\xADs", "Jos\xC3\xA9 Gonz\xC3\xA1lez", "fr", true},
      {"sunny", "sunny afternoon", "", "en", true},
      {"bohemian", "Bohemian Rhapsody", "Queen", "", false},
      {"wider", "Moon River", "Henry Mancini", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const std::vector<LibrarySong> found = db->Find(c.query);
    // Fatal, because the lines below index the first result; it ends the whole test, so the cases
    // after a failing one are not tried.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, c.title);
    EXPECT_EQ(found[0].artist, c.artist);
    EXPECT_EQ(found[0].language, c.language);
    // Only whether there are words is compared, not how many.
    EXPECT_EQ(found[0].wordCount > 0, c.words);
    EXPECT_FALSE(found[0].missing);
  }
  const LibrarySong cafe = db->Find("cafe")[0];
  EXPECT_EQ(cafe.lengthMs, 4000);
  EXPECT_EQ(cafe.path, place.songs + "/cafe.kar");
}

// Each query must find exactly one song, so a match too many fails like a match too few. The
// literal for "cíel" is split in two because the "e" after the escape is a hex digit and would be
// read as part of it.
TEST_F(LibraryScan, FindsByEachFieldWithCaseAndAccentsFolded) {
  struct Case {
    const char* query;
    const char* title;
  } cases[] = {
      {"\xD0\xBA\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0", "\xD0\x9A\xD0\x90\xD0\x9B\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90"},  // калинка: title
      {"\xD0\xBD\xD0\xB0\xD1\x80", "\xD0\x9A\xD0\x90\xD0\x9B\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90"},  // нар: artist prefix
      {"\xD0\x9C\xD0\x9E\xD0\xAF", "\xD0\x9A\xD0\x90\xD0\x9B\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90"},  // МОЯ: words
      {"folk", "\xD0\x9A\xD0\x90\xD0\x9B\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90"},                      // file name
      {"CAFE", "Caf\xC3\xA9 de Par\xC3\xADs"},
      {"par\xC3\xAD", "Caf\xC3\xA9 de Par\xC3\xADs"},          // "parí"
      {"gonzalez jose", "Caf\xC3\xA9 de Par\xC3\xADs"},        // artist, any order
      {"ciel", "Caf\xC3\xA9 de Par\xC3\xADs"},                 // words
      {"c\xC3\xAD" "el", "Caf\xC3\xA9 de Par\xC3\xADs"},          // "cíel" finds "ciel"
      {"rhap que", "Bohemian Rhapsody"},
      {"stars love", "sunny afternoon"},
      {"harb", "Harbour Lights"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Words of one query may match in different fields: "rhap" is in the title "Bohemian Rhapsody"
    // and "que" in its artist, "Queen".
    EXPECT_EQ(Titles(db->Find(c.query)), std::vector<std::string>{c.title});
  }
  // A one-letter word matches that word only, accents folded: "Á" finds the "a" sung.
  EXPECT_EQ(Titles(db->Find("\xC3\x81 mile")), std::vector<std::string>{"Moon River"});
  EXPECT_TRUE(db->Find("zzz").empty());
  // Separators alone hold no word to look for, and that finds nothing rather than every song.
  EXPECT_TRUE(db->Find("  ,; ").empty());
  // A single letter is a whole word, not a prefix.
  EXPECT_TRUE(db->Find("b").empty());
  // What the user types is text, never FTS5's syntax.
  EXPECT_EQ(Titles(db->Find("\"moon\" river*")), std::vector<std::string>{"Moon River"});
  // Taken as an operator, OR would find both Moon River and the café song; taken as a word, it is
  // one more term that the same song must match, and none does.
  EXPECT_TRUE(db->Find("moon OR cafe").empty());
}

// Of the three songs only the first has the word in its title. The lists are compared in order, so
// the right songs in another order fail.
TEST_F(LibraryScan, RanksTitleThenWordsThenFileName) {
  EXPECT_EQ(Titles(db->Find("moon")), (std::vector<std::string>{"Moon River", "sunny afternoon", "Harbour Lights"}));
}

TEST_F(LibraryScan, FiltersWordsOnlyAndLanguage) {
  EXPECT_EQ(db->Find("bohemian", WordsOnly()).size(), 0u);
  // The same word finds three songs without a filter, so the language is what narrows it to one.
  EXPECT_EQ(db->Find("moon", InLanguage("en")).size(), 1u);
  const std::vector<std::string> languages = db->Languages();
  EXPECT_NE(std::find(languages.begin(), languages.end(), "ru"), languages.end());
  // The pick is random, so one good answer proves little: with even picks among six songs, five of
  // them with words, an ignored filter would pass once in 5 of 6 tries, but twenty times in a row
  // in only about 3 of 100.
  for (int i = 0; i < 20; ++i) {
    const std::optional<LibrarySong> random = db->RandomSong(WordsOnly());
    ASSERT_TRUE(random);
    EXPECT_GT(random->wordCount, 0);
  }
  // When no song passes the filter the result is empty, not a song from outside it.
  EXPECT_FALSE(db->RandomSong(InLanguage("xx")));
}

// One file is rewritten, one removed and one added. From six songs that makes 2 read, 4 unchanged
// and 1 removed, and the count is again 6 - 1 + 1 = 6.
TEST_F(LibraryScan, RescanReadsOnlyWhatChangedAndDropsWhatLeft) {
  const ScanCounts unchanged = Scan(*db, place.songs);
  EXPECT_EQ(unchanged.read, 0);
  EXPECT_EQ(unchanged.unchanged, 6);

  fixture::WriteFile(place.songs + "/river.kar", fixture::Karaoke({"@TBlue Moon"}, {"/Blue ", "moon"}));
  // The first entry leaves the access time alone, the second sets the modification time far from
  // the present. Without it the rewrite could fall within the same clock tick as the first write
  // and carry the same time.
  struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  utimensat(AT_FDCWD, (place.songs + "/river.kar").c_str(), later, 0);
  std::filesystem::remove(place.songs + "/Queen - Bohemian_Rhapsody.mid");
  mkdir((place.songs + "/new").c_str(), 0700);
  fixture::WriteFile(place.songs + "/new/Abba - Waterloo.mid", fixture::Plain());

  const ScanCounts second = Scan(*db, place.songs);
  EXPECT_EQ(second.read, 2);
  EXPECT_EQ(second.unchanged, 4);
  EXPECT_EQ(second.removed, 1);
  EXPECT_EQ(db->SongCount(), 6);
  EXPECT_EQ(Titles(db->Find("blue")), std::vector<std::string>{"Blue Moon"});
  // "wider" found this file before it was rewritten, so its old words must have left the search
  // index too.
  EXPECT_TRUE(db->Find("wider").empty());
  EXPECT_TRUE(db->Find("bohemian").empty());
  // at(0) throws when nothing was found, which fails the test instead of reading past the end of
  // an empty list.
  EXPECT_EQ(db->Find("waterloo").at(0).artist, "Abba");
}

// Renaming the folder stands for a drive that is not mounted: the path is gone though nobody
// removed the songs. They stay stored and are marked missing until a scan finds the folder again.
TEST_F(LibraryScan, MissingFolderKeepsItsSongsUntilItIsBack) {
  const std::string away = place.root + "/unmounted";
  ASSERT_EQ(rename(place.songs.c_str(), away.c_str()), 0);
  const ScanCounts gone = Scan(*db, place.songs);
  EXPECT_EQ(gone.missingFolders, std::vector<std::string>{place.songs});
  EXPECT_EQ(db->SongCount(), 6);
  EXPECT_TRUE(db->Find("cafe").at(0).missing);

  ASSERT_EQ(rename(away.c_str(), place.songs.c_str()), 0);
  const ScanCounts back = Scan(*db, place.songs);
  // The rename back leaves the files' sizes and modification times as they were, so no song has to
  // be read again.
  EXPECT_EQ(back.read, 0);
  EXPECT_FALSE(db->Find("cafe").at(0).missing);

  // Taking the folder out of the library is what drops its songs, unlike the folder being absent.
  EXPECT_TRUE(db->RemoveFolder(place.songs));
  EXPECT_EQ(db->SongCount(), 0);
  EXPECT_TRUE(db->Folders().empty());
}

/// The folders without permission a scan of folder counts, run as a user
/// whom permissions bind: as root, in a child process that becomes nobody.
int64_t UnreadableFoldersCounted(const Place& place, std::unique_ptr<LibraryDb>* db) {
  if (geteuid() != 0) return Scan(**db, place.songs).skippedFor["folder without permission"];
  db->reset();  // the child makes the journal files, as nobody
  // Opens everything under the root, the database's folder included, to the other user, who must
  // also write there. "russian" keeps the mode the test gave it, and symbolic links are passed
  // over because chmod follows them and one of the fixture's is a loop.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(place.root))
    if (!entry.is_symlink() && entry.path().filename() != "russian") chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
  // The iterator visits what is inside the root, not the root itself.
  chmod(place.root.c_str(), 0777);
  // Others may pass through this folder to a path they know, but not list it.
  chmod(PrivateDir().c_str(), 0711);
  // The connection was closed above, before the fork: an SQLite connection must not be carried
  // into a child process.
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first, since after setuid the process no longer has the right to change it.
    // Codes 100 and 101 mark a failed setup; the caller expects 1, so either shows up as a wrong
    // count.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
    if (!opened.db || opened.db->ReadOnly()) _exit(101);
    // The count travels as the exit status, which holds 0 to 255 only. _exit skips the exit
    // handlers and buffers inherited from the test program, which would otherwise run or be
    // written a second time.
    _exit(static_cast<int>(Scan(*opened.db, place.songs).skippedFor["folder without permission"]));
  }
  int status = 0;
  // Waits for the child to end, which releases its files and locks, before the database is opened
  // again for the caller.
  waitpid(child, &status, 0);
  *db = OpenDb(place.dbPath);
  // A child killed by a signal gives -1, which no count can be.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LibraryScan, UnreadableSubfolderIsCountedAndItsSongsKept) {
  chmod((place.songs + "/russian").c_str(), 0);
  const int64_t counted = UnreadableFoldersCounted(place, &db);
  // The mode is restored before the checks, so that a check ending the test early cannot leave a
  // folder closed to its owner.
  chmod((place.songs + "/russian").c_str(), 0700);
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(db->SongCount(), 6);
  // Only the songs beneath the closed folder are marked missing; one elsewhere in the same library
  // is not.
  EXPECT_TRUE(db->Find("folk").at(0).missing);
  EXPECT_FALSE(db->Find("cafe").at(0).missing);
}

// The path must come back byte for byte, or the file could not be opened by it, while the artist
// and title taken from the two sides of the dash are shown as UTF-8. The search for "ole" works on
// the decoded title.
TEST(LibraryNames, NonUtf8FileNameIsStoredAsBytesAndShownDecoded) {
  Place place;
  const std::string path = place.songs + "/Caf\xE9 - Ol\xE9.mid";  // Windows-1252 bytes
  fixture::WriteFile(path, fixture::Plain());
  auto db = OpenDb(place.dbPath);
  EXPECT_EQ(Scan(*db, place.songs).read, 1);
  const std::vector<LibrarySong> found = db->Find("ole");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, path);
  EXPECT_EQ(found[0].title, "Ol\xC3\xA9");
  EXPECT_EQ(found[0].artist, "Caf\xC3\xA9");
}

TEST(LibraryOpen, LivesUnderXdgDataHome) {
  Place place;
  EXPECT_EQ(DefaultLibraryPath(), place.dbPath);
  // The XDG specification has relative paths ignored, so the default under the home folder is used
  // instead.
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(DefaultLibraryPath(), std::string(getenv("HOME")) + "/.local/share/vyrplayer/library.db");
}

// The folder stored at the start is a trace to look for: the rebuilt database must not list it,
// and must accept it anew. The inner block closes the first connection before its file is
// overwritten.
TEST(LibraryOpen, DamagedDatabaseIsMovedAsideAndRebuilt) {
  Place place;
  {
    auto db = OpenDb(place.dbPath);
    db->AddFolder(place.songs);
  }
  // A write-ahead log left beside the file could bring the old pages back over the damage.
  // Removing a file that is not there is no error.
  std::filesystem::remove(place.dbPath + "-wal");
  std::filesystem::remove(place.dbPath + "-shm");
  // A file without SQLite's header is no database to it. The size is checked again on the copy
  // moved aside.
  fixture::WriteFile(place.dbPath, std::string(8192, '\x5A'));
  LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
  ASSERT_TRUE(opened.db);
  EXPECT_NE(opened.notice.find("damaged"), std::string::npos) << opened.notice;
  EXPECT_TRUE(opened.db->Folders().empty());
  EXPECT_TRUE(opened.db->AddFolder(place.songs));
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(place.root + "/data/vyrplayer"))
    if (entry.path().filename().string().starts_with("library.db.damaged-")) {
      ++aside;
      EXPECT_EQ(entry.file_size(), 8192u);  // kept as it was
    }
  EXPECT_EQ(aside, 1);
}

TEST(LibraryOpen, NewerVersionIsLeftAlone) {
  Place place;
  // Creates a complete database and closes it at once, so the version number is the only thing out
  // of the ordinary.
  OpenDb(place.dbPath).reset();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(place.dbPath.c_str(), &raw), SQLITE_OK);
  sqlite3_exec(raw, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
  EXPECT_FALSE(opened.db);
  EXPECT_NE(opened.notice.find("newer version"), std::string::npos) << opened.notice;
  // The file is read again directly, to show that the refused opening did not write its own
  // version number over the 99.
  ASSERT_EQ(sqlite3_open(place.dbPath.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 99);
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

TEST(LibraryOpen, LockedDatabaseOpensReadOnlyAndStillFinds) {
  Place place;
  fixture::WriteSongs(place.songs);
  // The temporary database is closed at the end of this statement, so the songs are stored and no
  // connection is left when the lock is taken.
  Scan(*OpenDb(place.dbPath), place.songs);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(place.dbPath.c_str(), &other), SQLITE_OK);
  // With a write-ahead log this shuts out other writers but not readers, which is why the library
  // can still be opened for reading.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
  ASSERT_TRUE(opened.db) << opened.notice;
  EXPECT_TRUE(opened.db->ReadOnly());
  EXPECT_NE(opened.notice.find("read-only"), std::string::npos);
  EXPECT_FALSE(opened.db->AddFolder(place.root));
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Searched through the connection opened while the lock was held, after the lock is gone.
  EXPECT_EQ(opened.db->Find("cafe").size(), 1u);
}

TEST(LibraryMemory, RemembersEncodingKeyAndTempoPerPath) {
  Place place;
  auto db = OpenDb(place.dbPath);
  // The byte FF occurs in no UTF-8 text, so the path has to be kept and matched as plain bytes.
  const std::string path = "/songs/\xFF odd.kar";
  EXPECT_EQ(db->Memory(path).encoding, "");
  EXPECT_FALSE(db->Memory(path).key);
  db->RememberEncoding(path, "WINDOWS-1251");
  db->RememberKeyAndTempo(path, -2, 90);
  db->RememberKeyAndTempo("/songs/other.kar", 3, 110);
  const SongMemory memory = db->Memory(path);
  EXPECT_EQ(memory.encoding, "WINDOWS-1251");
  // Comparing an optional with a number also demands that it is set: an empty one equals no
  // number.
  EXPECT_EQ(memory.key, -2);
  EXPECT_EQ(memory.tempo, 90);
  // An empty name takes back the remembered encoding and leaves the key and tempo beside it.
  db->RememberEncoding(path, "");
  EXPECT_EQ(db->Memory(path).encoding, "");
  EXPECT_EQ(db->Memory(path).key, -2);
}

TEST(LibraryMemory, KeepsLoudnessForTheFileAsItWasMeasured) {
  Place place;
  auto db = OpenDb(place.dbPath);
  const std::string path = "/songs/\xFF odd.kar";
  EXPECT_FALSE(db->Loudness(path, 100, 7, "ab"));
  db->RememberLoudness(path, 100, 7, "ab", -21.5);
  // Negative infinity is a measured result and must come back as such, distinct from the empty
  // answer for a file never measured.
  db->RememberLoudness("/songs/silent.mid", 10, 1, "cd", -std::numeric_limits<double>::infinity());
  EXPECT_EQ(db->Loudness(path, 100, 7, "ab"), -21.5);
  EXPECT_EQ(db->Loudness("/songs/silent.mid", 10, 1, "cd"), -std::numeric_limits<double>::infinity());
  // Another size, time or content: measured again.
  EXPECT_FALSE(db->Loudness(path, 101, 7, "ab"));
  EXPECT_FALSE(db->Loudness(path, 100, 8, "ab"));
  EXPECT_FALSE(db->Loudness(path, 100, 7, "ac"));
  // A path has one measurement: the new one replaces that for the older time and content.
  db->RememberLoudness(path, 100, 8, "ac", -9);
  EXPECT_EQ(db->Loudness(path, 100, 8, "ac"), -9);
  EXPECT_FALSE(db->Loudness(path, 100, 7, "ab")) << "the older measurement was kept";
}

TEST(LibraryOpen, AVersion1LibraryGainsTheLoudnessTableAndKeepsItsMemory) {
  Place place;
  OpenDb(place.dbPath)->RememberKeyAndTempo("/songs/a.kar", 2, 95);
  // As the first version left it: no loudness table, no guide.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(place.dbPath.c_str(), &raw), SQLITE_OK);
  // Turns a current database back into the old layout by removing what was added since, then sets
  // the version number that the next opening goes by.
  ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE singer_history; DROP TABLE song_loudness; ALTER TABLE song_memory DROP COLUMN guide; "
                         "PRAGMA user_version=1",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
  ASSERT_TRUE(opened.db) << opened.notice;
  // An upgrade that succeeds says nothing to the user.
  EXPECT_EQ(opened.notice, "");
  EXPECT_EQ(opened.db->Memory("/songs/a.kar").tempo, 95);
  opened.db->RememberLoudness("/songs/a.kar", 1, 2, "ff", -17);
  EXPECT_EQ(opened.db->Loudness("/songs/a.kar", 1, 2, "ff"), -17);
  opened.db.reset();
  // Opened a second time, to show that the added table and its row were stored in the file.
  EXPECT_EQ(LibraryDb::Open(place.dbPath).db->Loudness("/songs/a.kar", 1, 2, "ff"), -17);
}

TEST(LibraryMemory, TheGuideIsRememberedPerPathBesideTheRest) {
  Place place;
  auto db = OpenDb(place.dbPath);
  const std::string path = "/songs/guide.kar";
  // The guide has three states: unset, off and on. This checks for unset, while comparing with
  // false further down demands that it was set to off.
  EXPECT_FALSE(db->Memory(path).guide) << "never switched";
  db->RememberKeyAndTempo(path, 1, 100);
  db->RememberGuide(path, false);
  db->RememberGuide("/songs/other.kar", true);
  EXPECT_EQ(db->Memory(path).guide, false);
  EXPECT_EQ(db->Memory(path).key, 1) << "the guide leaves the key as it was";
  EXPECT_EQ(db->Memory("/songs/other.kar").guide, true);
  db->RememberGuide(path, true);
  EXPECT_EQ(db->Memory(path).guide, true);
}

// Beyond keeping the old row, the added column must be usable on it, and the file must end up with
// the current version number, or the upgrade would be tried again at the next opening.
TEST(LibraryOpen, AVersionOneDatabaseGainsTheGuideAndKeepsItsMemory) {
  Place place;
  const std::string path = "/songs/old.kar";
  {
    auto db = OpenDb(place.dbPath);
    db->RememberEncoding(path, "KOI8-R");
    db->RememberKeyAndTempo(path, -3, 90);
  }
  // As version 1 left it: no guide column, no loudness table.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(place.dbPath.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE singer_history; ALTER TABLE song_memory DROP COLUMN guide; DROP TABLE song_loudness; "
                         "PRAGMA user_version=1",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  auto db = OpenDb(place.dbPath);
  const SongMemory memory = db->Memory(path);
  EXPECT_EQ(memory.encoding, "KOI8-R");
  EXPECT_EQ(memory.key, -3);
  EXPECT_EQ(memory.tempo, 90);
  EXPECT_FALSE(memory.guide);
  db->RememberGuide(path, false);
  EXPECT_EQ(db->Memory(path).guide, false);
  // Closed first, so that the plain SQLite connection reads what the library left in the file.
  db.reset();
  ASSERT_EQ(sqlite3_open(place.dbPath.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Compared with the constant, so the test still holds when a later schema raises the number.
  EXPECT_EQ(sqlite3_column_int(st, 0), LibraryDb::kSchemaVersion);
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

TEST(LibraryHistory, KeepsWhatEachSingerSangWithTheLatestKeyAndTempo) {
  Place place;
  auto db = OpenDb(place.dbPath);
  const std::string path = "/songs/\xFF odd.kar";
  EXPECT_FALSE(db->LastSung("Ann", path));
  // The id is passed as 0 and the one given to the row is returned. The same singer and song added
  // again make a new row, not a change to the old one.
  const int64_t first = db->AddSung({0, "Ann", path, "Odd", 1000, -2, 90});
  db->AddSung({0, "Bo", path, "Odd", 1100, 3, 100});
  const int64_t again = db->AddSung({0, "Ann", path, "Odd", 2000, 0, 100});
  EXPECT_NE(first, again);
  // The key and tempo changed while the song played are what it was sung at.
  db->SetSungKeyAndTempo(again, 1, 95);
  const auto last = db->LastSung("Ann", path);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->id, again);
  EXPECT_EQ(last->key, 1);
  EXPECT_EQ(last->tempo, 95);
  EXPECT_EQ(last->path, path);
  EXPECT_EQ(db->LastSung("Bo", path)->key, 3);
  // Singers' names are matched with their case, unlike the words of a search.
  EXPECT_FALSE(db->LastSung("ann", path)) << "another singer";
  const std::vector<SungSong> history = db->History();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].id, again) << "the latest first";
  // The oldest row still has the key it was added with: the change by id touched only the latest
  // one.
  EXPECT_EQ(history[2].key, -2);
  // The argument limits how many rows come back.
  EXPECT_EQ(db->History(1).size(), 1u);
  // Kept across evenings.
  db.reset();
  EXPECT_EQ(OpenDb(place.dbPath)->LastSung("Ann", path)->tempo, 95);
}

TEST(LibraryOpen, AVersion2LibraryGainsTheHistoryAndKeepsWhatItHad) {
  Place place;
  const std::string path = "/songs/old.kar";
  {
    auto db = OpenDb(place.dbPath);
    db->RememberKeyAndTempo(path, -1, 105);
    db->RememberLoudness(path, 1, 2, "ff", -17);
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(place.dbPath.c_str(), &raw), SQLITE_OK);
  // Version 2 had the loudness table and the guide already, so only the history is taken away
  // here.
  ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE singer_history; PRAGMA user_version=2", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
  ASSERT_TRUE(opened.db) << opened.notice;
  EXPECT_EQ(opened.notice, "");
  EXPECT_EQ(opened.db->Memory(path).tempo, 105);
  EXPECT_EQ(opened.db->Loudness(path, 1, 2, "ff"), -17);
  EXPECT_TRUE(opened.db->History().empty());
  opened.db->AddSung({0, "Cy", path, "Old", 5, 2, 100});
  EXPECT_EQ(opened.db->LastSung("Cy", path)->key, 2);
}

// Quotes turn operators such as OR into plain words, and the star lets a word match as a prefix. A
// single letter gets no star, counted in characters and not bytes: the two-byte "é" stays exact.
// An apostrophe separates, so "rock'n'roll" gives three terms with only the "n" exact.
TEST(LibraryQuery, UserTextBecomesQuotedPrefixTerms) {
  struct Case {
    const char* typed;
    const char* query;
  } cases[] = {
      {"moon river", "\"moon\"* \"river\"*"},
      {"a moon", "\"a\" \"moon\"*"},
      {"rock'n'roll", "\"rock\"* \"n\" \"roll\"*"},
      {"\"x\" OR *", "\"x\" \"OR\"*"},
      {"\xD0\xBA\xD0\xB0", "\"\xD0\xBA\xD0\xB0\"*"},
      {"\xC3\xA9", "\"\xC3\xA9\""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FtsQuery(c.typed), c.query) << c.typed;
}

}  // namespace
